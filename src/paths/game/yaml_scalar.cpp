#include "paths/game/yaml_scalar.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>

#include "base/text.h"
#include "base/utf8.h"

namespace zorep {
namespace {

constexpr bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// One line of the text, without its line end (an LF, or a CR LF); `next` is
// where the line after it starts, null for the last line.
struct Line {
  const char* start;
  const char* end;
  const char* next;
};

Line LineAt(const char* at) {
  const char* end = at + std::strcspn(at, "\n");
  const char* next = *end == '\n' ? end + 1 : nullptr;
  if (end > at && end[-1] == '\r') {
    --end;
  }
  return {at, end, next};
}

const char* SkipBlanks(const char* at, const char* end) {
  while (at < end && IsBlank(*at)) {
    ++at;
  }
  return at;
}

std::size_t IndentOf(const Line& line) {
  return static_cast<std::size_t>(SkipBlanks(line.start, line.end) - line.start);
}

// The decoded text.  Blanks of a quoted line are held back until something
// follows them on the line: the blanks before a line break are dropped when
// the line is folded, and must not take room meanwhile.
class Decoded {
 public:
  Decoded(char* text, std::size_t capacity) : text_(text), capacity_(capacity) { text_[0] = '\0'; }

  void Add(const char* bytes, std::size_t length) {
    KeepBlanks();
    fits_ = fits_ && AppendBytes(text_, capacity_, used_, bytes, length);
  }

  // A blank of the line at `at`, right after the one before it, if any.
  void AddBlank(const char* at) {
    if (blanks_ == 0) {
      firstBlank_ = at;
    }
    ++blanks_;
  }

  // The blanks held back, as they are: something follows them.
  void KeepBlanks() {
    const std::size_t blanks = blanks_;
    blanks_ = 0;
    if (blanks > 0) {
      Add(firstBlank_, blanks);
    }
  }

  // A character of an escape; false for one that no name can hold.
  bool AddCharacter(std::uint32_t code) {
    if (code == 0 || code > 0x10FFFF) {
      return false;
    }
    if (code >= 0xDC80 && code <= 0xDCFF) {
      const char byte = static_cast<char>(code - 0xDC00);
      Add(&byte, 1);
      return true;
    }
    if (code >= 0xD800 && code <= 0xDFFF) {
      return false;
    }
    char bytes[4];
    Add(bytes, EncodeUtf8(code, bytes));
    return true;
  }

  // The end of a line inside the value, followed by `emptyLines` empty ones:
  // the blanks before it go, and it becomes a space, or a line break for each
  // empty line.
  void Fold(std::size_t emptyLines) {
    blanks_ = 0;
    if (emptyLines == 0) {
      Add(" ", 1);
    }
    Breaks(emptyLines);
  }

  // `count` line breaks, as they are.
  void Breaks(std::size_t count) {
    for (; count > 0; --count) {
      Add("\n", 1);
    }
  }

  YamlScalar Text() {
    KeepBlanks();
    return fits_ ? YamlScalar::kText : YamlScalar::kUnusable;
  }
  const char* text() const { return text_; }

