// The two small jobs on narrow texts that every part of zorep needs: appending
// to a terminated text in a buffer of fixed size, and comparing ASCII letters
// without regard to case (a fixed mapping, never the locale's).
#pragma once

#include <cstddef>
#include <cstring>

namespace zorep {

// Appends `length` bytes of `text` to the terminated text of `used` bytes in
// `buffer` (of `capacity` bytes) and terminates it.  False, with the buffer
// unchanged, when the result and its terminator would not fit.
inline bool AppendBytes(char* buffer, std::size_t capacity, std::size_t& used, const char* text,
                        std::size_t length) {
  if (used >= capacity || length > capacity - used - 1) {
    return false;
  }
  std::memmove(buffer + used, text, length);
  used += length;
  buffer[used] = '\0';
  return true;
}

inline bool AppendText(char* buffer, std::size_t capacity, std::size_t& used, const char* text) {
  return AppendBytes(buffer, capacity, used, text, std::strlen(text));
}

// "A" to "Z" become "a" to "z"; every other byte stays.
constexpr char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

constexpr bool EqualIgnoringAsciiCase(const char* a, std::size_t aLength, const char* b,
                                      std::size_t bLength) {
  if (aLength != bLength) {
    return false;
  }
  for (std::size_t i = 0; i < aLength; ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) {
      return false;
    }
  }
  return true;
}

inline bool EqualIgnoringAsciiCase(const char* a, const char* b) {
  return EqualIgnoringAsciiCase(a, std::strlen(a), b, std::strlen(b));
}

}  // namespace zorep
