// Where a game run under Wine on Linux may be installed: the Wine prefixes
// that the usual ways of running Windows games make, in the order in which
// they are searched for the game's registry key.
//
//   1. $WINEPREFIX, when set and not empty, and then nothing else;
//   2. ~/.wine;
//   3. Steam: every Proton prefix <library>/steamapps/compatdata/<app>/pfx of
//      every Steam library, the libraries being the Steam folders
//      ~/.steam/steam, ~/.local/share/Steam and the Flatpak Steam's
//      ~/.var/app/com.valvesoftware.Steam/.local/share/Steam, each followed
//      by the libraries its steamapps/libraryfolders.vdf lists;
//   4. Lutris: every prefix that a game file names (its first "prefix:" line
//      with a value), the game files being ~/.config/lutris/games/*.yml,
//      ~/.local/share/lutris/games/*.yml, then those of the Flatpak Lutris,
//      ~/.var/app/net.lutris.Lutris/config/lutris/games/*.yml and
//      ~/.var/app/net.lutris.Lutris/data/lutris/games/*.yml;
//   5. Heroic: every prefix that a game's settings name ("winePrefix" of the
//      game's object), and then its folder pfx, where Proton makes the
//      prefix; the settings being ~/.config/heroic/GamesConfig/*.json, then
//      the Flatpak Heroic's
//      ~/.var/app/com.heroicgameslauncher.hgl/config/heroic/GamesConfig/*.json;
//   6. Bottles: every bottle, ~/.local/share/bottles/bottles/*, then the
//      Flatpak's ~/.var/app/com.usebottles.bottles/data/bottles/bottles/*.
//
// A folder is listed whole before any of its names is taken; its names are
// then taken in order: numbers (Steam's application ids) first, in numeric
// order, then the others in byte order.  A Steam folder reached twice (a
// link, a library listed by two Steam folders) is searched once.  The search
// is bounded, and each of the sources 3 to 6 has bounds of its own, so that
// none of them can crowd out the others with more prefixes: see the limits
// below.  Over all of them, the whole search spends no more than a budget of
// bytes read and files opened, and stops where that runs out.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/path.h"

