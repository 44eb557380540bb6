// UTF-16 code units, as Windows and its formats hold text, into UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/text.h"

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
    std::size_t length;
    if (code < 0x80) {
      bytes[0] = static_cast<char>(code);
      length = 1;
    } else if (code < 0x800) {
      bytes[0] = static_cast<char>(0xC0 | (code >> 6));
      bytes[1] = static_cast<char>(0x80 | (code & 0x3F));
      length = 2;
    } else if (code < 0x10000) {
      bytes[0] = static_cast<char>(0xE0 | (code >> 12));
      bytes[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      bytes[2] = static_cast<char>(0x80 | (code & 0x3F));
      length = 3;
    } else {
      bytes[0] = static_cast<char>(0xF0 | (code >> 18));
      bytes[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      bytes[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      bytes[3] = static_cast<char>(0x80 | (code & 0x3F));
      length = 4;
    }
    if (!AppendBytes(out, capacity, used, bytes, length)) {
      used = 0;
      out[0] = '\0';
      return false;
    }
  }
  return true;
}

}  // namespace zorep
