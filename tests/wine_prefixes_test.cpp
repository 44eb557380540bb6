// The rules of the search for the Wine prefix that holds the game: the
// order, the files it reads and its bounds, over a file system faked by
// tables.  (tests/prefix_search_test.cpp runs the same search over real
// folders on Linux.)
#include "paths/game/wine_prefixes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "paths/game/system_reg.h"
#include "paths/game/yaml_scalar.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace zorep {
namespace {

// Folders with their names, files with their text, the prefixes that hold
// the key, the size of their system.reg (0 unless given), and links: a name
// that leads to another folder.  Reading a system.reg takes its size from
// the bytes left; one larger than kMostRegistryBytes is too large, unread.
struct FakeFiles {
  // Folders are keyed by their resolved path. The listing callback hands out the names in the
  // order stored here, so a test can store them unsorted and still expect the search's own order.
  std::map<std::string, std::vector<std::string>> folders;
  // A path missing here reads as FileRead::kNotRead, but the attempt still counts as an opened
  // file.
  std::map<std::string, std::string> files;
  // Compared with the resolved prefix, so a prefix reached through a link holds the key when its
  // target is listed here.
  std::set<std::string> withKey;
  // A prefix absent here has a system.reg of 0 bytes, which takes nothing from the budget and is
  // never too large.
  std::map<std::string, std::uint64_t> sizes;
  // Each key replaces only a leading whole path component. Resolved applies at most one link and
  // does not follow its target any further.
  std::map<std::string, std::string> links;
  // Holds the prefixes as the search spelled them, before resolving, in call order. Find does not
  // clear it, so a test that calls Find twice clears it itself.
  std::vector<std::string> examined;
  std::function<void()> onExamine;  // called as each prefix is examined
  PrefixSearchReport report = {};   // of the last Find
  std::uint64_t opened = 0;         // files opened (or tried) by the calls

  std::string Resolved(const std::string& path) const {
    // std::map walks the links in byte order of their names, so when two links match, the first in
    // that order wins. The component check keeps "/h/.steam/steam" from matching
    // "/h/.steam/steamx", while "/h/.steam/steam/steamapps" becomes
    // "/h/.local/share/Steam/steamapps".
    for (const auto& [link, target] : links) {
      if (path.compare(0, link.size(), link) == 0 &&
          (path.size() == link.size() || path[link.size()] == '/')) {
        return target + path.substr(link.size());
      }
    }
    return path;
  }

  PrefixSearchCalls Calls() {
    // The context is this object, recovered by a cast in each captureless lambda, so the FakeFiles
    // must outlive every call made through the returned calls. The four lambdas, in order, read a
    // file, list a folder, tell whether two paths are one folder and examine a prefix.
    return {this,
            [](void* context, const char* path, char* buffer, std::size_t capacity,
               std::uint64_t& bytesLeft) {
              auto& fake = *static_cast<FakeFiles*>(context);
              // Counted before the lookup, so failed opens count too; report.spent.files is
              // checked against this total.
              ++fake.opened;
              const auto file = fake.files.find(fake.Resolved(path));
              if (file == fake.files.end()) {
                return FileRead::kNotRead;
              }
              // Copies at most capacity - 1 bytes, leaving room for the NUL, and never more than
              // the bytes left. With capacity 8, 100 bytes left and a 20-byte file, 7 bytes are
              // copied and 93 remain; with 3 bytes left, 3 are copied and none remain.
              const std::string start =
                  file->second.substr(0, std::min<std::uint64_t>(capacity - 1, bytesLeft));
              start.copy(buffer, start.size());
              buffer[start.size()] = '\0';
              bytesLeft -= start.size();
              // Only a cut made by the budget is kOverBudget. In the first example above, 7 <
              // min(7, 20) is false, so a file longer than the buffer reads as kRead; in the
              // second, 3 < 7 gives kOverBudget.
              return start.size() < std::min<std::size_t>(capacity - 1, file->second.size())
                         ? FileRead::kOverBudget
                         : FileRead::kRead;
            },
            [](void* context, const char* path, bool (*take)(void*, const char*), void* state) {
              // A folder not in the table lists nothing. Listing stops as soon as take returns
              // false, so names past the point where the caller stops are never handed out.
              const auto& fake = *static_cast<FakeFiles*>(context);
              const auto folder = fake.folders.find(fake.Resolved(path));
              if (folder != fake.folders.end()) {
                for (const std::string& name : folder->second) {
                  if (!take(state, name.c_str())) {
                    return;
                  }
                }
              }
            },
            [](void* context, const char* a, const char* b) {
              // Both paths must resolve to the same known folder. With EveryLayout's link this
              // makes "/h/.steam/steam" and "/h/.local/share/Steam" one folder, while two
              // spellings of a path that is no folder never match.
              const auto& fake = *static_cast<FakeFiles*>(context);
              const std::string first = fake.Resolved(a);
              return fake.folders.count(first) != 0 && first == fake.Resolved(b);
            },
            [](void* context, const char* prefix, std::uint64_t& bytesLeft) {
              auto& fake = *static_cast<FakeFiles*>(context);
              // Each examined prefix counts as one opened file, whatever the answer turns out to
              // be.
              ++fake.opened;
              fake.examined.emplace_back(prefix);
              // Runs before the answer is worked out, so a search started from here runs in the
              // middle of the outer one's examination.
              if (fake.onExamine) {
                fake.onExamine();
              }
              const auto size = fake.sizes.find(fake.Resolved(prefix));
              const std::uint64_t bytes = size == fake.sizes.end() ? 0 : size->second;
              // The size limit is checked before the budget and leaves bytesLeft alone, so a
              // system.reg that is too large costs no bytes at all.
              if (bytes > kMostRegistryBytes) {
                return KeyAnswer::kTooLarge;
              }
              // A system.reg that does not fit drains the rest of the budget. With 32 MiB files
              // and a budget of 1,024 MiB, 32 prefixes use it all, and the 33rd gets kOverBudget
              // with bytesLeft set to 0.
              if (bytes > bytesLeft) {
                bytesLeft = 0;
                return KeyAnswer::kOverBudget;
              }
              bytesLeft -= bytes;
              return fake.withKey.count(fake.Resolved(prefix)) != 0 ? KeyAnswer::kKey
                                                                    : KeyAnswer::kNoKey;
            }};
  }

  std::string Find(const char* winePrefix, const char* home = "/h",
                   const SearchBudget& budget = kSearchBudget) {
    char found[kPathCapacity];
    // The buffer starts filled with 'x' rather than zeros. A search that answers false but leaves
    // the buffer untouched then fails the check below instead of passing as an empty result.
    std::memset(found, 'x', sizeof found);
    const PrefixSearchCalls calls = Calls();
    // A fresh, value-initialized state for every Find, so nothing carries over from an earlier
    // search through this fake.
    const auto state = std::make_unique<PrefixSearchState>();
    // Only the open count is reset here; examined keeps growing across calls.
    opened = 0;
    const bool any =
        FindPrefixWithKey({winePrefix, home}, calls, budget, *state, found, sizeof found);
    // The answer must agree with the buffer: true exactly when a non-empty prefix was written.
    EXPECT_EQ(any, found[0] != '\0');
    report = state->report;
    return found;
  }

