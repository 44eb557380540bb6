// The rules of the search for the Wine prefix that holds the game: the
// order, the files it reads and its bounds, over a file system faked by
// tables.  (tests/prefix_search_test.cpp runs the same search over real
// folders on Linux.)
#include "paths/wine_prefixes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace zorep {
namespace {

// Folders with their names, files with their text, the prefixes that hold
// the key, and links: a name that leads to another folder.
struct FakeFiles {
  std::map<std::string, std::vector<std::string>> folders;
  std::map<std::string, std::string> files;
  std::set<std::string> withKey;
  std::map<std::string, std::string> links;
  std::vector<std::string> examined;

  std::string Resolved(const std::string& path) const {
    for (const auto& [link, target] : links) {
      if (path.compare(0, link.size(), link) == 0 &&
          (path.size() == link.size() || path[link.size()] == '/')) {
        return target + path.substr(link.size());
      }
    }
    return path;
  }

  PrefixSearchCalls Calls() {
    return {this,
            [](void* context, const char* path, char* buffer, std::size_t capacity) {
              const auto& fake = *static_cast<FakeFiles*>(context);
              const auto file = fake.files.find(fake.Resolved(path));
              if (file == fake.files.end()) {
                return false;
              }
              const std::string start = file->second.substr(0, capacity - 1);
              start.copy(buffer, start.size());
              buffer[start.size()] = '\0';
              return true;
            },
            [](void* context, const char* path, bool (*take)(void*, const char*), void* state) {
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
              const auto& fake = *static_cast<FakeFiles*>(context);
              const std::string first = fake.Resolved(a);
              return fake.folders.count(first) != 0 && first == fake.Resolved(b);
            },
            [](void* context, const char* prefix) {
              auto& fake = *static_cast<FakeFiles*>(context);
              fake.examined.emplace_back(prefix);
              return fake.withKey.count(fake.Resolved(prefix)) != 0;
            }};
  }

  std::string Find(const char* winePrefix, const char* home = "/h") {
    char found[kPathCapacity];
    std::memset(found, 'x', sizeof found);
    const PrefixSearchCalls calls = Calls();
    const bool any = FindPrefixWithKey({winePrefix, home}, calls, found, sizeof found);
    EXPECT_EQ(any, found[0] != '\0');
    return found;
  }
};

// A home folder with every layout: plain Wine, the native Steam with a
// second library (listed in its libraryfolders.vdf, where ~/.steam/steam
// leads to the same Steam), the Flatpak Steam, Lutris in both places and
// Bottles in both places.
FakeFiles EveryLayout() {
  FakeFiles fake;
  fake.links["/h/.steam/steam"] = "/h/.local/share/Steam";
  fake.folders["/h/.local/share/Steam"] = {"steamapps"};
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
  fake.files["/h/.config/lutris/games/b.yml"] = "game:\n  prefix: '~/Games/b'\n";
  fake.files["/h/.config/lutris/games/notes.txt"] = "prefix: /games/notes\n";
  fake.folders["/h/.local/share/lutris/games"] = {"c.yml"};
  fake.files["/h/.local/share/lutris/games/c.yml"] = "game:\n  prefix: \"/games/c\"\n";
  fake.folders["/h/.local/share/bottles/bottles"] = {"Gaming", "Apps"};
  fake.folders["/h/.var/app/com.usebottles.bottles/data/bottles/bottles"] = {"Flat"};
  return fake;
}

const std::vector<std::string> kDocumentedOrder = {
    "/h/.wine",
    "/h/.steam/steam/steamapps/compatdata/300/pfx",
    "/h/.steam/steam/steamapps/compatdata/4000/pfx",
    "/mnt/games/SteamLibrary/steamapps/compatdata/55/pfx",
    "/h/.var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/compatdata/7/pfx",
    "/games/a",
    "/h/Games/b",
    "/games/c",
    "/h/.local/share/bottles/bottles/Apps",
    "/h/.local/share/bottles/bottles/Gaming",
    "/h/.var/app/com.usebottles.bottles/data/bottles/bottles/Flat",
};

TEST(PrefixSearch, WithoutTheKeyEveryPrefixIsExaminedOnceInTheDocumentedOrder) {
  FakeFiles fake = EveryLayout();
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
      {"Bottles",
       {"/h/.local/share/bottles/bottles/Gaming"},
       "/h/.local/share/bottles/bottles/Gaming"},
      {"Flatpak Bottles",
       {"/h/.var/app/com.usebottles.bottles/data/bottles/bottles/Flat"},
       "/h/.var/app/com.usebottles.bottles/data/bottles/bottles/Flat"},
      {"a file that is not a Lutris game file names no prefix", {"/games/notes"}, ""},
      {"none", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFiles fake = EveryLayout();
    fake.withKey = c.withKey;
    EXPECT_EQ(fake.Find(nullptr), c.expected);
  }
}

TEST(PrefixSearch, WinePrefixIsTheOnlyPlaceWhenSet) {
  FakeFiles fake = EveryLayout();
  fake.withKey = {"/h/.wine"};
  EXPECT_EQ(fake.Find("/elsewhere"), "");
  EXPECT_EQ(fake.examined, std::vector<std::string>{"/elsewhere"});
  fake.withKey = {"/elsewhere"};
  EXPECT_EQ(fake.Find("/elsewhere"), "/elsewhere");
  fake.examined.clear();
  EXPECT_EQ(fake.Find("", "/h"), "") << "an empty WINEPREFIX counts as unset";
  EXPECT_EQ(fake.examined, kDocumentedOrder);
  fake.examined.clear();
  EXPECT_EQ(fake.Find(nullptr, nullptr), "") << "no home: nowhere to look";
  EXPECT_TRUE(fake.examined.empty());
}

TEST(PrefixSearch, IsBounded) {
  FakeFiles fake;
  fake.folders["/h/.local/share/Steam"] = {"steamapps"};
  std::vector<std::string>& apps = fake.folders["/h/.local/share/Steam/steamapps/compatdata"];
  for (int app = 0; app < 1000; ++app) {
    apps.push_back(std::to_string(app));
  }
  std::string vdf = "\"libraryfolders\"\n{\n";
  for (int library = 0; library < 100; ++library) {
    const std::string path = "/lib" + std::to_string(library);
    fake.folders[path] = {};
    vdf += "\"" + std::to_string(library) + "\" { \"path\" \"" + path + "\" }\n";
  }
  fake.files["/h/.local/share/Steam/steamapps/libraryfolders.vdf"] = vdf + "}\n";
  fake.withKey = {"/h/.local/share/Steam/steamapps/compatdata/999/pfx"};
  EXPECT_EQ(fake.Find(nullptr), "");
  EXPECT_EQ(fake.examined.size(), kMostPrefixes);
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char prefix[kPathCapacity];
    std::memset(prefix, 'x', sizeof prefix);
    EXPECT_EQ(LutrisPrefix(c.yaml, c.home, prefix, sizeof prefix), c.expected[0] != '\0');
    EXPECT_STREQ(prefix, c.expected);
  }
  char small[8];
  EXPECT_FALSE(LutrisPrefix("prefix: /games/long", "/h", small, sizeof small));
  EXPECT_STREQ(small, "");
}

}  // namespace
}  // namespace zorep
