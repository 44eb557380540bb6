// The game found in fake home folders, one for each way of installing it
// under Wine on Linux, through FindDefaultSave and the real file system.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "paths/game/default_save.h"
#include "paths/game/install_folder.h"
#include "paths/game/system_reg.h"
#include "support/test_support.h"

namespace zorep {
namespace {

namespace fs = std::filesystem;

// A prefix at `prefix` whose drive C: holds the game with its save folder
// in Games/Kz; its system.reg holds the game's key when `withKey`, with
// `recorded` as the installation folder.  Returns the name that
// FindDefaultSave proposes for it.
std::string MakePrefix(const fs::path& prefix, bool withKey = true,
                       const std::string& recorded = "C:\\Games\\Kz") {
  // Only folders are made here; Save00.dat itself is never written, so the name returned below is
  // of a file that does not exist on disk.
  fs::create_directories(prefix / "drive_c/Games/Kz/save");
  fs::create_directories(prefix / "dosdevices");
  // The link is relative, so dosdevices/c: leads to this prefix's own drive_c wherever the prefix
  // lies; the name returned below goes through this link and not through drive_c.
  fs::create_directory_symlink("../drive_c", prefix / "dosdevices/c:");
  // Without withKey the value sits under an unrelated key, so system.reg exists and can be read
  // but records no folder for the game; such prefixes are decoys that the search has to pass over.
  test::WriteSystemReg(prefix.string(),
                       {{withKey ? "Software\\Wow6432Node\\Kelvane\\Setup" : "Software\\Other",
                         test::StringValueLine("Kz_arc", recorded)}});
  // The proposal expected when the default C:\Games\Kz is recorded; cases that record another
  // spelling of it build their own expectation.
  return (prefix / "dosdevices/c:/Games/Kz/save/Save00.dat").string();
}

void Write(const fs::path& file, const std::string& text) {
  // Parent folders come first, because cases write launcher files deep inside a home folder that
  // has just been removed.
  fs::create_directories(file.parent_path());
  test::WriteBytes(file.string(), text);
}

// A minimal libraryfolders.vdf with a single library, under the key "1", whose path is `library`
// pasted in as it stands.
std::string Vdf(const fs::path& library) {
  return "\"libraryfolders\"\n{\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"" + library.string() +
         "\"\n\t}\n}\n";
}

// Each test gets HOME pointed at an empty temporary folder and WINEPREFIX unset, so the search
// sees only the layout the test builds; TearDown puts both variables back.
class PrefixSearchInHome : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"HOME", "WINEPREFIX"}) {
      const char* value = std::getenv(name);
      // The value is copied with strdup because the setenv and unsetenv calls below may invalidate
      // the pointer getenv returned; a null entry records a variable that was not set.
      saved_.emplace_back(name, value == nullptr ? nullptr : strdup(value));
    }
    // home_ need not exist yet: each case creates only what it needs, and the "none" case creates
    // it empty.
    setenv("HOME", home_.string().c_str(), 1);
    unsetenv("WINEPREFIX");
  }
  void TearDown() override {
    // Each variable goes back to its saved copy, which is then freed, or is unset again if it had
    // no value before.
    for (auto& [name, value] : saved_) {
      if (value != nullptr) {
        setenv(name, value, 1);
        std::free(value);
      } else {
        unsetenv(name);
      }
    }
  }

  static std::string Propose() {
    // The buffer starts zeroed, so if FindDefaultSave writes nothing the result is "", which is
    // what the cases that find nothing expect.
    char name[kPathCapacity] = {};
    FindDefaultSave(name);
    return name;
  }

  // folder_ has to be declared before home_ and elsewhere_: members are built in declaration
  // order, and their initialisers read folder_'s path.
  test::TempFolder folder_;
  const fs::path home_ = folder_.path() / "home";
  // elsewhere_ lies outside HOME, for prefixes that can only be reached through a launcher's file
  // or through WINEPREFIX.
  const fs::path elsewhere_ = folder_.path() / "elsewhere";
  std::vector<std::pair<const char*, char*>> saved_;
};