  // How many of the prefixes examined start with `start`.
  std::size_t ExaminedUnder(const std::string& start) const {
    // Matches a plain string prefix, not a path component: "/lib" also counts "/lib0" to "/lib99",
    // and "/p/" counts every prefix under it.
    std::size_t count = 0;
    for (const std::string& prefix : examined) {
      count += prefix.compare(0, start.size(), start) == 0 ? 1 : 0;
    }
    return count;
  }
};

// A home folder with every layout: plain Wine, the native Steam with a
// second library (listed in its libraryfolders.vdf, where ~/.steam/steam
// leads to the same Steam), the Flatpak Steam, Lutris in both places and
// Bottles in both places.
FakeFiles EveryLayout() {
  // Several listings are out of order on purpose: compatdata's "4000" before "300", Lutris's
  // "b.yml" before "a.yml", Bottles's "Gaming" before "Apps". This lets kDocumentedOrder check the
  // sorting, and files with other extensions carry prefix-like text that must be ignored.
  FakeFiles fake;
  // With this link the native Steam is reachable as both ~/.steam/steam and ~/.local/share/Steam.
  // kDocumentedOrder lists its prefixes once, under the first spelling.
  fake.links["/h/.steam/steam"] = "/h/.local/share/Steam";
  fake.folders["/h/.local/share/Steam"] = {"steamapps"};
  // Library "0" is the native Steam's own folder again and library "1" is the second library. The
  // "apps" block beneath it names no library.
  fake.files["/h/.local/share/Steam/steamapps/libraryfolders.vdf"] =
      "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"/h/.local/share/Steam\"\n\t}\n"
      "\t\"1\"\n\t{\n\t\t\"path\"\t\t\"/mnt/games/SteamLibrary\"\n\t\t\"apps\"\n\t\t{\n"
      "\t\t\t\"220\"\t\t\"123\"\n\t\t}\n\t}\n}\n";
  fake.folders["/h/.local/share/Steam/steamapps/compatdata"] = {"4000", "300"};
  fake.folders["/mnt/games/SteamLibrary"] = {"steamapps"};
  fake.folders["/mnt/games/SteamLibrary/steamapps/compatdata"] = {"55"};
  fake.folders["/h/.var/app/com.valvesoftware.Steam/.local/share/Steam"] = {"steamapps"};
  fake.folders["/h/.var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/compatdata"] = {
      "7"};
  fake.folders["/h/.config/lutris/games"] = {"b.yml", "a.yml", "notes.txt"};
  fake.files["/h/.config/lutris/games/a.yml"] = "game:\n  exe: x.exe\n  prefix: /games/a\n";
  // A quoted home-relative prefix; with home "/h" it comes out as "/h/Games/b".
  fake.files["/h/.config/lutris/games/b.yml"] = "game:\n  prefix: '~/Games/b'\n";
  // Not a .yml file, so its prefix line names nothing, and "/games/notes" never appears in
  // kDocumentedOrder.
  fake.files["/h/.config/lutris/games/notes.txt"] = "prefix: /games/notes\n";
  fake.folders["/h/.local/share/lutris/games"] = {"c.yml"};
  fake.files["/h/.local/share/lutris/games/c.yml"] = "game:\n  prefix: \"/games/c\"\n";
  fake.folders["/h/.var/app/net.lutris.Lutris/config/lutris/games"] = {"d.yml"};
  fake.files["/h/.var/app/net.lutris.Lutris/config/lutris/games/d.yml"] =
      "game:\n  prefix: /games/d\n";
  fake.folders["/h/.var/app/net.lutris.Lutris/data/lutris/games"] = {"e.yml"};
  fake.files["/h/.var/app/net.lutris.Lutris/data/lutris/games/e.yml"] =
      "game:\n  prefix: ~/Games/e\n";
  // Each Heroic prefix is examined and then its pfx subfolder. config.txt is not a .json file and
  // is skipped.
  fake.folders["/h/.config/heroic/GamesConfig"] = {"Kz.json", "config.txt"};
  fake.files["/h/.config/heroic/GamesConfig/Kz.json"] =
      "{\n  \"Kz\": {\n    \"winePrefix\": \"/h/Games/Heroic/Prefixes/Kz\"\n  }\n}\n";
  fake.files["/h/.config/heroic/GamesConfig/config.txt"] =
      "{\"x\": {\"winePrefix\": \"/games/txt\"}}";
  fake.folders["/h/.var/app/com.heroicgameslauncher.hgl/config/heroic/GamesConfig"] = {
      "Other.json"};
  fake.files["/h/.var/app/com.heroicgameslauncher.hgl/config/heroic/GamesConfig/Other.json"] =
      "{\"Other\": {\"winePrefix\": \"~/Games/Heroic/Prefixes/Other\"}, \"version\": \"v0\"}";
  // Bottles are taken in byte order, so "Apps" comes before "Gaming" in kDocumentedOrder.
  fake.folders["/h/.local/share/bottles/bottles"] = {"Gaming", "Apps"};
  fake.folders["/h/.var/app/com.usebottles.bottles/data/bottles/bottles"] = {"Flat"};
  return fake;
}

// Seventeen places in all. They are ~/.wine, the native Steam's two prefixes, the second
// library's, then the Flatpak Steam's. Next come the five Lutris game files, by name within each
// of the four Lutris folders, then two Heroic prefixes each followed by its pfx, and last the
// native bottles and the Flatpak one.
const std::vector<std::string> kDocumentedOrder = {
    "/h/.wine",
    "/h/.steam/steam/steamapps/compatdata/300/pfx",
    "/h/.steam/steam/steamapps/compatdata/4000/pfx",
    "/mnt/games/SteamLibrary/steamapps/compatdata/55/pfx",
    "/h/.var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/compatdata/7/pfx",
    "/games/a",
    "/h/Games/b",
    "/games/c",
    "/games/d",
    "/h/Games/e",
    "/h/Games/Heroic/Prefixes/Kz",
    "/h/Games/Heroic/Prefixes/Kz/pfx",
    "/h/Games/Heroic/Prefixes/Other",
    "/h/Games/Heroic/Prefixes/Other/pfx",
    "/h/.local/share/bottles/bottles/Apps",
    "/h/.local/share/bottles/bottles/Gaming",
    "/h/.var/app/com.usebottles.bottles/data/bottles/bottles/Flat",
};

TEST(PrefixSearch, WithoutTheKeyEveryPrefixIsExaminedOnceInTheDocumentedOrder) {
  FakeFiles fake = EveryLayout();
  // nullptr as WINEPREFIX with the default home "/h" runs the full search.
  EXPECT_EQ(fake.Find(nullptr), "");
  EXPECT_EQ(fake.examined, kDocumentedOrder);
}

TEST(PrefixSearch, TheFirstPrefixThatHoldsTheKeyWins) {
  struct Case {
    const char* what;
    std::set<std::string> withKey;  // as the fake resolves them
    std::string expected;
  } const cases[] = {
      {"plain Wine before everything", {"/h/.wine", "/games/a"}, "/h/.wine"},
      {"Proton, in numeric order of the application",
       {"/h/.local/share/Steam/steamapps/compatdata/4000/pfx",
        "/h/.local/share/Steam/steamapps/compatdata/300/pfx"},
       "/h/.steam/steam/steamapps/compatdata/300/pfx"},
      {"Proton in the second library",
       {"/mnt/games/SteamLibrary/steamapps/compatdata/55/pfx", "/games/c"},
       "/mnt/games/SteamLibrary/steamapps/compatdata/55/pfx"},
      {"Flatpak Steam",
       {"/h/.var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/compatdata/7/pfx"},
       "/h/.var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/compatdata/7/pfx"},
      {"Lutris, a home-relative prefix", {"/h/Games/b", "/games/c"}, "/h/Games/b"},
      {"Lutris in ~/.local/share", {"/games/c"}, "/games/c"},
      {"Flatpak Lutris, its configuration", {"/games/d", "/h/Games/e"}, "/games/d"},
      {"Flatpak Lutris, its data", {"/h/Games/e"}, "/h/Games/e"},
      {"Heroic", {"/h/Games/Heroic/Prefixes/Kz"}, "/h/Games/Heroic/Prefixes/Kz"},
      {"Heroic with Proton",
       {"/h/Games/Heroic/Prefixes/Kz/pfx"},
       "/h/Games/Heroic/Prefixes/Kz/pfx"},
      {"Flatpak Heroic, a home-relative prefix",
       {"/h/Games/Heroic/Prefixes/Other", "/h/.local/share/bottles/bottles/Apps"},
       "/h/Games/Heroic/Prefixes/Other"},
      {"a file that is not a Heroic settings file names no prefix", {"/games/txt"}, ""},
      {"Bottles",
       {"/h/.local/share/bottles/bottles/Gaming"},
       "/h/.local/share/bottles/bottles/Gaming"},
      {"Flatpak Bottles",
       {"/h/.var/app/com.usebottles.bottles/data/bottles/bottles/Flat"},
       "/h/.var/app/com.usebottles.bottles/data/bottles/bottles/Flat"},
      {"a file that is not a Lutris game file names no prefix", {"/games/notes"}, ""},
      {"none", {}, ""},
  };
  // Each case starts from a fresh layout, so only the keyed prefixes differ, and where two are
  // keyed the earlier in kDocumentedOrder must win. In the two "names no prefix" cases the keyed
  // path is never examined, so nothing is found.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFiles fake = EveryLayout();
    fake.withKey = c.withKey;
    // The answer is the path as the search spelled it, not as the fake resolved it: keys under
    // ~/.local/share/Steam come back under ~/.steam/steam.
    EXPECT_EQ(fake.Find(nullptr), c.expected);
  }
}