namespace zorep {

// Of one folder, at most this many names are taken (the first that the
// system lists, then sorted), each shorter than kFolderNameCapacity bytes as
// file systems allow.  Of each source, Steam, Lutris, Heroic and Bottles,
// at most this many prefixes are examined; at most this many Steam
// libraries are searched.
inline constexpr std::size_t kMostFolderNames = 4096;
inline constexpr std::size_t kFolderNameCapacity = 256;
inline constexpr std::size_t kMostPrefixesOfASource = 4096;
inline constexpr std::size_t kMostSteamLibraries = 16;
// Of a libraryfolders.vdf or a game file of Lutris or Heroic, only the start
// is read.  A library's folder comes before the list of its games, and one
// game takes some 30 bytes: a megabyte holds the libraries of a Steam of
// many thousand games.
inline constexpr std::size_t kMostSmallFileBytes = std::size_t{1024} * 1024;

// What the whole search may spend, every source and every prefix together:
// the bytes it reads, and the files it opens (or tries to: each system.reg,
// libraryfolders.vdf and game file; the folders it lists are not counted).
// 150 prefixes of 5 MB, the size of a Proton prefix that has run a few
// programs, take 750 MB; a gibibyte leaves room for a third more, and
// takes a fraction of a second from the page cache.  Opening a file
// costs little next to reading one: the files are enough for every source
// to give its whole share of prefixes, each with the game file that names
// it, so that a home full of oversized system.reg files is still searched
// to its end.
struct SearchBudget {
  std::uint64_t bytes;
  std::uint64_t files;
};
inline constexpr SearchBudget kSearchBudget = {std::uint64_t{1} << 30, 32768};

// What a call that reads a file found.
enum class FileRead {
  kRead,        // what was asked for is in the buffer
  kNotRead,     // missing, or not a regular file that can be read
  kOverBudget,  // the bytes left ran out before the call could tell: the search stops
};

// What a call found in a prefix's system.reg.
enum class KeyAnswer {
  kNoKey,       // no key, or no system.reg that can be read
  kKey,         // the game's key is there
  kTooLarge,    // larger than any registry Wine writes (kMostRegistryBytes): not read
  kOverBudget,  // the bytes left ran out before the call could tell: the search stops
};

// The system calls of the search; the platform supplies them, tests fake them.
// The calls that read are given the bytes left to the search, read no more
// than that, and take what they read from it.
struct PrefixSearchCalls {
  void* context;
  // Reads at most `capacity` - 1 bytes of the start of the regular file
  // `path` into `buffer` and terminates them.  Never blocks.
  FileRead (*readStart)(void* context, const char* path, char* buffer, std::size_t capacity,
                        std::uint64_t& bytesLeft);
  // Hands each name of the folder `path` but "." and ".." to `take` until it
  // returns false; nothing when `path` is not a readable folder.
  void (*listFolder)(void* context, const char* path, bool (*take)(void* state, const char* name),
                     void* state);
  // True when both paths lead to the same existing folder.
  bool (*sameFolder)(void* context, const char* a, const char* b);
  // Whether the prefix `prefix` holds the game's registry key.
  KeyAnswer (*hasKey)(void* context, const char* prefix, std::uint64_t& bytesLeft);
};

// Where the prefixes come from, in the order in which they are searched.
enum class PrefixSource : std::uint8_t { kWinePrefix, kWine, kSteam, kLutris, kHeroic, kBottles };
inline constexpr std::size_t kPrefixSourceCount = 6;

// Why the search ended.
enum class SearchEnd : std::uint8_t {
  kFound,       // a prefix holds the key
  kNowhere,     // every source was searched, and no prefix holds it
  kOutOfBytes,  // the budget's bytes ran out before the search ended
  kOutOfFiles,  // the budget's files ran out before the search ended
};

// How far a search got, and what it spent.
struct PrefixSearchReport {
  SearchEnd end;
  PrefixSource source;                       // the source it was searching at its end
  std::size_t examined[kPrefixSourceCount];  // prefixes looked at, each source
  std::size_t tooLarge;                      // of them, the ones skipped as kTooLarge
  SearchBudget budget;                       // what it was given
  SearchBudget spent;                        // what it spent of it
};

// $WINEPREFIX and $HOME as the environment gives them (null when unset).
struct PrefixSearchStart {
  const char* winePrefix;
  const char* home;
};

// What the search holds while it runs, two megabytes and more: more than a
// stack should take, so the caller keeps it where it likes.  The search
// keeps nothing anywhere else, so searches with states of their own do not
// meet.
struct PrefixSearchState {
  char file[kMostSmallFileBytes];  // the start of a libraryfolders.vdf or a game file
  char names[kMostFolderNames * kFolderNameCapacity];  // one folder's names, each terminated
  std::uint32_t order[kMostFolderNames];               // where each name starts, sorted
  std::size_t nameCount;
  char libraries[kMostSteamLibraries][kPathCapacity];
  std::size_t libraryCount;
  PrefixSearchReport report;  // of the last search, once it has ended
};

// Copies the first prefix that holds the key into `prefix` (of `capacity`
// bytes); false, with `prefix` empty, when none does, its name does not fit,
// or `budget` runs out first.  `state.report` then says how far it got.
bool FindPrefixWithKey(const PrefixSearchStart& start, const PrefixSearchCalls& calls,
                       const SearchBudget& budget, PrefixSearchState& state, char* prefix,
                       std::size_t capacity);

// Calls `take` with each library folder that the text of a libraryfolders.vdf
// lists ("path" entries, and the bare numbered entries of its older form),
// in the file's order, until `take` returns false.
void ForEachSteamLibrary(const char* vdf, bool (*take)(void* state, const char* path), void* state);

// The prefix that the text of a Lutris game file names on its first
// "prefix:" line with a value (YAML's null, "~" or "null", and an empty
// text are none): the value decoded as a YAML scalar (yaml_scalar.h), plain,
// quoted or folded onto the lines after it as Lutris writes it, a leading
// "~/" taken from `home`.  False, with `prefix` empty, when there is none,
// it cannot be read, it is not a full path, or it does not fit.
bool LutrisPrefix(const char* yaml, const char* home, char* prefix, std::size_t capacity);

// The prefix that the text of a Heroic game's settings names: the first
// string "winePrefix" with a value in the object of the game (an object in
// the file's outer object), JSON's escapes decoded, a leading "~/" taken
// from `home`.  False, with `prefix` empty, as for LutrisPrefix.
bool HeroicPrefix(const char* json, const char* home, char* prefix, std::size_t capacity);

}  // namespace zorep
