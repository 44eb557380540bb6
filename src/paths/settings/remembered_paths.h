// The settings file that remembers, from one run to the next, the last save
// file read and the last report written: two lines, each ended by CR LF,
// in the folder that was current when zorep started.
//
// A file that begins with the UTF-8 byte-order mark holds the names in
// UTF-8.  Any other file holds them in the system's narrow code page, as
// every file did before names were UTF-8: the store keeps writing that form
// whenever both names have an exact form there, and the mark and UTF-8
// otherwise.  Where names are the file system's bytes (POSIX) the narrow
// form is the names themselves, so the file never changes form there.
#pragma once

#include <cstddef>

#include "platform/platform.h"

namespace zorep {

inline constexpr char kSettingsFileName[] = "zorep.ini";
inline constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

// How names pass to and from the narrow code page: the system's own
// conversions, or a stand-in of a test.  Each converts exactly or fails.
struct NameCoding {
  bool (*toNarrow)(const char* name, char* text, std::size_t capacity);
  bool (*fromNarrow)(const char* text, char* name, std::size_t capacity);
};
inline constexpr NameCoding kSystemCoding = {platform::NameToNarrow, platform::NarrowToName};

// Fills the two empty names from the settings file.  A name whose folder no
// longer exists, whose line has no separator, is longer than a name buffer,
// ends before its CR or has no exact form as a name is left empty.  A
// missing settings file, or one that another process holds open, leaves
// both empty.
void LoadRememberedPaths(const char* settingsPath, char* inputName, char* outputName,
                         const NameCoding& coding = kSystemCoding);

// Replaces the settings file by one holding both names; true when it is in
// place.  When that fails at any step, or a name holds a CR or an LF, the
// old file stays as it was.
bool StoreRememberedPaths(const char* settingsPath, const char* inputName, const char* outputName,
                          const NameCoding& coding = kSystemCoding);

}  // namespace zorep