TEST(PrefixSearch, WinePrefixIsTheOnlyPlaceWhenSet) {
  FakeFiles fake = EveryLayout();
  // ~/.wine holds the key, but with WINEPREFIX set only "/elsewhere" is examined, so nothing is
  // found.
  fake.withKey = {"/h/.wine"};
  EXPECT_EQ(fake.Find("/elsewhere"), "");
  EXPECT_EQ(fake.examined, std::vector<std::string>{"/elsewhere"});
  fake.withKey = {"/elsewhere"};
  // examined is not cleared before this call, hence the clear that follows it.
  EXPECT_EQ(fake.Find("/elsewhere"), "/elsewhere");
  fake.examined.clear();
  EXPECT_EQ(fake.Find("", "/h"), "") << "an empty WINEPREFIX counts as unset";
  EXPECT_EQ(fake.examined, kDocumentedOrder);
  fake.examined.clear();
  // With no WINEPREFIX and no home there is nothing to examine at all.
  EXPECT_EQ(fake.Find(nullptr, nullptr), "") << "no home: nowhere to look";
  EXPECT_TRUE(fake.examined.empty());
}

// The names "<stem>0" to "<stem><count - 1>", listed from the last down:
// no file system promises an order.
std::vector<std::string> Listed(const std::string& stem, int count) {
  // Listed("n", 3) gives "n2", "n1", "n0".
  std::vector<std::string> names;
  for (int n = count - 1; n >= 0; --n) {
    names.push_back(stem + std::to_string(n));
  }
  return names;
}

TEST(PrefixSearch, AFolderIsListedWholeThenTakenInOrder) {
  struct Case {
    const char* what;
    std::vector<std::string> listed;
    std::vector<std::string> expected;
  } const cases[] = {
      {"numbers in numeric order", {"4000", "300", "20", "1"}, {"1", "20", "300", "4000"}},
      {"numbers first, the other names in byte order",
       {"b", "10", "B", "9", "a10", "1a"},
       {"9", "10", "1a", "B", "a10", "b"}},
      {"a non-Steam shortcut's id, listed first, comes last",
       {"3000000000", "440", "70"},
       {"70", "440", "3000000000"}},
  };
  // Names made only of digits come first, by value, so 9 comes before 10. "1a" is not all digits
  // and sorts by bytes with the rest: '1' < 'B' < 'a' < 'b'. 3000000000 is past the largest signed
  // 32-bit value and still sorts by value after 440.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFiles fake;
    fake.folders["/h/.local/share/Steam/steamapps/compatdata"] = c.listed;
    fake.folders["/h/.local/share/Steam"] = {"steamapps"};
    EXPECT_EQ(fake.Find(nullptr), "");
    // ~/.wine is examined first even though the fake has no folder for it.
    std::vector<std::string> expected = {"/h/.wine"};
    for (const std::string& name : c.expected) {
      expected.push_back("/h/.local/share/Steam/steamapps/compatdata/" + name + "/pfx");
    }
    EXPECT_EQ(fake.examined, expected);
  }

  // Over the old bound of 256 names, id 0 is listed last and still comes first.
  FakeFiles fake;
  fake.folders["/h/.local/share/Steam"] = {"steamapps"};
  // The names "299" down to "0"; every one is taken, so id 0, listed last, is examined first.
  fake.folders["/h/.local/share/Steam/steamapps/compatdata"] = Listed("", 300);
  fake.withKey = {"/h/.local/share/Steam/steamapps/compatdata/0/pfx",
                  "/h/.local/share/Steam/steamapps/compatdata/299/pfx"};
  EXPECT_EQ(fake.Find(nullptr), "/h/.local/share/Steam/steamapps/compatdata/0/pfx");
  fake.withKey = {"/h/.local/share/Steam/steamapps/compatdata/299/pfx"};
  fake.examined.clear();
  EXPECT_EQ(fake.Find(nullptr), "/h/.local/share/Steam/steamapps/compatdata/299/pfx");
  // ~/.wine and all 300 prefixes, with the keyed 299 last.
  EXPECT_EQ(fake.examined.size(), 301U);
}

