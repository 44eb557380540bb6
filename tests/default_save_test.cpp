// The proposal of the game's own save file, against the real registry on
// Windows (under Wine in the tests) and a Wine prefix made by the test
// elsewhere.
#include <gtest/gtest.h>

#include <string>

#include "base/path.h"
#include "paths/game/default_save.h"
#include "support/test_support.h"

namespace zorep {
namespace {

using test::GameRegistry;
using test::Sep;

// What the registry holds for the game.
enum class Value {
  kNoKey,                 // not even the key
  kNoValue,               // the key without the value
  kEmpty,                 // an empty text
  kNumber,                // a number instead of a text
  kFolder,                // the installation folder
  kFolderAndSeparator,    // the installation folder with a trailing "\"
  kFolderTooLong,         // the same folder, named with "\." parts to 5,000 bytes
  kFolderJustWithinRoom,  // ... to the longest that leaves room for "\save\Save00.dat"
};

// What stands at "save" in the installation folder.
enum class SaveEntry { kNothing, kFolder, kFile };

// What the open dialog is proposed.
enum class Proposal {
  kNothing,
  kStartingName,  // the name it started with, left alone
  kSave00,        // the value as this system names it, without a separator at its end, then
                  // save, then Save00.dat
};

struct Case {
  const char* what;
  Value value;
  SaveEntry save;
  const char* start;
  Proposal expected;
};

const Case kCases[] = {
    {"the save folder of the installation", Value::kFolder, SaveEntry::kFolder, "",
     Proposal::kSave00},
    // Whether Save00.dat itself exists is for the open dialog to show.
    {"a file named save passes the test", Value::kFolder, SaveEntry::kFile, "", Proposal::kSave00},
    {"a separator at the end is dropped", Value::kFolderAndSeparator, SaveEntry::kFolder, "",
     Proposal::kSave00},
    {"no save folder", Value::kFolder, SaveEntry::kNothing, "", Proposal::kNothing},
    // A value that is missing, empty or not a text proposes nothing: in
    // particular not "\save\Save00.dat" at the root of the current drive.
    {"no value", Value::kNoValue, SaveEntry::kFolder, "", Proposal::kNothing},
    {"an empty value", Value::kEmpty, SaveEntry::kFolder, "", Proposal::kNothing},
    {"a number", Value::kNumber, SaveEntry::kFolder, "", Proposal::kNothing},
    {"no room for the save file", Value::kFolderTooLong, SaveEntry::kFolder, "",
     Proposal::kNothing},
    {"just within the room", Value::kFolderJustWithinRoom, SaveEntry::kFolder, "",
     Proposal::kSave00},
    {"a remembered name", Value::kFolder, SaveEntry::kFolder, "remembered.dat",
     Proposal::kStartingName},
    {"no key", Value::kNoKey, SaveEntry::kFolder, "", Proposal::kNothing},
    {"no key, a remembered name", Value::kNoKey, SaveEntry::kFolder, "kept.dat",
     Proposal::kStartingName},
};

// Puts `value` in the registry for the installation `game`; returns the
// text it holds (empty when it holds none).
std::string SetValue(GameRegistry& registry, const GameRegistry::Folder& game, Value value) {
  std::string text = game.windows;
  switch (value) {
    case Value::kNoKey:
      return "";
    case Value::kNoValue:
      registry.CreateKeyOnly();
      return "";
    case Value::kNumber:
      registry.SetNumber(0x43);
      return "";
    case Value::kEmpty:
      text = "";
      break;
    case Value::kFolder:
      break;
    case Value::kFolderAndSeparator:
      text += "\\";
      break;
    case Value::kFolderTooLong:
      while (text.size() < 5000)
        text += "\\.";
      break;
    case Value::kFolderJustWithinRoom: {
      // The folder as this system names it may take at most 4,079 bytes.
      const std::size_t room = 4079 - (game.local.size() - game.windows.size());
      while (text.size() + 2 <= room)
        text += "\\.";
      break;
    }
  }
  registry.SetString(text);
  return text;
}

// `text`, a folder inside the installation as Windows names it, as this
// system names it.
std::string Local(const GameRegistry::Folder& game, const std::string& text) {
  std::string local = game.local;
  for (const char c : text.substr(game.windows.size()))
    local += c == '\\' ? Sep() : std::string(1, c);
  return local;
}

std::string Propose(const std::string& start) {
  char name[kPathCapacity] = {};
  start.copy(name, start.size());
  FindDefaultSave(name);
  return name;
}

TEST(FindDefaultSave, ProposesSave00InTheSaveFolderNamedByTheRegistry) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    GameRegistry registry;
    const GameRegistry::Folder game = registry.MakeFolder("Games/Kz_arc");
    if (c.save == SaveEntry::kFolder)
      registry.MakeFolder("Games/Kz_arc/save");
    if (c.save == SaveEntry::kFile)
      test::WriteBytes(game.local + Sep() + "save", "not a folder");
    const std::string recorded = SetValue(registry, game, c.value);

    std::string expected;
    if (c.expected == Proposal::kStartingName)
      expected = c.start;
    if (c.expected == Proposal::kSave00) {
      std::string folder = Local(game, recorded);
      while (folder.back() == Sep()[0])
        folder.pop_back();
      expected = folder + Sep() + "save" + Sep() + "Save00.dat";
    }
    const std::string proposed = Propose(c.start);
    EXPECT_EQ(proposed, expected);
    EXPECT_LE(proposed.size(), kPathCapacity - 1);
  }
}

}  // namespace
}  // namespace zorep
