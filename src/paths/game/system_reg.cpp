#include "paths/game/system_reg.h"

#include <cstdint>
#include <cstring>

#include "base/path.h"
#include "base/text.h"
#include "base/utf16.h"

namespace zorep {
namespace {

// A line of system.reg longer than this is skipped whole.  A string value on
// such a line is longer than any path buffer even if every character took the
// longest escape (\xhhhh), so nothing zorep could use is lost.
constexpr std::size_t kLineCapacity = std::size_t{64} * 1024;

// The longest key name that the lookup escapes for comparison.
constexpr std::size_t kKeyCapacity = 1024;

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

// The headers of both views of a key, as system.reg writes them.
struct KeyHeaders {
  char view32[2 * kKeyCapacity];  // empty when the key has no 32-bit view
  char native[2 * kKeyCapacity];
};

// False when the key is too long to be looked for.
bool EscapedHeaders(const char* subkey, KeyHeaders& headers) {
  char view32Key[kKeyCapacity];
  if (!ThirtyTwoBitView(subkey, view32Key, sizeof view32Key) ||
      !EscapeKey(view32Key, headers.view32, sizeof headers.view32)) {
    headers.view32[0] = '\0';
  }
  return EscapeKey(subkey, headers.native, sizeof headers.native);
}

// Whether the bytes at `bracket`, of which `room` are at hand, are
// "[<escapedKey>]".
bool OpensSection(const char* bracket, std::size_t room, const char* escapedKey,
                  std::size_t length) {
  return length > 0 && room >= length + 2 && bracket[length + 1] == ']' &&
         EqualIgnoringAsciiCase(bracket + 1, length, escapedKey, length);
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
  KeyHeaders headers = {};
  if (!EscapedHeaders(subkey, headers)) {
    return RegistryAnswer::kNoKey;
  }
  const bool hasView32 = headers.view32[0] != '\0';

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
      section = hasView32 && IsHeaderOf(line, length, headers.view32) ? &view32
                : IsHeaderOf(line, length, headers.native)            ? &native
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

bool MayHoldRegistryKey(ByteSource source, const char* subkey, char* chunk, std::size_t capacity,
                        std::size_t& start) {
  start = 0;
  KeyHeaders headers = {};
  if (!EscapedHeaders(subkey, headers)) {
    return false;
  }
  const std::size_t length32 = std::strlen(headers.view32);
  const std::size_t lengthNative = std::strlen(headers.native);
  // A header needs the byte before its "[" and its own bytes to be seen whole.
  const std::size_t header = (length32 > lengthNative ? length32 : lengthNative) + 2;
  if (capacity < 2 * header + 1) {
    return true;  // too small a chunk to tell: the reader decides
  }

  // chunk[0] is the byte before the bytes read: the start of the file counts
  // as the start of a line.  Each round fills the chunk, looks at every "["
  // whose header lies whole in it, and keeps the bytes from the byte before
  // the first "[" not yet looked at for the next round.
  chunk[0] = '\n';
  std::size_t kept = 1;
  std::size_t left = kMostRegistryBytes;  // chunk[filled - 1] is byte kMostRegistryBytes - left - 1
  for (bool end = false; !end;) {
    // kept < capacity: there is room for a read.
    std::size_t filled = kept;
    do {
      const std::size_t wanted = capacity - filled < left ? capacity - filled : left;
      const std::size_t got = wanted == 0 ? 0 : source.read(source.context, chunk + filled, wanted);
      if (got == 0 || got > wanted) {
        end = true;
        break;
      }
      filled += got;
      left -= got;
    } while (filled < capacity);
    end = end || left == 0;
    const std::size_t seen = end ? filled : filled - header + 1;
    for (const char* bracket = chunk + 1;
         bracket < chunk + seen &&
         (bracket = static_cast<const char*>(std::memchr(
              bracket, '[', static_cast<std::size_t>(chunk + seen - bracket)))) != nullptr;
         ++bracket) {
      const auto room = static_cast<std::size_t>(chunk + filled - bracket);
      if (bracket[-1] == '\n' && (OpensSection(bracket, room, headers.view32, length32) ||
                                  OpensSection(bracket, room, headers.native, lengthNative))) {
        start = kMostRegistryBytes - left - room;
        return true;
      }
    }
    kept = filled - seen + 1;
    std::memmove(chunk, chunk + seen - 1, kept);
  }
  return false;
}

}  // namespace zorep
