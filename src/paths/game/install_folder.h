// The folder where the game is installed, as its installer records it in
// HKEY_LOCAL_MACHINE.
//
// On Windows that is the registry itself.  Elsewhere the game runs under
// Wine, whose registry is the text file system.reg of a Wine prefix: the
// prefixes are searched in the order of wine_prefixes.h, within its budget,
// the system.reg of each is looked through for the key's header (one larger
// than kMostRegistryBytes is passed over unread), and the first that holds
// the key answers; only that one is read line by line for the value.  Its
// value, a Windows path, becomes a path of this system through the prefix's
// dosdevices drive links, each of its parts found in its folder whatever the
// case of its letters, as Wine finds it.
#pragma once

#include <cstddef>

#include "paths/game/wine_prefixes.h"

namespace zorep {

// The key of HKEY_LOCAL_MACHINE under which the game's installer records its
// folder, and the value that holds it.
inline constexpr char kInstallKey[] = "Software\\Kelvane\\Setup";
inline constexpr char kInstallValue[] = "Kz_arc";

// Copies the installation folder into `folder` (of `capacity` bytes),
// without a separator at its end; false, with `folder` empty, when no
// registry records one or it does not fit.  On Linux the search spends no
// more than kSearchBudget, and tells the watcher, when there is one, what
// it does.  Not for two threads at once: on Linux the search keeps its
// megabytes in static storage.
bool FindInstallFolder(char* folder, std::size_t capacity);

// FindInstallFolder with a budget of its own.  On Linux `report`, when
// given, says how far the search got; on Windows it is left alone.
bool FindInstallFolder(char* folder, std::size_t capacity, const SearchBudget& budget,
                       PrefixSearchReport* report);

// Who is told what the search for the game's prefix does: each system.reg it
// passes over as too large, and at its end how far it got (with the prefix
// that holds the key, or null).  zorep's verbose mode shows them on standard
// error.
struct PrefixSearchWatcher {
  void (*tooLarge)(const char* systemReg);
  void (*ended)(const PrefixSearchReport& report, const char* prefix);
};

// Whom FindInstallFolder tells from now on; null for nobody (at start).
void WatchPrefixSearch(const PrefixSearchWatcher* watcher);

// C:\Games\X becomes <prefix>/dosdevices/c:/Games/X, without separators at
// its end.  False, with the buffer empty, for a path that does not start
// with a drive letter or does not fit.
bool WindowsPathInPrefix(const char* prefix, const char* windowsPath, char* buffer,
                         std::size_t capacity);

// WindowsPathInPrefix, and then each part after the drive link as Wine
// finds it: the part itself when it exists, else the first entry of its
// folder that equals it ignoring the case of ASCII letters.  From the first
// part found in neither way on, the path stays as the registry has it.
bool LocalPathInPrefix(const char* prefix, const char* windowsPath, char* buffer,
                       std::size_t capacity);

}  // namespace zorep
