/*
 * Looks for the first Wine prefix whose registry holds a key, through the caller's calls for
 * listing folders, reading file starts, matching folders and testing the key. start.winePrefix,
 * when set, is the only prefix tried. Otherwise the order is ~/.wine, each Steam library's
 * compatdata prefixes, the prefixes named in Lutris game files, then Bottles' bottles, with each
 * folder's entries in sorted order. A Search counts the prefixes tried against kMostPrefixes and
 * copies the first with the key into the caller's buffer. Folder listings share one static list,
 * and Steam libraries one static table.
 */
#include "paths/wine_prefixes.h"

#include <cstring>

#include "base/path.h"
#include "base/text.h"

namespace zorep {
namespace {

constexpr std::size_t kNameCapacity = 256;  // a folder entry's name, as file systems allow

// "<first>/<second>" (and "/<third>" when given) into `buffer`.
bool JoinPath(char* buffer, const char* first, const char* second, const char* third = nullptr) {
  TextBuilder path(buffer, kPathCapacity);
  path.Append(first).Append("/").Append(second);
  if (third != nullptr) {
    path.Append("/").Append(third);
  }
  return path.Fits();
}

bool IsNumber(const char* text) {
  if (*text == '\0') {
    return false;
  }
  for (; *text != '\0'; ++text) {
    if (*text < '0' || *text > '9') {
      return false;
    }
  }
  return true;
}

// Byte order, but numbers among themselves in numeric order.
bool ComesBefore(const char* a, const char* b) {
  // Two numbers of different lengths sort by length, so "9" comes before "10". Equal lengths and
  // all other names compare bytewise, so "10" comes before "12" and "Z" before "a".
  if (IsNumber(a) && IsNumber(b) && std::strlen(a) != std::strlen(b)) {
    return std::strlen(a) < std::strlen(b);
  }
  return std::strcmp(a, b) < 0;
}

// The names of one folder, sorted.  One list at a time: the search never
// lists a folder while it walks another's names.
struct FolderNames {
  char names[kMostFolderNames][kNameCapacity];
  std::size_t count;
};

// Every ListSorted call refills this list, so the list a caller holds is overwritten by the next
// listing.
FolderNames folderNames;

bool TakeName(void* state, const char* name) {
  auto& list = *static_cast<FolderNames*>(state);
  const std::size_t length = std::strlen(name);
  if (length == 0 || length >= kNameCapacity) {
    return true;  // no such name on the file systems that matter: skipped
  }
  std::memcpy(list.names[list.count], name, length + 1);
  ++list.count;
  // False once the list is full, asking the listing to stop before a name would be written past
  // the last row.
  return list.count < kMostFolderNames;
}

const FolderNames& ListSorted(const PrefixSearchCalls& calls, const char* folder) {
  folderNames.count = 0;
  calls.listFolder(calls.context, folder, TakeName, &folderNames);
  // The sort is an insertion sort by ComesBefore, which keeps equal names in listed order.
  for (std::size_t i = 1; i < folderNames.count; ++i) {
    char held[kNameCapacity];
    std::memcpy(held, folderNames.names[i], sizeof held);
    std::size_t j = i;
    for (; j > 0 && ComesBefore(held, folderNames.names[j - 1]); --j) {
      std::memcpy(folderNames.names[j], folderNames.names[j - 1], kNameCapacity);
    }
    std::memcpy(folderNames.names[j], held, sizeof held);
  }
  return folderNames;
}

bool EndsWith(const char* text, const char* end) {
  const std::size_t length = std::strlen(text);
  const std::size_t endLength = std::strlen(end);
  return length >= endLength && std::memcmp(text + length - endLength, end, endLength) == 0;
}

class Search {
 public:
  Search(const PrefixSearchCalls& calls, char* found, std::size_t capacity)
      : calls_(calls), found_(found), capacity_(capacity) {
    found_[0] = '\0';
  }

  // Examines one prefix; true once the search is over (found, or out of turns).
  bool Examine(const char* prefix) {
    // Each call spends one of kMostPrefixes turns, counted over all sources; once they are spent,
    // the search ends without testing.
    if (examined_ >= kMostPrefixes) {
      return true;
    }
    ++examined_;
    if (!calls_.hasKey(calls_.context, prefix)) {
      return false;
    }
    // done_ records only whether the name fitted, so a prefix that holds the key but whose name is
    // too long makes FindPrefixWithKey return false.
    done_ = CopyText(found_, capacity_, prefix);
    return true;  // a prefix that holds the key but whose name does not fit ends the search too
  }