TEST(PrefixSearch, EachSourceHasBoundsOfItsOwn) {
  const std::string steam = "/h/.local/share/Steam/steamapps/compatdata/";
  const std::string lutris = "/h/.config/lutris/games/";
  const std::string heroic = "/h/.config/heroic/GamesConfig/";
  const std::string bottles = "/h/.local/share/bottles/bottles/";
  struct Case {
    const char* what;
    std::function<void(FakeFiles&)> layout;
    std::string expected;
    std::vector<std::pair<std::string, std::size_t>> examinedUnder;
  } const cases[] = {
      {"Steam's share spans its libraries; Bottles still searched",
       [&](FakeFiles& fake) {
         fake.folders["/h/.local/share/Steam"] = {"steamapps"};
         // With kMostPrefixesOfASource at 4,096 (HostileHome's count), the native folder's 4,000
         // names leave 96 for "/lib". Those are ids 0 to 95, so the key at 96 is just out of reach
         // and the bottle is found instead.
         fake.folders["/h/.local/share/Steam/steamapps/compatdata"] = Listed("", 4000);
         fake.files["/h/.local/share/Steam/steamapps/libraryfolders.vdf"] =
             "\"x\" { \"1\" { \"path\" \"/lib\" } }";
         fake.folders["/lib"] = {"steamapps"};
         fake.folders["/lib/steamapps/compatdata"] = Listed("", 200);
         fake.folders["/h/.local/share/bottles/bottles"] = {"Kz"};
         fake.withKey = {"/lib/steamapps/compatdata/96/pfx", bottles + "Kz"};
       },
       bottles + "Kz",
       {{steam, 4000}, {"/lib/", kMostPrefixesOfASource - 4000}, {bottles, 1}}},
      {"Lutris's share; Heroic still searched",
       [&](FakeFiles& fake) {
         // 3,000 game files here and 1,100 in the second folder make 4,100 in all, four more than
         // the share allows.
         for (const std::string& name : Listed("g", 3000)) {
           fake.folders["/h/.config/lutris/games"].push_back(name + ".yml");
           fake.files[lutris + name + ".yml"] = "prefix: /p/" + name + "\n";
         }
         const std::string data = "/h/.local/share/lutris/games";
         // The names "h0" to "h1099" are not numbers and sort by bytes, so "h999" is the last of
         // the 1,100. Only the first 1,096 are examined, and its key is cut off.
         for (const std::string& name : Listed("h", 1100)) {
           fake.folders[data].push_back(name + ".yml");
           fake.files[data + "/" + name + ".yml"] = "prefix: /p/" + name + "\n";
         }
         // Heroic's share is its own, so its prefix is still examined and found.
         fake.folders["/h/.config/heroic/GamesConfig"] = {"Kz.json"};
         fake.files[heroic + "Kz.json"] = "{\"Kz\": {\"winePrefix\": \"/heroic\"}}";
         fake.withKey = {"/p/h999", "/heroic"};  // h999.yml is the last of the second folder
       },
       "/heroic",
       {{"/p/", kMostPrefixesOfASource}, {"/heroic", 1}}},
      {"Heroic's share counts the pfx folders too",
       [&](FakeFiles& fake) {
         // Each file gives two examinations, its prefix and that prefix's pfx folder. 2,048 files
         // use the whole share of 4,096, so the last file's prefix is not examined.
         for (const std::string& name : Listed("k", 2049)) {
           fake.folders["/h/.config/heroic/GamesConfig"].push_back(name + ".json");
           fake.files[heroic + name + ".json"] = "{\"g\": {\"winePrefix\": \"/q/" + name + "\"}}";
         }
         fake.folders["/h/.local/share/bottles/bottles"] = {"Kz"};
       },
       "",
       {{"/q/", kMostPrefixesOfASource}, {bottles, 1}}},
      {"a folder's names past the bound are not taken",
       [&](FakeFiles& fake) {
         // "a.yml" is listed after 4,096 other names: none of them a game file.
         std::vector<std::string>& names = fake.folders["/h/.config/lutris/games"];
         // kMostFolderNames names that are not game files fill the folder's bound, so "a.yml" is
         // never taken and its prefix never examined.
         names = Listed("notes", static_cast<int>(kMostFolderNames));
         names.push_back("a.yml");
         fake.files[lutris + "a.yml"] = "prefix: /a\n";
         fake.withKey = {"/a"};
       },
       "",
       {{"/a", 0}}},
      {"at most 16 Steam libraries",
       [&](FakeFiles& fake) {
         fake.folders["/h/.local/share/Steam"] = {"steamapps"};
         std::string vdf = "\"libraryfolders\"\n{\n";
         // 100 libraries, each with a prefix "7". The native Steam has no compatdata folder and
         // contributes no prefix.
         for (int library = 0; library < 100; ++library) {
           const std::string path = "/lib" + std::to_string(library);
           fake.folders[path] = {"steamapps"};
           fake.folders[path + "/steamapps/compatdata"] = {"7"};
           vdf += "\"" + std::to_string(library) + "\" { \"path\" \"" + path + "\" }\n";
         }
         fake.files["/h/.local/share/Steam/steamapps/libraryfolders.vdf"] = vdf + "}\n";
         // With the native Steam as one of the kMostSteamLibraries, only /lib0 to /lib14 are
         // examined, and /lib15's key is not reached.
         fake.withKey = {"/lib15/steamapps/compatdata/7/pfx"};
       },
       "",
       {{"/lib", kMostSteamLibraries - 1}}},
  };
  // Each case builds its layout into a fresh fake, then checks the answer and, for each listed
  // start, how many examined prefixes begin with it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFiles fake;
    c.layout(fake);
    EXPECT_EQ(fake.Find(nullptr), c.expected);
    for (const auto& [start, count] : c.examinedUnder) {
      EXPECT_EQ(fake.ExaminedUnder(start), count) << start;
    }
  }
}