 private:
  char* text_;
  std::size_t capacity_;
  std::size_t used_ = 0;
  const char* firstBlank_ = nullptr;
  std::size_t blanks_ = 0;
  bool fits_ = true;
};

// The next line that holds more than blanks, after `line`; `emptyLines` counts
// those passed over.  False at the end of the text.
bool NextLineWithText(Line& line, std::size_t& emptyLines) {
  emptyLines = 0;
  while (line.next != nullptr) {
    line = LineAt(line.next);
    if (SkipBlanks(line.start, line.end) != line.end) {
      return true;
    }
    ++emptyLines;
  }
  return false;
}

// The escape after the backslash at `at` (the line goes on after it), into
// `decoded`; `at` ends after it.  False for an escape that YAML does not know
// and for a character that no name can hold.
// An escape of one letter after the backslash, and the character it stands for.
struct SingleEscape {
  char letter;
  std::uint32_t code;
};

bool Escape(const char*& at, const char* end, Decoded& decoded) {
  static constexpr SingleEscape kSingle[] = {
      {'0', 0},    {'a', 0x07},  {'b', 0x08}, {'t', 0x09}, {'\t', 0x09},  {'n', 0x0A},
      {'v', 0x0B}, {'f', 0x0C},  {'r', 0x0D}, {'e', 0x1B}, {' ', 0x20},   {'"', 0x22},
      {'/', 0x2F}, {'\\', 0x5C}, {'N', 0x85}, {'_', 0xA0}, {'L', 0x2028}, {'P', 0x2029}};
  const char letter = at[1];
  at += 2;
  const auto* const single =
      std::find_if(std::begin(kSingle), std::end(kSingle),
                   [letter](const SingleEscape& one) { return one.letter == letter; });
  if (single != std::end(kSingle)) {
    return decoded.AddCharacter(single->code);
  }
  const int digits = letter == 'x' ? 2 : letter == 'u' ? 4 : letter == 'U' ? 8 : 0;
  if (digits == 0) {
    return false;
  }
  std::uint32_t code = 0;
  for (int i = 0; i < digits; ++i, ++at) {
    if (at == end || !IsHexDigit(*at)) {
      return false;
    }
    code = code * 16 + HexValue(*at);
  }
  return decoded.AddCharacter(code);
}

// A quoted scalar whose opening quote is at `at` on `line`.
YamlScalar Quoted(Line line, const char* at, std::size_t keyIndent, Decoded& decoded) {
  const char quote = *at++;
  for (;;) {
    bool escapedBreak = false;
    while (at < line.end) {
      const char c = *at;
      if (c == quote && quote == '\'' && at + 1 < line.end && at[1] == '\'') {
        decoded.Add("'", 1);
        at += 2;
        continue;
      }
      if (c == quote) {
        return decoded.Text();
      }
      if (c == '\\' && quote == '"') {
        if (at + 1 == line.end) {
          escapedBreak = true;
          break;
        }
        if (!Escape(at, line.end, decoded)) {
          return YamlScalar::kUnusable;
        }
        continue;
      }
      if (IsBlank(c)) {
        decoded.AddBlank(at);
      } else {
        decoded.Add(&c, 1);
      }
      ++at;
    }
    // The value goes on over the next lines, which must be indented deeper
    // than the key; without its closing quote it is none.
    std::size_t emptyLines = 0;
    if (!NextLineWithText(line, emptyLines) || IndentOf(line) <= keyIndent) {
      return YamlScalar::kUnusable;
    }
    if (escapedBreak) {
      decoded.KeepBlanks();
      decoded.Breaks(emptyLines);
    } else {
      decoded.Fold(emptyLines);
    }
    at = SkipBlanks(line.start, line.end);
  }
}

// Where the text of a plain scalar's line that starts at `at` ends: before a
// comment (a "#" at its start or after a blank), which `comment` tells, and
// the blanks before it.
const char* PlainEnd(const char* at, const char* end, bool& comment) {
  comment = false;
  for (const char* c = at; c < end; ++c) {
    if (*c == '#' && (c == at || IsBlank(c[-1]))) {
      end = c;
      comment = true;
      break;
    }
  }
  while (end > at && IsBlank(end[-1])) {
    --end;
  }
  return end;
}

// A plain scalar that starts at `at` on `line` (nothing at all when `at` is
// the line's end).
YamlScalar Plain(Line line, const char* at, std::size_t keyIndent, Decoded& decoded) {
  if (at < line.end && std::string_view("|>[{&*!%@`").find(*at) != std::string_view::npos) {
    return YamlScalar::kUnusable;  // a block scalar, a flow collection, an anchor, an alias, a tag
  }
  bool any = false;
  for (std::size_t emptyLines = 0;;) {
    bool comment = false;
    const char* const end = PlainEnd(at, line.end, comment);
    if (end > at) {
      if (any) {
        decoded.Fold(emptyLines);
      }
      decoded.Add(at, static_cast<std::size_t>(end - at));
      any = true;
    }
    // A comment after the text, a line indented no deeper than the key, or
    // a comment line ends it.
    if ((any && comment) || !NextLineWithText(line, emptyLines) || IndentOf(line) <= keyIndent) {
      break;
    }
    at = SkipBlanks(line.start, line.end);
    if (*at == '#' && any) {
      break;
    }
  }
  if (!any) {
    return YamlScalar::kNull;
  }
  const std::string_view text = decoded.text();
  if (text == "~" || text == "null" || text == "Null" || text == "NULL") {
    return YamlScalar::kNull;
  }
  return decoded.Text();
}

}  // namespace

YamlScalar ReadYamlScalar(const char* value, std::size_t keyIndent, char* text,
                          std::size_t capacity) {
  if (capacity == 0) {
    return YamlScalar::kUnusable;
  }
  Decoded decoded(text, capacity);
  const Line line = LineAt(value);
  const char* const at = SkipBlanks(line.start, line.end);
  const YamlScalar answer = at < line.end && (*at == '\'' || *at == '"')
                                ? Quoted(line, at, keyIndent, decoded)
                                : Plain(line, at, keyIndent, decoded);
  if (answer != YamlScalar::kText) {
    text[0] = '\0';
  }
  return answer;
}

}  // namespace zorep
