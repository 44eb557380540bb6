// Where a game run under Wine on Linux may be installed: the Wine prefixes
// that the usual ways of running Windows games make, in the order in which
// they are searched for the game's registry key.
//
//   1. $WINEPREFIX, when set and not empty, and then nothing else;
//   2. ~/.wine;
//   3. every Proton prefix <library>/steamapps/compatdata/<app>/pfx of every
//      Steam library, the libraries being the Steam folders
//      ~/.steam/steam, ~/.local/share/Steam and the Flatpak Steam's
//      ~/.var/app/com.valvesoftware.Steam/.local/share/Steam, each followed
//      by the libraries its steamapps/libraryfolders.vdf lists;
//   4. every prefix that a Lutris game file names (its "prefix:" line), the
//      game files being ~/.config/lutris/games/*.yml, then
//      ~/.local/share/lutris/games/*.yml;
//   5. every bottle of Bottles: ~/.local/share/bottles/bottles/*, then the
//      Flatpak's ~/.var/app/com.usebottles.bottles/data/bottles/bottles/*.
//
// Within a folder the names are taken in byte order (numbers, such as
// Steam's application ids, in numeric order).  A folder reached twice (a
// link, a library listed by two Steam folders) is searched once.  The search
// is bounded: see the limits below.
#pragma once

#include <cstddef>

namespace zorep {

// At most this many prefixes are examined, this many names are taken from
// one folder, and this many Steam libraries are searched.
inline constexpr std::size_t kMostPrefixes = 128;
inline constexpr std::size_t kMostFolderNames = 256;
inline constexpr std::size_t kMostSteamLibraries = 16;
// Of a libraryfolders.vdf or a Lutris game file, only the start is read.
// A library's folder comes before the list of its games, and one game takes
// some 30 bytes: a megabyte holds the libraries of a Steam of many thousand
// games.
inline constexpr std::size_t kMostSmallFileBytes = std::size_t{1024} * 1024;

// The system calls of the search; the platform supplies them, tests fake them.
struct PrefixSearchCalls {
  void* context;
  // Reads at most `capacity` - 1 bytes of the start of the regular file
  // `path` into `buffer` and terminates them; false for anything that is not
  // a regular file that can be read.  Never blocks.
  bool (*readStart)(void* context, const char* path, char* buffer, std::size_t capacity);
  // Hands each name of the folder `path` but "." and ".." to `take` until it
  // returns false; nothing when `path` is not a readable folder.
  void (*listFolder)(void* context, const char* path, bool (*take)(void* state, const char* name),
                     void* state);
  // True when both paths lead to the same existing folder.
  bool (*sameFolder)(void* context, const char* a, const char* b);
  // True when the prefix `prefix` holds the game's registry key.
  bool (*hasKey)(void* context, const char* prefix);
};

// $WINEPREFIX and $HOME as the environment gives them (null when unset).
struct PrefixSearchStart {
  const char* winePrefix;
  const char* home;
};

// Copies the first prefix that holds the key into `prefix` (of `capacity`
// bytes); false, with `prefix` empty, when none does.
bool FindPrefixWithKey(const PrefixSearchStart& start, const PrefixSearchCalls& calls, char* prefix,
                       std::size_t capacity);

// Calls `take` with each library folder that the text of a libraryfolders.vdf
// lists ("path" entries, and the bare numbered entries of its older form),
// in the file's order, until `take` returns false.
void ForEachSteamLibrary(const char* vdf, bool (*take)(void* state, const char* path), void* state);

// The prefix that the text of a Lutris game file names on its "prefix:" line,
// unquoted, a leading "~/" taken from `home`.  False, with `prefix` empty,
// when there is none or it does not fit.
bool LutrisPrefix(const char* yaml, const char* home, char* prefix, std::size_t capacity);

}  // namespace zorep