// A hostile home: 4,096 prefixes for each of Steam, Lutris, Heroic and
// Bottles, each with a system.reg of `size` bytes; the game's own prefix,
// with a small system.reg, is `bottles` + "Kz", the first of the bottles
// and the last prefix the search reaches.
FakeFiles HostileHome(std::uint64_t size) {
  FakeFiles fake;
  const std::string compatdata = "/h/.local/share/Steam/steamapps/compatdata/";
  fake.folders["/h/.local/share/Steam"] = {"steamapps"};
  // Each name from "4095" down to "0" gets four things: a Steam prefix, a Lutris game file, and a
  // Heroic file whose prefix and pfx folder both get a size. Every name but "0" also gets a bottle
  // "z<name>", so Bottles holds 4,095 of these plus "Kz".
  for (const std::string& name : Listed("", static_cast<int>(kMostPrefixesOfASource))) {
    // The folder is keyed without the trailing slash that compatdata carries.
    fake.folders[compatdata.substr(0, compatdata.size() - 1)].push_back(name);
    fake.sizes[compatdata + name + "/pfx"] = size;
    fake.folders["/h/.config/lutris/games"].push_back(name + ".yml");
    fake.files["/h/.config/lutris/games/" + name + ".yml"] = "game:\n  prefix: /l/" + name + "\n";
    fake.sizes["/l/" + name] = size;
    fake.folders["/h/.config/heroic/GamesConfig"].push_back(name + ".json");
    fake.files["/h/.config/heroic/GamesConfig/" + name + ".json"] =
        "{\"g\": {\"winePrefix\": \"/e/" + name + "\"}}";
    fake.sizes["/e/" + name] = size;
    fake.sizes["/e/" + name + "/pfx"] = size;
    if (name != "0") {
      fake.folders["/h/.local/share/bottles/bottles"].push_back("z" + name);
      fake.sizes["/h/.local/share/bottles/bottles/z" + name] = size;
    }
  }
  // 'K' sorts before 'z' in byte order, so "Kz" is the first bottle. It has no size entry, so its
  // system.reg is 0 bytes.
  fake.folders["/h/.local/share/bottles/bottles"].push_back("Kz");
  fake.withKey = {"/h/.local/share/bottles/bottles/Kz"};
  return fake;
}

std::size_t Examined(const PrefixSearchReport& report, PrefixSource source) {
  // report.examined is indexed by the PrefixSource value.
  return report.examined[static_cast<std::size_t>(source)];
}

TEST(PrefixSearch, TheWholeSearchStopsWithinItsBudget) {
  constexpr std::uint64_t kMiB = 1024 * 1024;
  const std::string kz = "/h/.local/share/bottles/bottles/Kz";
  // The counts below rest on these numbers: 1,024 MiB / 32 MiB = 32 whole prefixes.
  static_assert(kSearchBudget.bytes == 1024 * kMiB && kMostRegistryBytes == 32 * kMiB);

  // Files as large as a registry may be: the bytes run out in Steam, after
  // 32 prefixes read whole.
  FakeFiles large = HostileHome(kMostRegistryBytes);
  // ~/.wine costs 0 bytes and 32 Steam prefixes take exactly 1,024 MiB. The 33rd is examined and
  // cut short by the fake's over-budget answer, which drains the budget, so the bytes spent equal
  // it.
  EXPECT_EQ(large.Find(nullptr), "");
  EXPECT_EQ(large.report.end, SearchEnd::kOutOfBytes);
  EXPECT_EQ(large.report.source, PrefixSource::kSteam);
  EXPECT_EQ(Examined(large.report, PrefixSource::kSteam), 32U);
  EXPECT_EQ(large.examined.size(), 1 + 33U) << "~/.wine, 32 prefixes, and the one cut short";
  EXPECT_EQ(large.report.spent.bytes, kSearchBudget.bytes);
  EXPECT_EQ(large.report.spent.files, large.opened);

  // Larger than any registry: every one is passed over unread, and the
  // game, in the last prefix reached, is found within the budget of files.
  FakeFiles huge = HostileHome(kMostRegistryBytes + 1);
  // Every too-large answer costs no bytes, so Steam, Lutris and Heroic each use their whole share
  // of 4,096 examinations before the first bottle, Kz. Heroic's share is 2,048 prefixes with their
  // pfx folders.
  EXPECT_EQ(huge.Find(nullptr), kz);
  EXPECT_EQ(huge.report.end, SearchEnd::kFound);
  EXPECT_EQ(huge.report.source, PrefixSource::kBottles);
  EXPECT_EQ(Examined(huge.report, PrefixSource::kSteam), kMostPrefixesOfASource);
  EXPECT_EQ(Examined(huge.report, PrefixSource::kLutris), kMostPrefixesOfASource);
  EXPECT_EQ(Examined(huge.report, PrefixSource::kHeroic), kMostPrefixesOfASource);
  EXPECT_EQ(Examined(huge.report, PrefixSource::kBottles), 1U);
  // 3 × 4,096 = 12,288, one for each examination outside ~/.wine and Bottles.
  EXPECT_EQ(huge.report.tooLarge, 3 * kMostPrefixesOfASource);
  EXPECT_LT(huge.report.spent.bytes, kMiB) << "the game files alone";
  EXPECT_EQ(huge.report.spent.files, huge.opened);
  EXPECT_LE(huge.opened, kSearchBudget.files);

  // With fewer files to open, the files run out first, and nothing is
  // opened past them.
  FakeFiles fewer = HostileHome(kMostRegistryBytes + 1);
  // Steam alone takes more than 4,096 opens, ~/.wine and its prefixes, so a limit of 5,000 files
  // runs out in Lutris. Opens stop exactly at the limit.
  EXPECT_EQ(fewer.Find(nullptr, "/h", {kSearchBudget.bytes, 5000}), "");
  EXPECT_EQ(fewer.report.end, SearchEnd::kOutOfFiles);
  EXPECT_EQ(fewer.report.source, PrefixSource::kLutris);
  EXPECT_EQ(fewer.opened, 5000U);
  EXPECT_EQ(fewer.report.spent.files, 5000U);

  // The game in the first prefix, of a real size, is found before the
  // budget matters, in a home of files as large as a registry may be and of
  // larger ones.
  for (const std::uint64_t size : {kMostRegistryBytes, kMostRegistryBytes + 1}) {
    SCOPED_TRACE(size);
    FakeFiles first = HostileHome(size);
    const std::string steam0 = "/h/.local/share/Steam/steamapps/compatdata/0/pfx";
    // kz is keyed too but never reached. steam0's 5 MiB fits the budget, and the search stops
    // after ~/.wine and steam0, spending exactly those 5 MiB.
    first.withKey = {steam0, kz};
    first.sizes[steam0] = 5 * kMiB;
    EXPECT_EQ(first.Find(nullptr), steam0);
    EXPECT_EQ(first.report.end, SearchEnd::kFound);
    EXPECT_EQ(first.examined.size(), 2U);
    EXPECT_EQ(first.report.spent.bytes, 5 * kMiB);
  }
}