  bool SteamFolders(const char* home) {
    static const char* const kSteamFolders[] = {
        ".steam/steam",
        ".local/share/Steam",
        ".var/app/com.valvesoftware.Steam/.local/share/Steam",
    };
    libraryCount_ = 0;
    for (const char* steam : kSteamFolders) {
      char folder[kPathCapacity];
      char vdfPath[kPathCapacity];
      // A Steam root that does not exist, or that is a library already listed, is skipped together
      // with its libraryfolders.vdf. Two roots reaching one folder, such as through a link, are
      // therefore read once.
      if (!JoinPath(folder, home, steam) || !AddLibrary(folder)) {
        continue;
      }
      static char vdf[kMostSmallFileBytes];
      if (JoinPath(vdfPath, folder, "steamapps/libraryfolders.vdf") &&
          calls_.readStart(calls_.context, vdfPath, vdf, sizeof vdf)) {
        // The root is itself the first library; the libraries its vdf names are added after it, in
        // file order.
        ForEachSteamLibrary(vdf, TakeLibrary, this);
      }
    }
    for (std::size_t i = 0; i < libraryCount_; ++i) {
      char compatdata[kPathCapacity];
      if (!JoinPath(compatdata, libraries_[i], "steamapps/compatdata")) {
        continue;
      }
      const FolderNames& apps = ListSorted(calls_, compatdata);
      for (std::size_t n = 0; n < apps.count; ++n) {
        char prefix[kPathCapacity];
        // Each app's prefix is <library>/steamapps/compatdata/<app>/pfx, tried in numeric app
        // order.
        if (JoinPath(prefix, compatdata, apps.names[n], "pfx") && Examine(prefix)) {
          return true;
        }
      }
    }
    return false;
  }

  bool LutrisGames(const char* home) {
    static const char* const kGameFolders[] = {".config/lutris/games", ".local/share/lutris/games"};
    for (const char* games : kGameFolders) {
      char folder[kPathCapacity];
      if (!JoinPath(folder, home, games)) {
        continue;
      }
      const FolderNames& files = ListSorted(calls_, folder);
      for (std::size_t n = 0; n < files.count; ++n) {
        static char yaml[kMostSmallFileBytes];
        char file[kPathCapacity];
        char prefix[kPathCapacity];
        // Only .yml files are read; a file with no usable prefix: entry is passed over.
        if (EndsWith(files.names[n], ".yml") && JoinPath(file, folder, files.names[n]) &&
            calls_.readStart(calls_.context, file, yaml, sizeof yaml) &&
            LutrisPrefix(yaml, home, prefix, sizeof prefix) && Examine(prefix)) {
          return true;
        }
      }
    }
    return false;
  }

  bool Bottles(const char* home) {
    static const char* const kBottleFolders[] = {
        ".local/share/bottles/bottles",
        ".var/app/com.usebottles.bottles/data/bottles/bottles",
    };
    for (const char* bottles : kBottleFolders) {
      char folder[kPathCapacity];
      if (!JoinPath(folder, home, bottles)) {
        continue;
      }
      const FolderNames& names = ListSorted(calls_, folder);
      for (std::size_t n = 0; n < names.count; ++n) {
        char prefix[kPathCapacity];
        if (JoinPath(prefix, folder, names.names[n]) && Examine(prefix)) {
          return true;
        }
      }
    }
    return false;
  }

  bool done() const { return done_; }

 private:
  // Adds an existing folder not yet in the list; false when it is not added.
  bool AddLibrary(const char* folder) {
    // Matching the folder with itself is the existence test; matching it with each listed library
    // is the duplicate test.
    if (libraryCount_ == kMostSteamLibraries ||
        !calls_.sameFolder(calls_.context, folder, folder)) {
      return false;
    }
    for (std::size_t i = 0; i < libraryCount_; ++i) {
      if (calls_.sameFolder(calls_.context, libraries_[i], folder)) {
        return false;
      }
    }
    if (!CopyText(libraries_[libraryCount_], kPathCapacity, folder)) {
      return false;
    }
    ++libraryCount_;
    return true;
  }

  static bool TakeLibrary(void* state, const char* path) {
    auto& search = *static_cast<Search*>(state);
    search.AddLibrary(path);
    return search.libraryCount_ < kMostSteamLibraries;
  }

