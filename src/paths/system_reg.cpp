#include "paths/system_reg.h"

#include <cstdint>
#include <cstring>

#include "base/path.h"
#include "base/text.h"

namespace zorep {
namespace {

// A line of system.reg longer than this is skipped whole.  A string value on
// such a line is longer than any path buffer even if every character took the
// longest escape (\xhhhh), so nothing zorep could use is lost.
constexpr std::size_t kLineCapacity = std::size_t{64} * 1024;

// The longest key name that the lookup escapes for comparison.
constexpr std::size_t kKeyCapacity = 1024;

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

unsigned HexValue(char c) {
  if (c >= '0' && c <= '9') {
    return static_cast<unsigned>(c - '0');
  }
  return static_cast<unsigned>(LowerAscii(c) - 'a' + 10);
}

// The character that a letter escape of Wine stands for, or 0 when the letter
// is none of them.
unsigned LetterEscape(char c) {
  switch (c) {
    case 'a':
      return '\a';
    case 'b':
      return '\b';
    case 'e':
      return 0x1B;
    case 'f':
      return '\f';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    case 'v':
      return '\v';
    default:
      return 0;
  }
}

// Decodes one quoted string of system.reg starting after its opening quote,
// in Wine's escapes, into UTF-16 code units.  `cursor` ends after the closing
// quote.  False when the line ends before the closing quote or `units` is
// full.
bool DecodeQuoted(const char*& cursor, char16_t* units, std::size_t capacity, std::size_t& count) {
  count = 0;
  for (;;) {
    char c = *cursor++;
    if (c == '\0') {
      return false;
    }
    if (c == '"') {
      return true;
    }
    unsigned unit = static_cast<unsigned char>(c);
    if (c == '\\') {
      c = *cursor++;
      if (c == '\0') {
        return false;
      }
      if (c == 'x') {
        unit = 0;
        for (int i = 0; i < 4 && IsHexDigit(*cursor); ++i) {
          unit = unit * 16 + HexValue(*cursor++);
        }
      } else if (c >= '0' && c <= '7') {
        unit = static_cast<unsigned>(c - '0');
        for (int i = 0; i < 2 && *cursor >= '0' && *cursor <= '7'; ++i) {
          unit = unit * 8 + static_cast<unsigned>(*cursor++ - '0');
        }
      } else if (LetterEscape(c) != 0) {
        unit = LetterEscape(c);
      } else {
        unit = static_cast<unsigned char>(c);  // \\ and \" and any other
      }
    }
    if (count == capacity) {
      return false;
    }
    units[count++] = static_cast<char16_t>(unit);
  }
}

// UTF-16 to UTF-8, stopping at a NUL unit as the string functions would.
bool Utf16ToUtf8(const char16_t* units, std::size_t count, char* out, std::size_t capacity,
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

// Whether a section header line "[Key\\Name] stamp" names `escapedKey`.
bool IsHeaderOf(const char* line, std::size_t length, const char* escapedKey) {
  if (length == 0 || line[0] != '[') {
    return false;
  }
  std::size_t close = length - 1;
  while (close > 0 && line[close] != ']') {
    --close;
  }
  return close > 0 &&
         EqualIgnoringAsciiCase(line + 1, close - 1, escapedKey, std::strlen(escapedKey));
}

// `key` as system.reg writes it in a header: each backslash doubled.
bool EscapeKey(const char* key, char* escaped, std::size_t capacity) {
  TextBuilder text(escaped, capacity);
  for (const char* c = key; *c != '\0' && text.Fits(); ++c) {
    text.Append(*c == '\\' ? "\\\\" : c, *c == '\\' ? 2 : 1);
  }
  return text.Fits();
}

// "Software\X" as a 32-bit program sees it on a 64-bit system.
bool ThirtyTwoBitView(const char* subkey, char* buffer, std::size_t capacity) {
  constexpr char kSoftware[] = "Software\\";
  constexpr std::size_t kSoftwareLength = sizeof kSoftware - 1;
  TextBuilder view(buffer, capacity);
  return std::strlen(subkey) >= kSoftwareLength &&
         EqualIgnoringAsciiCase(subkey, kSoftwareLength, kSoftware, kSoftwareLength) &&
         view.Append(subkey, kSoftwareLength)
             .Append("Wow6432Node\\")
             .Append(subkey + kSoftwareLength)
             .Fits();
}

// What a value line "name"=... of the section says about value `name`.
enum class ValueLine { kOther, kNotString, kString };

ValueLine ReadValueLine(const char* line, const char* name, char* value, std::size_t capacity) {
  static char16_t units[kLineCapacity];
  const char* cursor = line + 1;
  std::size_t count;
  char valueName[256];
  std::size_t nameLength;
  if (!DecodeQuoted(cursor, units, sizeof valueName / 4, count) ||
      !Utf16ToUtf8(units, count, valueName, sizeof valueName, nameLength) ||
      !EqualIgnoringAsciiCase(valueName, nameLength, name, std::strlen(name)) || *cursor != '=') {
    return ValueLine::kOther;
  }
  ++cursor;
  constexpr char kExpandString[] = "str(2):";
  if (std::strncmp(cursor, kExpandString, sizeof kExpandString - 1) == 0) {
    cursor += sizeof kExpandString - 1;
  }
  std::size_t length;
  if (*cursor != '"' || !DecodeQuoted(++cursor, units, kLineCapacity, count) ||
      !Utf16ToUtf8(units, count, value, capacity, length)) {
    return ValueLine::kNotString;
  }
  return ValueLine::kString;
}

// What one view of the key has shown so far.
struct View {
  bool key = false;
  ValueLine line = ValueLine::kOther;
  char* value;  // where its value's text goes
  std::size_t capacity;

  // The view's answer, with `value` emptied unless it is a string.
  RegistryAnswer Answer() const {
    if (key && line == ValueLine::kString) {
      return RegistryAnswer::kString;
    }
    value[0] = '\0';
    return key ? RegistryAnswer::kNoValue : RegistryAnswer::kNoKey;
  }
};

}  // namespace

RegistryAnswer FindRegistryString(ByteSource source, const char* subkey, const char* name,
                                  char* value, std::size_t capacity) {
  if (capacity == 0) {
    return RegistryAnswer::kNoKey;
  }
  value[0] = '\0';
  char view32Key[kKeyCapacity];
  char escaped32[2 * kKeyCapacity];
  char escapedNative[2 * kKeyCapacity];
  const bool hasView32 = ThirtyTwoBitView(subkey, view32Key, sizeof view32Key) &&
                         EscapeKey(view32Key, escaped32, sizeof escaped32);
  if (!EscapeKey(subkey, escapedNative, sizeof escapedNative)) {
    return RegistryAnswer::kNoKey;
  }

  // The native view's value is kept aside until the end: the 32-bit view
  // wins wherever it stands in the file.
  static char line[kLineCapacity];
  static char nativeValue[kLineCapacity];
  nativeValue[0] = '\0';
  View view32{.value = value, .capacity = capacity};
  View native{.value = nativeValue,
              .capacity = capacity < sizeof nativeValue ? capacity : sizeof nativeValue};
  View* section = nullptr;  // the view whose section the lines are in
  LineReader reader(source, kMostRegistryBytes);
  std::size_t length;
  bool tooLong;
  while (reader.Next(line, kLineCapacity, length, tooLong)) {
    if (tooLong || length == 0) {
      continue;
    }
    if (line[0] == '[') {
      if (section == &view32) {
        break;  // its section is over: nothing can change the answer
      }
      section = hasView32 && IsHeaderOf(line, length, escaped32) ? &view32
                : IsHeaderOf(line, length, escapedNative)        ? &native
                                                                 : nullptr;
      if (section != nullptr) {
        section->key = true;
        if (name == nullptr) {
          break;  // only whether the key exists was asked
        }
      }
    } else if (section != nullptr && line[0] == '"' && section->line == ValueLine::kOther) {
      section->line = ReadValueLine(line, name, section->value, section->capacity);
    }
  }

  if (view32.key) {
    return view32.Answer();
  }
  const RegistryAnswer answer = native.Answer();
  if (answer == RegistryAnswer::kString) {
    std::memcpy(value, nativeValue, std::strlen(nativeValue) + 1);
  } else {
    value[0] = '\0';
  }
  return answer;
}

}  // namespace zorep