TEST(PrefixSearch, GameFilesTakeFromTheBudgetToo) {
  constexpr std::size_t kMiB = 1024 * 1024;
  FakeFiles fake;
  // Lutris game files of a MiB, the most that is read of one; the last one
  // names the game's prefix.
  for (int n = 0; n < 10; ++n) {
    const std::string name = "g" + std::to_string(n) + ".yml";
    fake.folders["/h/.config/lutris/games"].push_back(name);
    // Each text is its prefix line followed by a MiB of '#'. Only its start is read, and that
    // start still holds the line.
    fake.files["/h/.config/lutris/games/" + name] =
        "game:\n  prefix: /l/" + std::to_string(n) + "\n" + std::string(kMiB, '#');
  }
  fake.withKey = {"/l/9"};
  const std::size_t read = kMostSmallFileBytes - 1;  // of each file
  struct Case {
    std::uint64_t bytes;
    std::string expected;
    SearchEnd end;
    std::uint64_t spent;
  } const cases[] = {
      {10 * read, "/l/9", SearchEnd::kFound, 10 * read},
      {10 * read - 1, "", SearchEnd::kOutOfBytes, 10 * read - 1},
      {read / 2, "", SearchEnd::kOutOfBytes, read / 2},
  };
  // The fake is reused, and Find resets the open count and report each time. Exactly ten reads'
  // worth finds /l/9 with the budget spent to the byte. One byte less cuts the tenth file short,
  // and the over-budget read spends the rest; half a read stops on the first file.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(fake.Find(nullptr, "/h", {c.bytes, kSearchBudget.files}), c.expected);
    EXPECT_EQ(fake.report.end, c.end);
    EXPECT_EQ(fake.report.spent.bytes, c.spent);
  }
}

// The search keeps everything in the caller's state: one search run inside
// another, with a state of its own, changes nothing of the outer one.
TEST(PrefixSearch, SearchesWithStatesOfTheirOwnDoNotMeet) {
  FakeFiles outer = EveryLayout();
  // The inner bottles "inner0" to "inner299" are not numbers, so byte order puts "inner299" last
  // of the 300, within the share.
  FakeFiles inner = EveryLayout();
  inner.folders["/h/.local/share/bottles/bottles"] = Listed("inner", 300);
  inner.withKey = {"/h/.local/share/bottles/bottles/inner299"};
  std::vector<std::string> innerFinds;
  // Each of the outer search's 17 examinations runs a whole inner search to its end before the
  // outer one answers.
  outer.onExamine = [&] { innerFinds.push_back(inner.Find(nullptr)); };
  outer.withKey = {"/h/.var/app/com.usebottles.bottles/data/bottles/bottles/Flat"};
  EXPECT_EQ(outer.Find(nullptr), "/h/.var/app/com.usebottles.bottles/data/bottles/bottles/Flat");
  // Despite the 17 nested searches, the outer one examines exactly kDocumentedOrder and finds the
  // Flatpak bottle, its last place.
  EXPECT_EQ(outer.examined, kDocumentedOrder);
  EXPECT_EQ(innerFinds, std::vector<std::string>(kDocumentedOrder.size(),
                                                 "/h/.local/share/bottles/bottles/inner299"));
}

TEST(SteamLibraries, FromTheTextOfLibraryfoldersVdf) {
  struct Case {
    const char* what;
    std::string vdf;
    std::vector<std::string> expected;
  } const cases[] = {
      {"current form",
       "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"/a\"\n\t\t\"label\"\t\t\"\"\n"
       "\t\t\"apps\"\n\t\t{\n\t\t\t\"10\"\t\t\"/not/a/library\"\n\t\t}\n\t}\n"
       "\t\"1\"\n\t{\n\t\t\"PATH\"\t\t\"/b c\"\n\t}\n}\n",
       {"/a", "/b c"}},
      {"older form",
       "\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\t\"1\"\n\t\"1\"\t\t\"/mnt/x\"\n}\n",
       {"/mnt/x"}},
      {"escapes and comments",
       "// a comment \"path\" \"/no\"\n\"x\" { \"path\" \"/q\\\"\\\\r\" }",
       {"/q\"\\r"}},
      {"relative paths are no libraries", "\"x\" { \"path\" \"games\" }", {}},
      {"unterminated", "\"x\" { \"path\" \"/cut", {"/cut"}},
      {"empty", "", {}},
      {"braces only", "}}}{{{", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> found;
    // The callback returns true to keep going; here it collects every path in order.
    ForEachSteamLibrary(
        c.vdf.c_str(),
        [](void* state, const char* path) {
          static_cast<std::vector<std::string>*>(state)->emplace_back(path);
          return true;
        },
        &found);
    EXPECT_EQ(found, c.expected);
  }
}

// LutrisPrefix answers true exactly when it writes a non-empty prefix. The 'x' fill makes each
// empty expectation prove the buffer was cleared.
TEST(LutrisGames, ThePrefixLine) {
  struct Case {
    const char* what;
    const char* yaml;
    const char* home;
    const char* expected;
  } const cases[] = {
      {"plain", "game:\n  exe: /x.exe\n  prefix: /games/x\nsystem: {}\n", "/h", "/games/x"},
      {"single quotes", "game:\n  prefix: '/games/my game'\n", "/h", "/games/my game"},
      {"double quotes and CR LF", "game:\r\n  prefix: \"/games/y\"  \r\n", "/h", "/games/y"},
      {"from home", "game:\n  prefix: ~/Games/z\n", "/home/u", "/home/u/Games/z"},
      {"from home without one", "game:\n  prefix: ~/Games/z\n", nullptr, ""},
      {"another key ending in prefix", "game:\n  wine_prefix: /no\n", "/h", ""},
      {"empty", "game:\n  prefix:\n", "/h", ""},
      {"relative", "game:\n  prefix: games\n", "/h", ""},
      {"no prefix line", "game:\n  exe: /x.exe\n", "/h", ""},
      {"last line without LF", "prefix: /end", "/h", "/end"},
      {"an empty prefix line before one with a value",
       "game:\n  prefix:\n  prefix: ''\n  prefix: \"\"\n  prefix: /games/late\n", "/h",
       "/games/late"},
      {"YAML's nulls are no value", "game:\n  prefix: ~\n  prefix: null\nsystem:\n  prefix: /s\n",
       "/h", "/s"},
      {"a quoted null is a name", "prefix: 'null'\n", "/h", ""},
      {"the first prefix with a value wins, even when unusable",
       "prefix: games\nprefix: /games/x\n", "/h", ""},
  };
  // A "~/" value needs a home and fails without one, and only a key named exactly "prefix" counts.
  // YAML nulls and empty values are passed over for a later prefix line. The first line with a
  // value is final even when relative, as in the last case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char prefix[kPathCapacity];
    std::memset(prefix, 'x', sizeof prefix);
    EXPECT_EQ(LutrisPrefix(c.yaml, c.home, prefix, sizeof prefix), c.expected[0] != '\0');
    EXPECT_STREQ(prefix, c.expected);
  }
  char small[8];
  // "/games/long" needs 12 bytes with its NUL, more than 8, so the answer is false and the buffer
  // is left empty.
  EXPECT_FALSE(LutrisPrefix("prefix: /games/long", "/h", small, sizeof small));
  EXPECT_STREQ(small, "");
}

