// UTF-16 code units, as Windows and its formats hold text, into UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/text.h"
#include "base/utf8.h"

namespace zorep {

// The `count` units at `units` as UTF-8 into `out` (of `capacity` bytes,
// at least 1), terminated, stopping at a NUL unit as the string functions
// would; a lone surrogate becomes "?".  `used` is the length written.
// False, with `out` empty and `used` 0, when the text does not fit.
inline bool Utf16ToUtf8(const char16_t* units, std::size_t count, char* out, std::size_t capacity,
                        std::size_t& used) {
  used = 0;
  out[0] = '\0';
  for (std::size_t i = 0; i < count && units[i] != 0; ++i) {
    std::uint32_t code = units[i];
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = '?';  // a lone surrogate names no character
    }
    char bytes[4];
    const std::size_t length = EncodeUtf8(code, bytes);
    if (!AppendBytes(out, capacity, used, bytes, length)) {
      used = 0;
      out[0] = '\0';
      return false;
    }
  }
  return true;
}

}  // namespace zorep
