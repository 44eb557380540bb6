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

std::string Propose(const std::string& start = "") {
  char name[kPathCapacity] = {};
  start.copy(name, start.size());
  FindDefaultSave(name);
  return name;
}

std::string Proposal(const std::string& folder) {
  return folder + Sep() + "save" + Sep() + "Save00.dat";
}

TEST(FindDefaultSave, ProposesSave00InTheSaveFolderOfTheInstallation) {
  GameRegistry registry;
  const GameRegistry::Folder game = registry.MakeFolder("Games/Kz_arc");
  registry.MakeFolder("Games/Kz_arc/save");
  registry.SetString(game.windows);
  // Whether Save00.dat itself exists is for the open dialog to show.
  EXPECT_EQ(Propose(), Proposal(game.local));
}

TEST(FindDefaultSave, AFileNamedSavePassesTheTest) {
  GameRegistry registry;
  const GameRegistry::Folder game = registry.MakeFolder("Games/Kz_arc");
  test::WriteBytes(game.local + Sep() + "save", "not a folder");
  registry.SetString(game.windows);
  EXPECT_EQ(Propose(), Proposal(game.local));
}

TEST(FindDefaultSave, ATrailingSeparatorIsKeptByteForByte) {
  GameRegistry registry;
  const GameRegistry::Folder game = registry.MakeFolder("Games/Kz_arc");
  registry.MakeFolder("Games/Kz_arc/save");
  registry.SetString(game.windows + "\\");
  EXPECT_EQ(Propose(), game.local + Sep() + Sep() + "save" + Sep() + "Save00.dat");
}

TEST(FindDefaultSave, NothingIsProposedWithoutASaveFolder) {
  GameRegistry registry;
  const GameRegistry::Folder game = registry.MakeFolder("Games/Kz_arc");
  registry.SetString(game.windows);
  EXPECT_EQ(Propose(), "");
}

// A value that is missing, empty, not a string or too long proposes nothing:
// in particular not "\save\Save00.dat" at the root of the current drive.
TEST(FindDefaultSave, NothingIsProposedWithoutAUsableValue) {
  GameRegistry registry;
  registry.CreateKeyOnly();
  EXPECT_EQ(Propose(), "") << "no value";
  registry.SetString("");
  EXPECT_EQ(Propose(), "") << "empty value";
  registry.SetNumber(0x43);
  EXPECT_EQ(Propose(), "") << "number";
}

TEST(FindDefaultSave, AValueWithoutRoomForTheSaveFileProposesNothing) {
  GameRegistry registry;
  const GameRegistry::Folder game = registry.MakeFolder("Games/Kz_arc");
  registry.MakeFolder("Games/Kz_arc/save");
  // Name the same folder with enough "\." parts to pass the room left.
  std::string longValue = game.windows;
  while (longValue.size() < 5000)
    longValue += "\\.";
  registry.SetString(longValue);
  EXPECT_EQ(Propose(), "");
#if !defined(_WIN32)  // the narrow file calls of Windows stop at 260 bytes
  // Just within the room, it is proposed.
  std::string fitting = game.windows;
  const std::size_t room = 4079 - (game.local.size() - game.windows.size());
  while (fitting.size() + 2 <= room)
    fitting += "\\.";
  registry.SetString(fitting);
  const std::string proposed = Propose();
  EXPECT_NE(proposed, "");
  EXPECT_LE(proposed.size(), kPathCapacity - 1);
#endif
}

TEST(FindDefaultSave, ARememberedNameIsLeftAlone) {
  GameRegistry registry;
  const GameRegistry::Folder game = registry.MakeFolder("Games/Kz_arc");
  registry.MakeFolder("Games/Kz_arc/save");
  registry.SetString(game.windows);
  EXPECT_EQ(Propose("remembered.dat"), "remembered.dat");
}

TEST(FindDefaultSave, NoKeyNoProposal) {
  test::NoGameRegistry registry;
  EXPECT_EQ(Propose(), "");
  EXPECT_EQ(Propose("kept.dat"), "kept.dat");
}

}  // namespace
}  // namespace zorep
