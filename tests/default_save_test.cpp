// The proposal of the game's own save file, against the real registry on
// Windows (under Wine in the tests) and a Wine prefix made by the test
// elsewhere.
#include <gtest/gtest.h>

#include <string>

#include "paths/default_save.h"
#include "paths/path_text.h"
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

// What the open dialog is offered.
enum class Offer {
  kNothing,
  kStartingName,  // the name it started with, left alone
  kSave00,        // the value as this system names it, then save, then Save00.dat
};

struct Case {
  const char* what;
  Value value;
  SaveEntry save;
  const char* start;
  Offer expected;
};

const Case kCases[] = {
    {"the save folder of the installation", Value::kFolder, SaveEntry::kFolder, "", Offer::kSave00},
    // Whether Save00.dat itself exists is for the open dialog to show.
    {"a file named save passes the test", Value::kFolder, SaveEntry::kFile, "", Offer::kSave00},
    {"a trailing separator is kept byte for byte", Value::kFolderAndSeparator, SaveEntry::kFolder,
     "", Offer::kSave00},
    {"no save folder", Value::kFolder, SaveEntry::kNothing, "", Offer::kNothing},
    // A value that is missing, empty or not a text proposes nothing: in
    // particular not "\save\Save00.dat" at the root of the current drive.
    {"no value", Value::kNoValue, SaveEntry::kFolder, "", Offer::kNothing},
    {"an empty value", Value::kEmpty, SaveEntry::kFolder, "", Offer::kNothing},
    {"a number", Value::kNumber, SaveEntry::kFolder, "", Offer::kNothing},
    {"no room for the save file", Value::kFolderTooLong, SaveEntry::kFolder, "", Offer::kNothing},
#if !defined(_WIN32)  // the narrow file calls of Windows stop at 260 bytes
    {"just within the room", Value::kFolderJustWithinRoom, SaveEntry::kFolder, "", Offer::kSave00},
#endif
    {"a remembered name", Value::kFolder, SaveEntry::kFolder, "remembered.dat",
     Offer::kStartingName},
    {"no key", Value::kNoKey, SaveEntry::kFolder, "", Offer::kNothing},
    {"no key, a remembered name", Value::kNoKey, SaveEntry::kFolder, "kept.dat",
     Offer::kStartingName},
};

// Records `value` for the installation `game`; returns the text recorded
// (empty when none).
std::string Record(GameRegistry& registry, const GameRegistry::Folder& game, Value value) {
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
    const std::string recorded = Record(registry, game, c.value);

    std::string expected;
    if (c.expected == Offer::kStartingName)
      expected = c.start;
    if (c.expected == Offer::kSave00)
      expected = Local(game, recorded) + Sep() + "save" + Sep() + "Save00.dat";
    const std::string proposed = Propose(c.start);
    EXPECT_EQ(proposed, expected);
    EXPECT_LE(proposed.size(), kPathCapacity - 1);
  }
}

}  // namespace
}  // namespace zorep
