// The small jobs on narrow texts that every part of zorep needs: building a
// terminated text in a buffer of fixed size, comparing ASCII letters without
// regard to case (a fixed mapping, never the locale's), hexadecimal digits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace zorep {

// Appends `length` bytes of `text` to the terminated text of `used` bytes in
// `buffer` (of `capacity` bytes) and terminates it.  False, with the buffer
// unchanged, when the result and its terminator would not fit.
inline bool AppendBytes(char* buffer, std::size_t capacity, std::size_t& used, const char* text,
                        std::size_t length) {
  if (used >= capacity || length > capacity - used - 1) {
    return false;
  }
  if (length > 0) {  // an empty view may carry no pointer at all
    std::memmove(buffer + used, text, length);
  }
  used += length;
  buffer[used] = '\0';
  return true;
}

inline bool AppendText(char* buffer, std::size_t capacity, std::size_t& used, const char* text) {
  return AppendBytes(buffer, capacity, used, text, std::strlen(text));
}

// A terminated text built in a caller's buffer, part by part.  It starts
// empty; once a part does not fit, the text is left empty and every later
// part is refused too, so a text that does not fit is never used cut short.
class TextBuilder {
 public:
  TextBuilder(char* buffer, std::size_t capacity) : buffer_(buffer), capacity_(capacity) {
    Clear();
  }
  template <std::size_t Capacity>
  explicit TextBuilder(char (&buffer)[Capacity]) : TextBuilder(buffer, Capacity) {}

  TextBuilder(const TextBuilder&) = delete;
  TextBuilder& operator=(const TextBuilder&) = delete;

  TextBuilder& Append(std::string_view text) {
    if (fits_ && !AppendBytes(buffer_, capacity_, used_, text.data(), text.size())) {
      Cut();
    }
    return *this;
  }
  TextBuilder& Append(const char* text, std::size_t length) {
    return Append(std::string_view(text, length));
  }
  TextBuilder& Append(char byte) { return Append(std::string_view(&byte, 1)); }

  // Empty again, and open to new parts.
  void Clear() {
    used_ = 0;
    fits_ = capacity_ > 0;
    if (fits_) {
      buffer_[0] = '\0';
    }
  }
  // Empty, and closed to new parts: for a part that could not be composed.
  void Cut() {
    Clear();
    fits_ = false;
  }

  // True while every part so far fitted.
  [[nodiscard]] bool Fits() const { return fits_; }
  [[nodiscard]] std::size_t Length() const { return used_; }
  [[nodiscard]] std::string_view View() const { return {buffer_, used_}; }

 private:
  char* buffer_;
  std::size_t capacity_;
  std::size_t used_ = 0;
  bool fits_ = false;
};

// True when `text` is given and not empty: an environment variable that is
// set to something, a name that was proposed.
constexpr bool HasText(const char* text) {
  return text != nullptr && text[0] != '\0';
}

// Copies `text` into `buffer`; false, with the buffer empty, when it does not fit.
inline bool CopyText(char* buffer, std::size_t capacity, const char* text) {
  return TextBuilder(buffer, capacity).Append(text).Fits();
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

constexpr bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The value of a hexadecimal digit (IsHexDigit).
constexpr unsigned HexValue(char c) {
  if (c >= '0' && c <= '9') {
    return static_cast<unsigned>(c - '0');
  }
  return static_cast<unsigned>(LowerAscii(c) - 'a' + 10);
}

// The hexadecimal digit of the low four bits of `value`.
constexpr char HexDigit(std::uint64_t value, bool upper = false) {
  return (upper ? "0123456789ABCDEF" : "0123456789abcdef")[value & 0xF];
}

// The low `count` hexadecimal digits of `value`, most significant first,
// into `digits` (no terminator).
constexpr void PutHexDigits(char* digits, std::uint64_t value, int count, bool upper = false) {
  for (int i = count - 1; i >= 0; --i, value >>= 4) {
    digits[i] = HexDigit(value, upper);
  }
}

// Appends the low `count` hexadecimal digits of `value` to `text`.
inline TextBuilder& AppendHexDigits(TextBuilder& text, std::uint64_t value, int count,
                                    bool upper = false) {
  char digits[16];
  const int kept = count < 16 ? count : 16;
  PutHexDigits(digits, value, kept, upper);
  return text.Append(digits, static_cast<std::size_t>(kept));
}

// Blanks (space, tab, and the CR of a CR LF line end) off both ends of the
// `length` bytes at `text`: `text` and `length` become the part kept.
inline void TrimBlanks(const char*& text, std::size_t& length) {
  const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (length > 0 && isBlank(text[0])) {
    ++text;
    --length;
  }
  while (length > 0 && isBlank(text[length - 1])) {
    --length;
  }
}

// Drops one pair of quotes, '...' or "...", around the `length` bytes at `text`.
inline void Unquote(const char*& text, std::size_t& length) {
  if (length >= 2 && (text[0] == '"' || text[0] == '\'') && text[length - 1] == text[0]) {
    ++text;
    length -= 2;
  }
}

}  // namespace zorep