// Game files as Lutris writes them, written by PyYAML itself
// (tests/fixtures/lutris/write_games.py; the test lutris_fixtures checks
// that they are what it writes).  Each row names what PyYAML wrote for it,
// so that a file that no longer shows that form fails here.
TEST(LutrisGames, FilesAsLutrisWritesThem) {
  // PyYAML breaks lines this long, as the "shows" strings with a break and an indent reveal; the
  // reader must join them back into one path.
  const std::string kLong =
      "/home/deck/Games/Kelvane Collection/The Complete Strategy Series/Zanteros Campaign Edition "
      "with Every Expansion and Bonus/Wine prefixes/default-x86_64";
  const std::string kLongJapanese =
      "/home/deck/ゲーム/ケルヴェイン コレクション/ザンテロス 完全版 全拡張パック入り/Kelvane "
      "Collection The Complete Strategy Series with  two blanks/Wine prefix for the game (64-bit) "
      "v2.";
  const std::string kLongQuoted =
      "/home/deck/Games/Kelvane Collection #2/The Complete Strategy Series/Zanteros Campaign "
      "Edition with Every Expansion/it's the prefix of the whole set 2.";
  struct Case {
    const char* file;
    std::string shows;  // what PyYAML wrote
    std::string expected;
  } const cases[] = {
      {"plain.yml", "  prefix: /home/deck/Games/zanteros\n", "/home/deck/Games/zanteros"},
      {"japanese.yml", R"(prefix: "/home/deck/Games/\u30B6\u30F3\u30C6\u30ED\u30B9")",
       "/home/deck/Games/ザンテロス"},
      {"japanese-from-home.yml", R"(prefix: "~/Games/\u30B6)", "/home/deck/Games/ザンテロス"},
      {"long.yml", "Series/Zanteros\n    Campaign Edition", kLong},
      {"long-japanese.yml", "\\u5B8C\\u5168\\u7248\\\n    \\ \\u5168", kLongJapanese},
      {"long-quoted.yml", "Series/Zanteros\n    Campaign Edition with Every Expansion/it''s",
       kLongQuoted},
      {"quotes.yml", R"(prefix: /home/deck/Games/Kelvane's "Zanteros")",
       "/home/deck/Games/Kelvane's \"Zanteros\""},
      {"quotes-and-hash.yml", "prefix: '/home/deck/Games/it''s #1'", "/home/deck/Games/it's #1"},
      {"quotes-japanese.yml", R"(/\"\u30B6)", "/home/deck/ゲーム/\"ザンテロス\" it's"},
      {"blanks.yml", "prefix: /home/deck/My Games/Zanteros  2\n",
       "/home/deck/My Games/Zanteros  2"},
      {"blank-at-end.yml", "prefix: '/home/deck/Games/Zanteros '", "/home/deck/Games/Zanteros "},
      {"hash.yml", "prefix: /home/deck/Games/#2 Zanteros\n", "/home/deck/Games/#2 Zanteros"},
      {"hash-after-blank.yml", "prefix: '/home/deck/Games/Zanteros #2'",
       "/home/deck/Games/Zanteros #2"},
      {"line-break.yml", "prefix: '/home/deck/Games/two\n\n    lines'",
       "/home/deck/Games/two\nlines"},
      {"escapes.yml", R"("/home/deck/Games/\ttab \U0001F3AE \xE9\\")",
       "/home/deck/Games/\ttab 🎮 é\\"},
      {"not-utf8.yml", R"("/home/deck/Games/\uDCE9t\uDCE9")", "/home/deck/Games/\xE9t\xE9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string text =
        test::ReadBytes(std::string(ZOREP_SOURCE_DIR) + "/tests/fixtures/lutris/" + c.file);
    EXPECT_NE(text.find(c.shows), std::string::npos) << text;
    char prefix[kPathCapacity];
    std::memset(prefix, 'x', sizeof prefix);
    // Home "/home/deck" is what the "~/Games" fixture expands with.
    EXPECT_TRUE(LutrisPrefix(text.c_str(), "/home/deck", prefix, sizeof prefix));
    EXPECT_EQ(std::string(prefix), c.expected);
  }
}

// The forms of a YAML scalar that PyYAML does not write, but a file edited
// by hand or by another program may hold.
TEST(YamlScalars, AsYamlReadsThem) {
  // ReadYamlScalar takes the text after a key's colon and the key's indent; lines no deeper than
  // that indent end the value. On kNull and kUnusable the buffer is left empty.
  struct Case {
    const char* what;
    std::string value;  // after the colon of a key indented by two blanks
    YamlScalar answer;
    std::string expected;
  } const cases[] = {
      {"plain, a comment after it", " /a b  # comment\n    more\n", YamlScalar::kText, "/a b"},
      {"plain, folded over an empty line and CR LF", " /a\r\n    b\r\n\r\n    c  \r\nnext: 1\n",
       YamlScalar::kText, "/a b\nc"},
      {"plain, on the next line", "\n    /a\n    b\n", YamlScalar::kText, "/a b"},
      {"plain, a comment line ends it", " /a\n    # c\n    b\n", YamlScalar::kText, "/a"},
      {"plain, a line as deep as the key ends it", " /a\n  b: 1\n", YamlScalar::kText, "/a"},
      {"plain, the empty lines at its end are not its", " /a\n\n\n", YamlScalar::kText, "/a"},
      {"plain, a # inside a word", " /a#b\n", YamlScalar::kText, "/a#b"},
      {"plain null ~", " ~\n", YamlScalar::kNull, ""},
      {"plain null NULL", " NULL\n", YamlScalar::kNull, ""},
      {"plain null Null and a comment", " Null # c\n", YamlScalar::kNull, ""},
      {"nothing", "\n  other: 1\n", YamlScalar::kNull, ""},
      {"a comment alone", " # none\n", YamlScalar::kNull, ""},
      {"no null in another case", " nUll\n", YamlScalar::kText, "nUll"},
      {"single quotes, folded, blanks around the break dropped", " '/a  \n     b\n\n    c'",
       YamlScalar::kText, "/a b\nc"},
      {"single quotes, what follows the closing one", " '/a''' # c\n", YamlScalar::kText, "/a'"},
      {"double quotes, a plain break folds", " \"/a \n    b\"\n", YamlScalar::kText, "/a b"},
      {"double quotes, an escaped break keeps the blanks before it", " \"/a \\\n    b\"\n",
       YamlScalar::kText, "/a b"},
      {"double quotes, an escaped break and an empty line", " \"/a\\\n\n    b\"\n",
       YamlScalar::kText, "/a\nb"},
      {"double quotes, an escaped blank is kept at a break", " \"/a\\t\n    b\"\n",
       YamlScalar::kText, "/a\t b"},
      {"double quotes, every single escape",
       " \"\\\\\\\"\\/\\t\\\t\\n\\r\\a\\b\\e\\f\\v\\ \\N\\_\\L\\P\"", YamlScalar::kText,
       "\\\"/\t\t\n\r\a\b\x1b\f\v \u0085\u00a0\u2028\u2029"},
      {"double quotes, hex escapes", R"( "\x41\u00e9\u592A\U0001f3ae")", YamlScalar::kText,
       "Aé太🎮"},
      {"double quotes, raw bytes from surrogate escapes", R"( "\uDC80\uDCFF")", YamlScalar::kText,
       "\x80\xFF"},
      {"quotes with nothing", " ''\n", YamlScalar::kText, ""},
      {"unterminated", " \"/a\n", YamlScalar::kUnusable, ""},
      {"unterminated at the end of the text", " '/a", YamlScalar::kUnusable, ""},
      {"an escaped break at the end of the text", " \"/a\\", YamlScalar::kUnusable, ""},
      {"a quoted line no deeper than the key", " \"/a\n  b\"\n", YamlScalar::kUnusable, ""},
      {"an unknown escape", R"( "/a\qb")", YamlScalar::kUnusable, ""},
      {"a short hex escape", R"( "/a\u12")", YamlScalar::kUnusable, ""},
      {"a NUL", R"( "/a\0b")", YamlScalar::kUnusable, ""},
      {"a NUL as a hex escape", R"( "/a\x00")", YamlScalar::kUnusable, ""},
      {"surrogates that stand for no byte", R"( "/a\uD83C\uDFAE")", YamlScalar::kUnusable, ""},
      {"past the last character", R"( "/a\U00110000")", YamlScalar::kUnusable, ""},
      {"a block scalar", " |\n    /a\n", YamlScalar::kUnusable, ""},
      {"a flow sequence", " [/a]\n", YamlScalar::kUnusable, ""},
      {"an anchor", " &x /a\n", YamlScalar::kUnusable, ""},
      {"a tag", " !!str /a\n", YamlScalar::kUnusable, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char text[64];
    std::memset(text, 'x', sizeof text);
    // The 'x' fill makes each empty expectation prove the buffer was cleared.
    EXPECT_EQ(ReadYamlScalar(c.value.c_str(), 2, text, sizeof text), c.answer);
    EXPECT_EQ(std::string(text), c.expected);
  }
  // What does not fit is unusable, with the buffer empty.
  char small[4];
  // "/ab" and its NUL fill the 4 bytes exactly; "/abc" needs 5.
  EXPECT_EQ(ReadYamlScalar(" /ab", 0, small, sizeof small), YamlScalar::kText);
  EXPECT_STREQ(small, "/ab");
  EXPECT_EQ(ReadYamlScalar(" /abc", 0, small, sizeof small), YamlScalar::kUnusable);
  EXPECT_STREQ(small, "");
  // 太 is three UTF-8 bytes and fits with its NUL, while "a太" needs five.
  EXPECT_EQ(ReadYamlScalar(R"( "\u592A")", 0, small, sizeof small), YamlScalar::kText);
  EXPECT_STREQ(small, "太");
  EXPECT_EQ(ReadYamlScalar(R"( "a\u592A")", 0, small, sizeof small), YamlScalar::kUnusable);
  // A capacity of 0 leaves no room even for the NUL.
  EXPECT_EQ(ReadYamlScalar(" /a", 0, small, 0), YamlScalar::kUnusable);
  // The blanks that a fold drops take no room on the way.
  char six[6];
  // The ten blanks before the break are dropped by the fold without first taking room, and "/ab c"
  // with its NUL is exactly 6 bytes.
  EXPECT_EQ(ReadYamlScalar(" '/ab          \n    c'", 0, six, sizeof six), YamlScalar::kText);
  EXPECT_STREQ(six, "/ab c");
  EXPECT_EQ(ReadYamlScalar(" \"/ab          \n    c\"", 0, six, sizeof six), YamlScalar::kText);
  EXPECT_STREQ(six, "/ab c");
}

TEST(HeroicGames, TheWinePrefixOfTheGame) {
  struct Case {
    const char* what;
    const char* json;
    const char* home;
    const char* expected;
  } const cases[] = {
      {"as Heroic writes it",
       "{\n  \"Kz\": {\n    \"autoInstallDxvk\": true,\n    \"wineVersion\": {\"bin\": "
       "\"/usr/bin/wine\", \"name\": \"Wine\", \"type\": \"wine\"},\n    \"winePrefix\": "
       "\"/home/deck/Games/Heroic/Prefixes/default/Kz\",\n    \"wrapperOptions\": []\n  },\n  "
       "\"version\": \"v0\",\n  \"explicit\": true\n}\n",
       "/h", "/home/deck/Games/Heroic/Prefixes/default/Kz"},
      {"from home", "{\"Kz\":{\"winePrefix\":\"~/Games/Kz\"}}", "/home/u", "/home/u/Games/Kz"},
      {"escapes", R"({"Kz": {"winePrefix": "\/g\\a\"b\u0063\u592a\ud83c\udfae"}})", "/h",
       "/g\\a\"bc\u592a\U0001F3AE"},
      {"only in the game's object",
       R"({"winePrefix": "/outer", "Kz": {"x": {"winePrefix": "/inner"}}, "K": [{"winePrefix": "/a"}]})",
       "/h", ""},
      {"a null or empty one is passed over",
       R"({"Kz": {"winePrefix": null, "winePrefix": "", "winePrefix": "/later"}})", "/h", "/later"},
      {"strings that look like the name",
       R"({"Kz": {"note": "winePrefix", "winePrefixes": "/no"}})", "/h", ""},
      {"relative", R"({"Kz": {"winePrefix": "Games/Kz"}})", "/h", ""},
      {"a NUL", R"({"Kz": {"winePrefix": "/a\u0000b"}})", "/h", ""},
      {"an unknown escape", R"({"Kz": {"winePrefix": "/a\qb"}})", "/h", ""},
      {"a short \\u escape", R"({"Kz": {"winePrefix": "/a\u12"}})", "/h", ""},
      {"cut short", R"({"Kz": {"winePrefix": "/games/x)", "/h", ""},
      {"not JSON", "prefix: /games/x\n", "/h", ""},
      {"empty", "", "/h", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char prefix[kPathCapacity];
    std::memset(prefix, 'x', sizeof prefix);
    // As for Lutris, true exactly when a non-empty prefix was written, and the 'x' fill checks
    // that the buffer is emptied otherwise.
    EXPECT_EQ(HeroicPrefix(c.json, c.home, prefix, sizeof prefix), c.expected[0] != '\0');
    EXPECT_STREQ(prefix, c.expected);
  }
  char small[8];
  // "/games/long" with its NUL needs 12 bytes, more than 8, so nothing is written and the buffer
  // is left empty.
  EXPECT_FALSE(HeroicPrefix(R"({"Kz": {"winePrefix": "/games/long"}})", "/h", small, sizeof small));
  EXPECT_STREQ(small, "");
}

}  // namespace
}  // namespace zorep