  const PrefixSearchCalls& calls_;
  char* found_;
  std::size_t capacity_;
  std::size_t examined_ = 0;
  bool done_ = false;
  // Static, so it is shared by every Search and refilled from zero by each SteamFolders call.
  static char libraries_[kMostSteamLibraries][kPathCapacity];
  std::size_t libraryCount_ = 0;
};

char Search::libraries_[kMostSteamLibraries][kPathCapacity];

// One token of a VDF text: a quoted string (with \\ and \" and the like
// escaped), "{", "}", or the end.
enum class Token { kString, kOpen, kClose, kEnd };

Token NextToken(const char*& cursor, char* text, std::size_t capacity, bool& fits) {
  for (;;) {
    while (*cursor == ' ' || *cursor == '\t' || *cursor == '\r' || *cursor == '\n') {
      ++cursor;
    }
    if (cursor[0] == '/' && cursor[1] == '/') {
      while (*cursor != '\0' && *cursor != '\n') {
        ++cursor;
      }
      continue;
    }
    break;
  }
  switch (*cursor) {
    case '\0':
      return Token::kEnd;
    case '{':
      ++cursor;
      return Token::kOpen;
    case '}':
      ++cursor;
      return Token::kClose;
    default:
      break;
  }
  // A quoted string, or a bare word up to the next blank.
  const bool quoted = *cursor == '"';
  if (quoted) {
    ++cursor;
  }
  std::size_t used = 0;
  text[0] = '\0';
  fits = true;
  for (; *cursor != '\0'; ++cursor) {
    char c = *cursor;
    if (quoted ? c == '"'
               : (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '{' || c == '}')) {
      break;
    }
    if (c == '\\' && cursor[1] != '\0') {
      c = *++cursor;
      c = c == 'n' ? '\n' : c == 't' ? '\t' : c;
    }
    // An overflow does not stop the scan: the rest of the string is still consumed, so the cursor
    // stays in step, and fits reports the loss.
    fits = AppendBytes(text, capacity, used, &c, 1) && fits;
  }
  if (quoted && *cursor == '"') {
    ++cursor;
  }
  return Token::kString;
}

}  // namespace

void ForEachSteamLibrary(const char* vdf, bool (*take)(void* state, const char* path),
                         void* state) {
  char key[kNameCapacity];
  char value[kPathCapacity];
  bool keyFits = false;
  bool haveKey = false;
  int depth = 0;
  const char* cursor = vdf;
  for (;;) {
    bool fits = false;
    // Strings alternate between key and value. A brace between them resets the pairing and changes
    // the depth.
    const Token token = haveKey ? NextToken(cursor, value, sizeof value, fits)
                                : NextToken(cursor, key, sizeof key, keyFits);
    if (token == Token::kEnd) {
      return;
    }
    if (token != Token::kString) {
      depth += token == Token::kOpen ? 1 : -1;
      haveKey = false;
      continue;
    }
    if (!haveKey) {
      haveKey = true;
      continue;
    }
    haveKey = false;
    // "path" "<folder>" in a numbered entry, or, in the older form, the
    // numbered entry "1" "<folder>" itself.
    const bool library = EqualIgnoringAsciiCase(key, "path") || (depth == 1 && IsNumber(key));
    // Only absolute folder names that fit whole are passed on; take returning false ends the walk.
    if (keyFits && fits && library && value[0] == '/' && !take(state, value)) {
      return;
    }
  }
}

bool LutrisPrefix(const char* yaml, const char* home, char* prefix, std::size_t capacity) {
  if (capacity == 0) {
    return false;
  }
  prefix[0] = '\0';
  constexpr char kKey[] = "prefix:";
  constexpr std::size_t kKeyLength = sizeof kKey - 1;
  // The first line whose trimmed text starts with prefix: decides. A later one is never read, even
  // when this value is unusable.
  for (const char* line = yaml; *line != '\0';) {
    const char* value = line;
    std::size_t length = std::strcspn(line, "\n");
    line += length + (line[length] == '\n' ? 1 : 0);
    TrimBlanks(value, length);
    if (length < kKeyLength || std::memcmp(value, kKey, kKeyLength) != 0) {
      continue;
    }
    value += kKeyLength;
    length -= kKeyLength;
    TrimBlanks(value, length);
    Unquote(value, length);
    TextBuilder path(prefix, capacity);
    // ~ is replaced by home and its slash kept: "~/Games/x" with home "/home/p" gives
    // "/home/p/Games/x". Without a home there is no prefix.
    if (length >= 2 && value[0] == '~' && value[1] == '/') {
      return home != nullptr && home[0] != '\0' &&
             path.Append(home).Append(value + 1, length - 1).Fits();
    }
    return length > 0 && value[0] == '/' && path.Append(value, length).Fits();
  }
  return false;
}

bool FindPrefixWithKey(const PrefixSearchStart& start, const PrefixSearchCalls& calls, char* prefix,
                       std::size_t capacity) {
  if (capacity == 0) {
    return false;
  }
  Search search(calls, prefix, capacity);
  // A given prefix is the only place looked at, whether or not it holds the key.
  if (start.winePrefix != nullptr && start.winePrefix[0] != '\0') {
    search.Examine(start.winePrefix);
    return search.done();
  }
  const char* home = start.home;
  if (home == nullptr || home[0] == '\0') {
    return false;
  }
  char wine[kPathCapacity];
  if (JoinPath(wine, home, ".wine") && search.Examine(wine)) {
    return search.done();
  }
  // Each source ends the chain once it ends the search, so Lutris is tried only after Steam, and
  // Bottles only after both.
  if (!search.SteamFolders(home) && !search.LutrisGames(home)) {
    search.Bottles(home);
  }
  return search.done();
}

}  // namespace zorep
