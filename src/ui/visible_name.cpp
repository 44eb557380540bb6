/*
 * Copies a name into a TextBuilder so that a terminal shows it only as text. Each UTF-8 sequence
 * is decoded and checked; printable characters are copied byte for byte, control characters become
 * escapes, and a byte that starts no valid sequence is escaped alone before the scan resumes at
 * the next byte.
 */
#include "ui/visible_name.h"

#include <cstdint>

namespace zorep::ui {
namespace {

// The length of the valid UTF-8 sequence at `bytes` and its code point; 0
// when the bytes there are no character.
std::size_t Sequence(const unsigned char* bytes, std::uint32_t& code) {
  const unsigned char lead = bytes[0];
  std::size_t length;
  std::uint32_t least;
  if (lead < 0x80) {
    code = lead;
    return 1;
  }
  // 0xC0 and 0xC1 could only start overlong forms, and leads above 0xF4 would exceed U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    least = 0x80;
    code = lead & 0x1FU;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    least = 0x800;
    code = lead & 0x0FU;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    least = 0x10000;
    code = lead & 0x07U;
  } else {
    return 0;
  }
  // The terminating NUL is no continuation byte, so decoding never reads past the end of the name.
  for (std::size_t i = 1; i < length; ++i) {
    if ((bytes[i] & 0xC0U) != 0x80U) {
      return 0;
    }
    code = (code << 6) | (bytes[i] & 0x3FU);
  }
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  // Overlong forms are refused: E0 80 80 decodes to 0, below the least 0x800.
  return code < least || code > 0x10FFFF || surrogate ? 0 : length;
}

void AppendEscape(TextBuilder& text, const char* form, std::uint32_t value) {
  // ESC (0x1B) is written as \x followed by the two hex digits 1B.
  AppendHexDigits(text.Append(form), value, 2);
}

}  // namespace

void AppendVisibleName(TextBuilder& text, const char* name) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(name);
  while (*bytes != 0 && text.Fits()) {
    std::uint32_t code = 0;
    const std::size_t length = Sequence(bytes, code);
    if (length == 0) {
      // Only the lead byte is escaped, so each stray continuation byte after it is escaped in
      // turn.
      AppendEscape(text, "\\x", *bytes);
      ++bytes;
    } else if (code < 0x20 || code == 0x7F) {
      AppendEscape(text, "\\x", code);
      bytes += length;
    } else if (code >= 0x80 && code <= 0x9F) {
      AppendEscape(text, "\\u00", code);
      bytes += length;
    } else {
      text.Append(reinterpret_cast<const char*>(bytes), length);
      bytes += length;
    }
  }
}

}  // namespace zorep::ui
