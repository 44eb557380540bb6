// The folder where the game is installed, as its installer records it in
// HKEY_LOCAL_MACHINE.
//
// On Windows that is the registry itself.  Elsewhere the game runs under
// Wine, whose registry is the text file system.reg of a Wine prefix: the
// prefixes are searched in the order of wine_prefixes.h, the system.reg of
// each is looked through for the key's header, and the first that holds the
// key answers; only that one is read line by line for the value.  Its value,
// a Windows path, becomes a path of this system through the prefix's
// dosdevices drive links, each of its parts found in its folder whatever the
// case of its letters, as Wine finds it.
#pragma once

#include <cstddef>

namespace zorep {

// The key of HKEY_LOCAL_MACHINE under which the game's installer records its
// folder, and the value that holds it.
inline constexpr char kInstallKey[] = "Software\\Kelvane\\Setup";
inline constexpr char kInstallValue[] = "Kz_arc";

// Copies the installation folder into `folder` (of `capacity` bytes),
// without a separator at its end; false, with `folder` empty, when no
// registry records one or it does not fit.  Not for two threads at once: on
// Linux the search keeps its megabytes in static storage.
bool FindInstallFolder(char* folder, std::size_t capacity);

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
