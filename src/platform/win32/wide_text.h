// Texts at the Windows boundary: the system's calls take UTF-16, zorep holds
// names and every text it shows in UTF-8.  Every conversion is
// exact: a text that has no exact UTF-16 form, or a UTF-16 text that has no
// exact UTF-8 form, is refused, never replaced by a look-alike.
#pragma once

#include <cstddef>

#include "platform/platform.h"

namespace zorep::platform {

// Room for any name of the run's buffers in UTF-16 (a UTF-8 byte never gives
// more than one UTF-16 unit), or a temporary name beside one, with the
// long-path prefix "\\?\UNC\" before it.
inline constexpr std::size_t kWidePathCapacity = kReplacementNameCapacity + 8;

// Below this many UTF-16 units a path needs no long-path form: the shortest
// limit of the system's calls (a folder must leave room for an 8.3 name).
inline constexpr std::size_t kShortPathLimit = 248;

// UTF-8 `text` into `wide`, terminated; false when it is no valid UTF-8 or
// does not fit in `capacity` units.
bool Utf8ToWide(const char* text, wchar_t* wide, std::size_t capacity);
// UTF-16 `wide` into `text`, terminated; false when it holds an unpaired
// surrogate or does not fit in `capacity` bytes.
bool WideToUtf8(const wchar_t* wide, char* text, std::size_t capacity);
// `path` as the file calls take it: UTF-16, and from kShortPathLimit units
// on the full path in the "\\?\" form, which has no length limit.
bool ToSystemPath(const char* path, wchar_t* wide, std::size_t capacity);

}  // namespace zorep::platform