// Each case removes both folders, lays out a single installation and returns the proposal it
// expects; SCOPED_TRACE names the case in any failure.
TEST_F(PrefixSearchInHome, EachLayoutProposesItsGame) {
  struct Case {
    const char* what;
    // Lays out the home folder; returns the proposal expected.
    std::function<std::string(const fs::path& home, const fs::path& elsewhere)> layout;
  } const cases[] = {
      {"plain Wine",
       [](const fs::path& home, const fs::path&) { return MakePrefix(home / ".wine"); }},
      {"Proton, the game in the second of two Steam libraries",
       [](const fs::path& home, const fs::path& elsewhere) {
         const fs::path steam = home / ".local/share/Steam";
         // The first library holds a prefix without the key, so the game can only be found by
         // following libraryfolders.vdf to the second library.
         MakePrefix(steam / "steamapps/compatdata/400/pfx", false);
         Write(steam / "steamapps/libraryfolders.vdf", Vdf(elsewhere / "Library"));
         fs::create_directories(home / ".steam");
         // ~/.steam/steam is a link to the same data folder, so the same library root can be
         // reached under two names.
         fs::create_directory_symlink(steam, home / ".steam/steam");
         MakePrefix(elsewhere / "Library/steamapps/compatdata/123/pfx");
         return (elsewhere /
                 "Library/steamapps/compatdata/123/pfx/dosdevices/c:/Games/Kz/save/"
                 "Save00.dat")
             .string();
       }},
      {"Flatpak Steam",
       [](const fs::path& home, const fs::path&) {
         return MakePrefix(home /
                           ".var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/"
                           "compatdata/9/pfx");
       }},
      {"Lutris",
       [](const fs::path& home, const fs::path& elsewhere) {
         // The first game file names a prefix without the key; the second names the game's prefix
         // in single quotes and with a space in it, and the proposal must come from it.
         MakePrefix(elsewhere / "Other", false);
         Write(home / ".config/lutris/games/a.yml",
               "game:\n  prefix: " + (elsewhere / "Other").string() + "\n");
         Write(home / ".local/share/lutris/games/kz.yml",
               "game:\n  exe: x.exe\n  prefix: '" + (elsewhere / "Kz game").string() + "'\n");
         return MakePrefix(elsewhere / "Kz game");
       }},
      {"Flatpak Lutris, its configuration",
       [](const fs::path& home, const fs::path& elsewhere) {
         Write(home / ".var/app/net.lutris.Lutris/config/lutris/games/kz.yml",
               "game:\n  prefix: " + (elsewhere / "Kz").string() + "\n");
         return MakePrefix(elsewhere / "Kz");
       }},
      {"Flatpak Lutris, its data",
       [](const fs::path& home, const fs::path&) {
         // The prefix is written with a leading ~, which has to be resolved against HOME, and
         // other keys stand around it.
         Write(home / ".var/app/net.lutris.Lutris/data/lutris/games/kz-1234.yml",
               "game:\n  exe: x.exe\n  prefix: ~/Games/kz\nsystem: {}\n");
         return MakePrefix(home / "Games/kz");
       }},
      {"Lutris, a Japanese folder from home, as Lutris writes it",
       [](const fs::path& home, const fs::path&) {
         // "~/Games/ザンテロス", written by PyYAML as a quoted text of escapes.
         Write(home / ".config/lutris/games/zanteros.yml",
               test::ReadBytes(ZOREP_SOURCE_DIR "/tests/fixtures/lutris/japanese-from-home.yml"));
         return MakePrefix(home / "Games/ザンテロス");
       }},
      {"Lutris, an empty prefix line before the one with a value",
       [](const fs::path& home, const fs::path& elsewhere) {
         // An empty prefix line comes first; the expectation shows it is skipped and the later
         // line with a value is used.
         Write(home / ".local/share/lutris/games/kz.yml",
               "game:\n  prefix:\n  prefix: " + (elsewhere / "Kz").string() + "\n");
         return MakePrefix(elsewhere / "Kz");
       }},
      {"Heroic",
       [](const fs::path& home, const fs::path&) {
         Write(home / ".config/heroic/GamesConfig/Kz.json",
               "{\n  \"Kz\": {\n    \"winePrefix\": \"" +
                   (home / "Games/Heroic/Prefixes/Kz").string() +
                   "\",\n    \"wineVersion\": {\"type\": \"wine\"}\n  },\n  \"version\": "
                   "\"v0\"\n}\n");
         return MakePrefix(home / "Games/Heroic/Prefixes/Kz");
       }},
      {"Flatpak Heroic with Proton",
       [](const fs::path& home, const fs::path& elsewhere) {
         // With a wineVersion of type proton, the expected prefix is the pfx folder under
         // winePrefix, not winePrefix itself.
         Write(home / ".var/app/com.heroicgameslauncher.hgl/config/heroic/GamesConfig/Kz.json",
               "{\"Kz\": {\"winePrefix\": \"" + (elsewhere / "Kz").string() +
                   "\", \"wineVersion\": {\"type\": \"proton\"}}}");
         return MakePrefix(elsewhere / "Kz/pfx");
       }},
      {"300 Proton prefixes, the game in a non-Steam shortcut's, which comes last",
       [](const fs::path& home, const fs::path&) {
         const fs::path compatdata = home / ".local/share/Steam/steamapps/compatdata";
         // Apps 1 to 299 give 299 decoy prefixes, and with the game's one there are 300;
         // 3000000000 is above the largest 32-bit signed int.
         for (int app = 1; app < 300; ++app) {
           const fs::path prefix = compatdata / std::to_string(app) / "pfx";
           fs::create_directories(prefix);
           test::WriteSystemReg(prefix.string(), {{"Software\\Other", ""}});
         }
         return MakePrefix(compatdata / "3000000000/pfx");
       }},
      {"the registry's letter case differs from the folders' on disk",
       [](const fs::path& home, const fs::path&) {
         // The registry says c:\GAMES\kz but the disk has Games/Kz; the expected name uses the
         // disk's spelling, so the folder is matched without regard to letter case.
         MakePrefix(home / ".wine", true, "c:\\GAMES\\kz");
         return (home / ".wine/dosdevices/c:/Games/Kz/save/Save00.dat").string();
       }},
      {"a separator at the end of the registry's folder",
       [](const fs::path& home, const fs::path&) {
         // The trailing backslash leaves the proposal the same as without it.
         return MakePrefix(home / ".wine", true, "C:\\Games\\Kz\\");
       }},
      {"a folder that no letter case finds proposes nothing",
       [](const fs::path& home, const fs::path&) {
         // Kz2 exists under no spelling, so nothing is proposed even though the key is present.
         MakePrefix(home / ".wine", true, "C:\\Games\\Kz2");
         return std::string();
       }},
      {"Bottles",
       [](const fs::path& home, const fs::path&) {
         return MakePrefix(home / ".local/share/bottles/bottles/Kz");
       }},
      {"Flatpak Bottles",
       [](const fs::path& home, const fs::path&) {
         return MakePrefix(home / ".var/app/com.usebottles.bottles/data/bottles/bottles/Kz");
       }},
      {"none",
       [](const fs::path& home, const fs::path&) {
         fs::create_directories(home);
         return std::string();
       }},
      {"a FIFO as ~/.wine's system.reg is passed over",
       [](const fs::path& home, const fs::path&) {
         fs::create_directories(home / ".wine");
         // A plain blocking open of a FIFO waits for a writer, so this case finishes only if the
         // search gets past this file; the bottle's prefix is then proposed.
         EXPECT_EQ(mkfifo((home / ".wine/system.reg").c_str(), 0600), 0);
         return MakePrefix(home / ".local/share/bottles/bottles/Kz");
       }},
      {"a link to /dev/zero as system.reg is passed over",
       [](const fs::path& home, const fs::path&) {
         fs::create_directories(home / ".wine");
         // /dev/zero never runs out of bytes, so reading it whole would never end.
         fs::create_symlink("/dev/zero", home / ".wine/system.reg");
         return MakePrefix(home / ".local/share/bottles/bottles/Kz");
       }},
      {"a system.reg larger than any registry is passed over, though it holds the key",
       [](const fs::path& home, const fs::path&) {
         MakePrefix(home / ".wine");
         // The resize pads the file with zero bytes after the key, making it one byte over
         // kMostRegistryBytes; the key is still in it, yet the bottle's prefix is proposed.
         fs::resize_file(home / ".wine/system.reg", kMostRegistryBytes + 1);
         return MakePrefix(home / ".local/share/bottles/bottles/Kz");
       }},
      {"a system.reg as large as a registry may be is read",
       [](const fs::path& home, const fs::path&) {
         const std::string proposed = MakePrefix(home / ".wine");
         // At exactly kMostRegistryBytes the file is still read; ~/.wine's prefix wins over the
         // bottle's, though both hold the key, so ~/.wine is searched first.
         fs::resize_file(home / ".wine/system.reg", kMostRegistryBytes);
         MakePrefix(home / ".local/share/bottles/bottles/Kz");
         return proposed;
       }},
      {"a folder as system.reg is passed over",
       [](const fs::path& home, const fs::path&) {
         // A folder named system.reg cannot be read as a file.
         fs::create_directories(home / ".wine/system.reg");
         return MakePrefix(home / ".local/share/bottles/bottles/Kz");
       }},
      {"a FIFO as libraryfolders.vdf and as a Lutris game file",
       [](const fs::path& home, const fs::path&) {
         fs::create_directories(home / ".local/share/Steam/steamapps");
         // FIFOs stand in for the library list and for a game file; both must be passed over
         // without blocking.
         EXPECT_EQ(mkfifo((home / ".local/share/Steam/steamapps/libraryfolders.vdf").c_str(), 0600),
                   0);
         fs::create_directories(home / ".config/lutris/games");
         EXPECT_EQ(mkfifo((home / ".config/lutris/games/a.yml").c_str(), 0600), 0);
         return MakePrefix(home / ".local/share/bottles/bottles/Kz");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both folders are removed before every case, so nothing one case leaves behind can satisfy
    // the next.
    fs::remove_all(home_);
    fs::remove_all(elsewhere_);
    const std::string expected = c.layout(home_, elsewhere_);
    EXPECT_EQ(Propose(), expected);
  }
}

// The search through the real files spends no more than its budget: three
// Proton prefixes of 100,000 bytes come before the game's, a bottle.
TEST_F(PrefixSearchInHome, TheSearchSpendsNoMoreThanItsBudget) {
  // Each decoy system.reg is exactly this many bytes.
  constexpr std::uint64_t kSize = 100000;
  const fs::path compatdata = home_ / ".local/share/Steam/steamapps/compatdata";
  for (const char* app : {"1", "2", "3"}) {
    fs::create_directories(compatdata / app / "pfx");
    const std::string text = test::SystemRegText({{"Software\\Other", ""}});
    // Newlines pad the registry text to exactly kSize bytes, so reading each decoy whole costs
    // kSize.
    Write(compatdata / app / "pfx/system.reg", text + std::string(kSize - text.size(), '\n'));
  }
  const std::string game = MakePrefix(home_ / ".local/share/bottles/bottles/Kz");
  // sizeof counts the terminator, hence the + 1: 16 characters are cut, leaving the name ending in
  // dosdevices/c:/Games/Kz.
  const std::string gameFolder = game.substr(0, game.size() - sizeof "/save/Save00.dat" + 1);
  // Files: ~/.wine's system.reg and libraryfolders.vdf (both missing), the
  // three prefixes' and the game's.
  struct Case {
    SearchBudget budget;
    SearchEnd end;
  } const cases[] = {
      {{4 * kSize, 6}, SearchEnd::kFound},      {{4 * kSize, 5}, SearchEnd::kOutOfFiles},
      {{3 * kSize, 6}, SearchEnd::kOutOfBytes}, {{kSize * 5 / 2, 6}, SearchEnd::kOutOfBytes},
      {{0, 6}, SearchEnd::kOutOfBytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.budget.bytes << " bytes, " << c.budget.files << " files");
    char folder[kPathCapacity];
    PrefixSearchReport report = {};
    EXPECT_EQ(FindInstallFolder(folder, sizeof folder, c.budget, &report),
              c.end == SearchEnd::kFound);
    EXPECT_EQ(std::string(folder), c.end == SearchEnd::kFound ? gameFolder : "");
    EXPECT_EQ(report.end, c.end);
    // Whatever the end, the spending stays within both limits.
    EXPECT_LE(report.spent.bytes, c.budget.bytes);
    EXPECT_LE(report.spent.files, c.budget.files);
    if (c.end == SearchEnd::kOutOfBytes) {
      EXPECT_EQ(report.spent.bytes, c.budget.bytes) << "every byte of the budget was used";
    } else {
      // When the search does not run out of bytes, it has read all 300,000 bytes of the three
      // decoys.
      EXPECT_GE(report.spent.bytes, 3 * kSize) << "the three prefixes were read whole";
    }
  }

  // A game file cut short by the budget names no prefix: the search stops.
  Write(home_ / ".config/lutris/games/kz.yml",
        "game:\n  prefix: " + (home_ / ".local/share/bottles/bottles/Kz").string() + "\n" +
            std::string(10000, '#'));
  char folder[kPathCapacity];
  PrefixSearchReport report = {};
  // The 5,000 bytes beyond the decoys take in the prefix line but not the 10,000 '#' after it; a
  // game file read only in part yields nothing, and the report still names its source.
  EXPECT_FALSE(FindInstallFolder(folder, sizeof folder, {3 * kSize + 5000, 100}, &report));
  EXPECT_EQ(report.end, SearchEnd::kOutOfBytes);
  EXPECT_EQ(report.source, PrefixSource::kLutris);
  // 20,000 bytes beyond the decoys are enough for the whole game file, and the game is found
  // through it.
  EXPECT_TRUE(FindInstallFolder(folder, sizeof folder, {3 * kSize + 20000, 100}, &report));
  EXPECT_EQ(report.source, PrefixSource::kLutris);
}

TEST_F(PrefixSearchInHome, WinePrefixAloneIsSearchedWhenSet) {
  MakePrefix(home_ / ".wine");
  MakePrefix(elsewhere_ / "without", false);
  setenv("WINEPREFIX", (elsewhere_ / "without").c_str(), 1);
  // ~/.wine holds the key, yet nothing is proposed: with WINEPREFIX set, only that prefix is
  // searched.
  EXPECT_EQ(Propose(), "");
  const std::string with = MakePrefix(elsewhere_ / "with");
  setenv("WINEPREFIX", (elsewhere_ / "with").c_str(), 1);
  EXPECT_EQ(Propose(), with);
}

}  // namespace
}  // namespace zorep
