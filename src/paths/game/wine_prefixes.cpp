#include "paths/game/wine_prefixes.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "base/path.h"
#include "base/text.h"
#include "base/utf16.h"
#include "paths/game/yaml_scalar.h"

namespace zorep {
namespace {

// "<first>/<second>" (and "/<third>" when given) into `buffer`.
bool JoinPath(char* buffer, const char* first, const char* second, const char* third = nullptr) {
  TextBuilder path(buffer, kPathCapacity);
  AppendPathName(path.Append(first), second, '/');
  if (third != nullptr) {
    AppendPathName(path, third, '/');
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

// Numbers first, in numeric order, then the other names in byte order.
bool ComesBefore(const char* a, const char* b) {
  const bool numberA = IsNumber(a);
  const bool numberB = IsNumber(b);
  if (numberA != numberB) {
    return numberA;
  }
  if (numberA && std::strlen(a) != std::strlen(b)) {
    return std::strlen(a) < std::strlen(b);
  }
  return std::strcmp(a, b) < 0;
}

bool TakeName(void* context, const char* name) {
  auto& state = *static_cast<PrefixSearchState*>(context);
  const std::size_t length = std::strlen(name);
  if (length == 0 || length >= kFolderNameCapacity) {
    return true;  // no such name on the file systems that matter: skipped
  }
  // Each name has a room of kFolderNameCapacity bytes: the names always fit.
  const std::size_t start =
      state.nameCount == 0 ? 0
                           : state.order[state.nameCount - 1] +
                                 std::strlen(state.names + state.order[state.nameCount - 1]) + 1;
  std::memcpy(state.names + start, name, length + 1);
  state.order[state.nameCount] = static_cast<std::uint32_t>(start);
  ++state.nameCount;
  return state.nameCount < kMostFolderNames;
}

bool EndsWith(const char* text, const char* end) {
  const std::size_t length = std::strlen(text);
  const std::size_t endLength = std::strlen(end);
  return length >= endLength && std::memcmp(text + length - endLength, end, endLength) == 0;
}

// `length` bytes at `value` as a full path into `prefix`: a path from the
// root, or one from the home folder ("~/...").
bool FullPath(const char* value, std::size_t length, const char* home, char* prefix,
              std::size_t capacity) {
  TextBuilder path(prefix, capacity);
  if (length >= 2 && value[0] == '~' && value[1] == '/') {
    return HasText(home) && path.Append(home).Append(value + 1, length - 1).Fits();
  }
  return length > 0 && value[0] == '/' && path.Append(value, length).Fits();
}

class Search {
 public:
  Search(const PrefixSearchCalls& calls, const SearchBudget& budget, PrefixSearchState& state,
         char* found, std::size_t capacity)
      : calls_(calls),
        budget_(budget),
        left_(budget),
        state_(state),
        report_(state.report),
        found_(found),
        capacity_(capacity) {
    found_[0] = '\0';
    report_ = {};
    report_.end = SearchEnd::kNowhere;
    report_.source = PrefixSource::kWine;
    report_.budget = budget;
  }

  // The report is whole once the search object goes.
  ~Search() { report_.spent = {budget_.bytes - left_.bytes, budget_.files - left_.files}; }

  // Examines one prefix; true once the search is over: found, or the prefix
  // holds the key but its name does not fit, or the budget ran out.
  bool Examine(const char* prefix) {
    if (full() || !TakeFile()) {
      return over_;
    }
    const KeyAnswer answer = calls_.hasKey(calls_.context, prefix, left_.bytes);
    if (answer == KeyAnswer::kOverBudget) {
      return End(SearchEnd::kOutOfBytes);
    }
    ++examined_;
    ++report_.examined[static_cast<std::size_t>(report_.source)];
    report_.tooLarge += answer == KeyAnswer::kTooLarge ? 1 : 0;
    if (answer != KeyAnswer::kKey) {
      return false;
    }
    done_ = CopyText(found_, capacity_, prefix);
    return End(SearchEnd::kFound);
  }

  // Each source starts with its bound untouched.
  void StartSource(PrefixSource source) {
    examined_ = 0;
    report_.source = source;
  }
  // True once the current source has had its share of prefixes.
  bool full() const { return examined_ == kMostPrefixesOfASource; }

  // Reads the start of a file into the state's buffer; false when it is not
  // read, and then, when the budget ran out, the search is over.
  bool ReadStart(const char* path) {
    if (!TakeFile()) {
      return false;
    }
    const FileRead read =
        calls_.readStart(calls_.context, path, state_.file, sizeof state_.file, left_.bytes);
    if (read == FileRead::kOverBudget) {
      End(SearchEnd::kOutOfBytes);
    }
    return read == FileRead::kRead;
  }

  bool SteamFolders(const char* home) {
    static const char* const kSteamFolders[] = {
        ".steam/steam",
        ".local/share/Steam",
        ".var/app/com.valvesoftware.Steam/.local/share/Steam",
    };
    StartSource(PrefixSource::kSteam);
    state_.libraryCount = 0;
    for (const char* steam : kSteamFolders) {
      char folder[kPathCapacity];
      char vdfPath[kPathCapacity];
      if (!JoinPath(folder, home, steam) || !AddLibrary(folder)) {
        continue;
      }
      if (JoinPath(vdfPath, folder, "steamapps/libraryfolders.vdf") && ReadStart(vdfPath)) {
        ForEachSteamLibrary(state_.file, TakeLibrary, this);
      }
      if (over_) {
        return true;
      }
    }
    for (std::size_t i = 0; i < state_.libraryCount && !full(); ++i) {
      char compatdata[kPathCapacity];
      if (!JoinPath(compatdata, state_.libraries[i], "steamapps/compatdata")) {
        continue;
      }
      ListSorted(compatdata);
      for (std::size_t n = 0; n < state_.nameCount && !full(); ++n) {
        char prefix[kPathCapacity];
        if (JoinPath(prefix, compatdata, Name(n), "pfx") && Examine(prefix)) {
          return true;
        }
      }
    }
    return false;
  }

  // The prefixes that the game files (names ending in `extension`) in
  // `folders` name, as `read` finds them in a file's text; after each, its
  // folder `inside` when that is given.
  template <std::size_t Count>
  bool GameFiles(PrefixSource source, const char* home, const char* const (&folders)[Count],
                 const char* extension,
                 bool (*read)(const char* text, const char* home, char* prefix,
                              std::size_t capacity),
                 const char* inside) {
    StartSource(source);
    for (const char* games : folders) {
      char folder[kPathCapacity];
      if (!JoinPath(folder, home, games)) {
        continue;
      }
      ListSorted(folder);
      for (std::size_t n = 0; n < state_.nameCount && !full(); ++n) {
        char file[kPathCapacity];
        char prefix[kPathCapacity];
        if (!EndsWith(Name(n), extension) || !JoinPath(file, folder, Name(n)) || !ReadStart(file) ||
            !read(state_.file, home, prefix, sizeof prefix)) {
          if (over_) {
            return true;
          }
          continue;
        }
        char within[kPathCapacity];
        if (Examine(prefix) ||
            (inside != nullptr && JoinPath(within, prefix, inside) && Examine(within))) {
          return true;
        }
      }
    }
    return false;
  }

  bool Lutris(const char* home) {
    static const char* const kGameFolders[] = {
        ".config/lutris/games",
        ".local/share/lutris/games",
        ".var/app/net.lutris.Lutris/config/lutris/games",
        ".var/app/net.lutris.Lutris/data/lutris/games",
    };
    return GameFiles(PrefixSource::kLutris, home, kGameFolders, ".yml", LutrisPrefix, nullptr);
  }

  bool Heroic(const char* home) {
    static const char* const kSettingsFolders[] = {
        ".config/heroic/GamesConfig",
        ".var/app/com.heroicgameslauncher.hgl/config/heroic/GamesConfig",
    };
    return GameFiles(PrefixSource::kHeroic, home, kSettingsFolders, ".json", HeroicPrefix, "pfx");
  }

  bool Bottles(const char* home) {
    static const char* const kBottleFolders[] = {
        ".local/share/bottles/bottles",
        ".var/app/com.usebottles.bottles/data/bottles/bottles",
    };
    StartSource(PrefixSource::kBottles);
    for (const char* bottles : kBottleFolders) {
      char folder[kPathCapacity];
      if (!JoinPath(folder, home, bottles)) {
        continue;
      }
      ListSorted(folder);
      for (std::size_t n = 0; n < state_.nameCount && !full(); ++n) {
        char prefix[kPathCapacity];
        if (JoinPath(prefix, folder, Name(n)) && Examine(prefix)) {
          return true;
        }
      }
    }
    return false;
  }

  // Starts the source of the one prefix $WINEPREFIX names, or ~/.wine.
  bool Single(PrefixSource source, const char* prefix) {
    StartSource(source);
    return Examine(prefix);
  }

  bool done() const { return done_; }

 private:
  // Takes a file from the budget before one is opened; false, with the
  // search over, when none is left.
  bool TakeFile() {
    if (left_.files == 0) {
      End(SearchEnd::kOutOfFiles);
      return false;
    }
    --left_.files;
    return true;
  }

  bool End(SearchEnd end) {
    report_.end = end;
    over_ = true;
    return true;
  }

  // Lists the folder whole into the state's names, then sorts them.  One
  // list at a time: the search never lists a folder while it walks another's
  // names.
  void ListSorted(const char* folder) {
    state_.nameCount = 0;
    calls_.listFolder(calls_.context, folder, TakeName, &state_);
    const char* const names = state_.names;
    std::sort(
        state_.order, state_.order + state_.nameCount,
        [names](std::uint32_t a, std::uint32_t b) { return ComesBefore(names + a, names + b); });
  }

  const char* Name(std::size_t n) const { return state_.names + state_.order[n]; }

  // Adds an existing folder not yet in the list; false when it is not added.
  bool AddLibrary(const char* folder) {
    if (state_.libraryCount == kMostSteamLibraries ||
        !calls_.sameFolder(calls_.context, folder, folder)) {
      return false;
    }
    for (std::size_t i = 0; i < state_.libraryCount; ++i) {
      if (calls_.sameFolder(calls_.context, state_.libraries[i], folder)) {
        return false;
      }
    }
    if (!CopyText(state_.libraries[state_.libraryCount], kPathCapacity, folder)) {
      return false;
    }
    ++state_.libraryCount;
    return true;
  }

  static bool TakeLibrary(void* context, const char* path) {
    auto& search = *static_cast<Search*>(context);
    search.AddLibrary(path);
    return search.state_.libraryCount < kMostSteamLibraries;
  }

  const PrefixSearchCalls& calls_;
  const SearchBudget budget_;
  SearchBudget left_;
  PrefixSearchState& state_;
  PrefixSearchReport& report_;
  char* found_;
  std::size_t capacity_;
  std::size_t examined_ = 0;  // of the current source
  bool done_ = false;
  bool over_ = false;
};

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
    fits = AppendBytes(text, capacity, used, &c, 1) && fits;
  }
  if (quoted && *cursor == '"') {
    ++cursor;
  }
  return Token::kString;
}

// The JSON string whose opening quote `cursor` has passed, decoded into
// `decoded` as UTF-8; `cursor` ends after its closing quote.  False, with what
// was decoded so far, when it does not fit, has no end, names a NUL or has an
// escape that JSON does not know.
bool ReadJsonString(const char*& cursor, char* decoded, std::size_t capacity) {
  std::size_t used = 0;
  decoded[0] = '\0';
  bool usable = true;
  for (;;) {
    const char c = *cursor;
    if (c == '\0') {
      return false;
    }
    ++cursor;
    if (c == '"') {
      return usable;
    }
    if (c != '\\') {
      usable = AppendBytes(decoded, capacity, used, &c, 1) && usable;
      continue;
    }
    const char escaped = *cursor;
    if (escaped == '\0') {
      return false;
    }
    ++cursor;
    const char* const kSimple =
        "\"\"\\\\//b\bf\fn\nr\rt\t";  // each escape, then what it stands for
    const char* simple = nullptr;
    for (const char* pair = kSimple; *pair != '\0'; pair += 2) {
      if (*pair == escaped) {
        simple = pair + 1;
      }
    }
    if (simple != nullptr) {
      usable = AppendBytes(decoded, capacity, used, simple, 1) && usable;
      continue;
    }
    // \uXXXX, and a second one after a high surrogate.
    char16_t units[2] = {0, 0};
    std::size_t count = 0;
    bool whole = escaped == 'u';
    for (bool more = whole; more;) {
      unsigned unit = 0;
      for (int i = 0; i < 4; ++i) {
        whole = whole && IsHexDigit(*cursor);
        unit = whole ? unit * 16 + HexValue(*cursor++) : unit;
      }
      units[count++] = static_cast<char16_t>(unit);
      more = whole && count == 1 && unit >= 0xD800 && unit <= 0xDBFF && cursor[0] == '\\' &&
             cursor[1] == 'u';
      cursor += more ? 2 : 0;
    }
    char unit[8];
    std::size_t length = 0;
    usable = whole && units[0] != 0 && Utf16ToUtf8(units, count, unit, sizeof unit, length) &&
             AppendBytes(decoded, capacity, used, unit, length) && usable;
  }
}

}  // namespace

void ForEachSteamLibrary(const char* vdf, bool (*take)(void* state, const char* path),
                         void* state) {
  char key[kFolderNameCapacity];
  char value[kPathCapacity];
  bool keyFits = false;
  bool haveKey = false;
  int depth = 0;
  const char* cursor = vdf;
  for (;;) {
    bool fits = false;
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
  constexpr std::string_view kKey = "prefix:";
  for (const char* line = yaml; *line != '\0';) {
    const std::size_t indent = std::strspn(line, " \t");
    const char* const key = line + indent;
    line += std::strcspn(line, "\n");
    line += *line == '\n' ? 1 : 0;
    // The key, and after its colon a blank or the line's end.
    if (std::string_view(key, std::strcspn(key, "\n")).substr(0, kKey.size()) != kKey ||
        std::string_view(" \t\r\n").find(key[kKey.size()]) == std::string_view::npos) {
      continue;
    }
    char value[kPathCapacity];
    switch (ReadYamlScalar(key + kKey.size(), indent, value, sizeof value)) {
      case YamlScalar::kNull:
        continue;
      case YamlScalar::kText:
        if (value[0] == '\0') {
          continue;
        }
        return FullPath(value, std::strlen(value), home, prefix, capacity);
      case YamlScalar::kUnusable:
        return false;
    }
  }
  return false;
}

bool HeroicPrefix(const char* json, const char* home, char* prefix, std::size_t capacity) {
  if (capacity == 0) {
    return false;
  }
  prefix[0] = '\0';
  // The game's object is at depth 2, in the file's outer object; whether
  // both are objects is kept for the first two depths.
  std::size_t depth = 0;
  bool objects[2] = {false, false};
  char key[16];
  char value[kPathCapacity];
  for (const char* cursor = json;;) {
    cursor += std::strspn(cursor, " \t\r\n");
    switch (*cursor) {
      case '\0':
        return false;
      case '{':
      case '[':
        if (depth < 2) {
          objects[depth] = *cursor == '{';
        }
        ++depth;
        ++cursor;
        continue;
      case '}':
      case ']':
        depth -= depth > 0 ? 1 : 0;
        ++cursor;
        continue;
      case ',':
      case ':':
        ++cursor;
        continue;
      case '"':
        break;
      default:  // a number, true, false or null
        cursor += std::strcspn(cursor, " \t\r\n,:{}[]\"");
        continue;
    }
    // A string: a name when a colon follows, and then its value may be the prefix.
    const bool keyFits = ReadJsonString(++cursor, key, sizeof key);
    cursor += std::strspn(cursor, " \t\r\n");
    if (*cursor != ':' || depth != 2 || !objects[0] || !objects[1] || !keyFits ||
        std::strcmp(key, "winePrefix") != 0) {
      continue;
    }
    ++cursor;
    cursor += std::strspn(cursor, " \t\r\n");
    if (*cursor != '"') {
      continue;  // null, or anything else that names no folder
    }
    const bool valueFits = ReadJsonString(++cursor, value, sizeof value);
    if (value[0] != '\0' || !valueFits) {
      return valueFits && FullPath(value, std::strlen(value), home, prefix, capacity);
    }
  }
}

bool FindPrefixWithKey(const PrefixSearchStart& start, const PrefixSearchCalls& calls,
                       const SearchBudget& budget, PrefixSearchState& state, char* prefix,
                       std::size_t capacity) {
  if (capacity == 0) {
    return false;
  }
  Search search(calls, budget, state, prefix, capacity);
  if (HasText(start.winePrefix)) {
    search.Single(PrefixSource::kWinePrefix, start.winePrefix);
    return search.done();
  }
  const char* home = start.home;
  char wine[kPathCapacity];
  if (!HasText(home) || !JoinPath(wine, home, ".wine")) {
    return false;
  }
  // Each source ends the search once it finds the prefix, or the budget runs out.
  (void)(search.Single(PrefixSource::kWine, wine) || search.SteamFolders(home) ||
         search.Lutris(home) || search.Heroic(home) || search.Bottles(home));
  return search.done();
}

}  // namespace zorep
