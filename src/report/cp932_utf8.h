// Code page 932 to UTF-8 for the report's own texts, by a table of zorep's
// own: no system converter is asked.
#pragma once

#include <cstddef>
#include <string_view>

namespace zorep {

// Converts `text` into `out`, `capacity` bytes, and sets `length` to the
// number of bytes put there (no terminator is added).  ASCII bytes are
// copied; a double-byte character becomes its UTF-8 form when it is one of
// the characters of the report's fixed texts (its titles and labels).  False
// when a byte or a pair of bytes is not such a character, or when the result
// does not fit; what `out` then holds is no text.
bool Cp932ToUtf8(std::string_view text, char* out, std::size_t capacity, std::size_t& length);

}  // namespace zorep
