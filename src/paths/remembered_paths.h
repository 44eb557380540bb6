// The settings file that remembers, from one run to the next, the last save
// file read and the last report written: two lines, each ended by CR LF,
// in the folder that was current when zorep started.
#pragma once

namespace zorep {

inline constexpr char kSettingsFileName[] = "zorep.ini";

// True when the system reports attributes for `path`: files and folders alike.
bool PathExists(const char* path);

// Fills the two empty names from the settings file.  A name whose folder no
// longer exists, whose line has no separator, is longer than a name buffer
// or ends before its CR is left empty.  A missing settings file, or one that
// another process holds open, leaves both empty.
void LoadRememberedPaths(const char* settingsPath, char* inputName, char* outputName);

// Replaces the settings file by one holding both names.  When that fails
// at any step, or a name holds a CR or an LF, the old file stays as it was.
void StoreRememberedPaths(const char* settingsPath, const char* inputName, const char* outputName);

}  // namespace zorep
