// The checks on the report's forms for other programs, for any summary:
// the UTF-8 text is the report composed in report_checks.h, decoded by the
// system's iconv, with LF line ends; the CSV is a table of 63 records of ten
// fields by the rules of RFC 4180, whose fields are the values as composed
// here with snprintf; the JSON is one well-formed value holding 62 stage
// objects of eight members.
#pragma once

#include <iconv.h>

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/platform.h"
#include "report/stage_formats.h"
#include "report/stage_titles.h"
#include "report_checks.h"
#include "save/save_summary.h"

namespace zorep::fuzz {

// ---------------------------------------------------------------------------
// JSON.

// Checks a text against the JSON grammar (RFC 8259), strings in well-formed
// UTF-8 by their lead and continuation bytes, nesting at most kMaxDepth
// deep; and counts the objects that are elements of an array.
class JsonChecker {
 public:
  JsonChecker(const char* text, std::size_t size) : next_(text), end_(text + size) {}

  // True when the whole text is one value, with blanks around it alone.
  bool Check() {
    Blanks();
    if (!Value(0, false)) {
      return false;
    }
    Blanks();
    return next_ == end_;
  }

  int topMembers = -1;         // the members of the outermost value, when an object
  int elementObjects = 0;      // objects that are elements of an array
  int elementMembers = -1;     // the members each of them has, when all have as many
  bool membersDiffer = false;  // when they have not

 private:
  static constexpr int kMaxDepth = 8;

  bool Take(char c) {
    if (next_ != end_ && *next_ == c) {
      ++next_;
      return true;
    }
    return false;
  }

  void Blanks() {
    while (next_ != end_ && (*next_ == ' ' || *next_ == '\t' || *next_ == '\n' || *next_ == '\r')) {
      ++next_;
    }
  }

  bool Digits() {
    const char* start = next_;
    while (next_ != end_ && *next_ >= '0' && *next_ <= '9') {
      ++next_;
    }
    return next_ != start;
  }

  bool Word(const char* word) {
    const std::size_t length = std::strlen(word);
    if (static_cast<std::size_t>(end_ - next_) < length || std::memcmp(next_, word, length) != 0) {
      return false;
    }
    next_ += length;
    return true;
  }

  bool Number() {
    Take('-');
    if (!Take('0') && !(next_ != end_ && *next_ >= '1' && *next_ <= '9' && Digits())) {
      return false;
    }
    if (Take('.') && !Digits()) {
      return false;
    }
    if (Take('e') || Take('E')) {
      if (!Take('+')) {
        Take('-');
      }
      return Digits();
    }
    return true;
  }

  bool Hex() {
    if (next_ == end_ || *next_ == '\0' ||
        std::strchr("0123456789abcdefABCDEF", *next_) == nullptr) {
      return false;
    }
    ++next_;
    return true;
  }

  bool String() {
    if (!Take('"')) {
      return false;
    }
    for (;;) {
      if (next_ == end_) {
        return false;
      }
      const auto byte = static_cast<unsigned char>(*next_++);
      if (byte == '"') {
        return true;
      }
      if (byte < 0x20) {
        return false;
      }
      if (byte == '\\') {
        if (next_ == end_) {
          return false;
        }
        const char escaped = *next_++;
        if (escaped == 'u') {
          if (!(Hex() && Hex() && Hex() && Hex())) {
            return false;
          }
        } else if (std::strchr("\"\\/bfnrt", escaped) == nullptr || escaped == '\0') {
          return false;
        }
      } else if (byte >= 0x80) {
        const int continuations = byte >= 0xC2 && byte <= 0xDF   ? 1
                                  : byte >= 0xE0 && byte <= 0xEF ? 2
                                  : byte >= 0xF0 && byte <= 0xF4 ? 3
                                                                 : -1;
        for (int i = 0; i < continuations; ++i) {
          if (next_ == end_ || (static_cast<unsigned char>(*next_++) & 0xC0) != 0x80) {
            return false;
          }
        }
        if (continuations < 0) {
          return false;
        }
      }
    }
  }

  bool Object(int depth, bool element) {
    ++next_;
    int members = 0;
    Blanks();
    if (!Take('}')) {
      for (;;) {
        Blanks();
        if (!String()) {
          return false;
        }
        Blanks();
        if (!Take(':')) {
          return false;
        }
        Blanks();
        if (!Value(depth + 1, false)) {
          return false;
        }
        ++members;
        Blanks();
        if (Take('}')) {
          break;
        }
        if (!Take(',')) {
          return false;
        }
      }
    }
    if (depth == 0) {
      topMembers = members;
    }
    if (element) {
      ++elementObjects;
      membersDiffer = membersDiffer || (elementMembers >= 0 && elementMembers != members);
      elementMembers = members;
    }
    return true;
  }

  bool Array(int depth) {
    ++next_;
    Blanks();
    if (Take(']')) {
      return true;
    }
    for (;;) {
      Blanks();
      if (!Value(depth + 1, true)) {
        return false;
      }
      Blanks();
      if (Take(']')) {
        return true;
      }
      if (!Take(',')) {
        return false;
      }
    }
  }

  bool Value(int depth, bool element) {
    if (next_ == end_ || depth > kMaxDepth) {
      return false;
    }
    switch (*next_) {
      case '{':
        return Object(depth, element);
      case '[':
        return Array(depth);
      case '"':
        return String();
      case 't':
        return Word("true");
      case 'f':
        return Word("false");
      case 'n':
        return Word("null");
      default:
        return Number();
    }
  }

  const char* next_;
  const char* end_;
};

inline bool IsJson(const std::string& text) {
  return JsonChecker(text.data(), text.size()).Check();
}

// The checker itself, once: it takes JSON and refuses what is not.
inline void CheckTheJsonChecker() {
  const char* const good[] = {
      ("{\"a\": [1, -0.5, 0, 10e+3, 2E-1, {\"b\": \"x\\\"\\u00e9\\\\/\xC3\xA9\xE5\x9B\xBD\"}], "
       "\"c\": true, \"d\": null, \"e\": false}\n"),
      " [ ] ",
      "{}",
  };
  const char* const bad[] = {
      "",
      "{\"a\": 01}",
      "{\"a\": [1,]}",
      "{\"a\": \"x}",
      "[1}",
      "{\"a\" 1}",
      "{\"a\": -}",
      "{\"a\": 1.}",
      "{} {}",
      "{\"a\": \"\x01\"}",
      "{\"a\": .5}",
      "{\"a\": \"\xC3\"}",
      "{\"a\": \"\\x\"}",
      "{a: 1}",
      "[[[[[[[[[[1]]]]]]]]]]",
  };
  for (const char* text : good) {
    ZOREP_FUZZ_CHECK(IsJson(text));
  }
  for (const char* text : bad) {
    ZOREP_FUZZ_CHECK(!IsJson(text));
  }
}

// ---------------------------------------------------------------------------
// CSV.

using CsvRecord = std::vector<std::string>;

// Splits a table by the rules of RFC 4180: fields separated by commas,
// records each ended by CR LF, a field in quotes holding any bytes with
// each quote doubled.  False when the text breaks a rule: a quote in a field
// not in quotes, anything but a comma or CR LF after a closing quote, a CR
// or LF alone, or a last record without its CR LF.
inline bool SplitCsv(const char* text, std::size_t size, std::vector<CsvRecord>& records) {
  std::size_t i = 0;
  while (i < size) {
    CsvRecord fields;
    for (;;) {
      std::string field;
      if (i < size && text[i] == '"') {
        for (++i;; ++i) {
          if (i == size) {
            return false;
          }
          if (text[i] == '"') {
            if (i + 1 < size && text[i + 1] == '"') {
              field += text[i++];
              continue;
            }
            ++i;
            break;
          }
          field += text[i];
        }
      } else {
        for (; i < size && text[i] != ',' && text[i] != '\r' && text[i] != '\n'; ++i) {
          if (text[i] == '"') {
            return false;
          }
          field += text[i];
        }
      }
      fields.push_back(field);
      if (i < size && text[i] == ',') {
        ++i;
        continue;
      }
      if (i + 1 < size && text[i] == '\r' && text[i + 1] == '\n') {
        i += 2;
        break;
      }
      return false;
    }
    records.push_back(fields);
  }
  return true;
}

// ---------------------------------------------------------------------------
// The values as composed here.

// Code page 932 as the system's iconv decodes it; false when it cannot.
inline bool DecodeCp932(const char* text, std::size_t size, std::string& decoded) {
  static const iconv_t converter = iconv_open("UTF-8", "CP932");
  ZOREP_FUZZ_CHECK(converter !=
                   reinterpret_cast<iconv_t>(-1));  // NOLINT(performance-no-int-to-ptr)
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  decoded.assign(2 * size + 8, '\0');
  char* inNext = const_cast<char*>(text);  // iconv only reads it
  std::size_t inLeft = size;
  char* outNext = decoded.data();
  std::size_t outLeft = decoded.size();
  const bool whole =
      iconv(converter, &inNext, &inLeft, &outNext, &outLeft) != static_cast<size_t>(-1);
  decoded.resize(decoded.size() - outLeft);
  return whole && inLeft == 0;
}

inline std::string Printed(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline std::string Printed(const char* format, ...) {
  char text[64];
  va_list arguments;
  va_start(arguments, format);
  const int length = std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  ZOREP_FUZZ_CHECK(length > 0 && static_cast<std::size_t>(length) < sizeof text);
  return text;
}

inline std::string Integer(std::int32_t value) {
  return Printed("%d", static_cast<int>(value));
}

inline std::string Rate(std::int32_t count) {
  const unsigned long long magnitude = Magnitude(count);
  return Printed("%s%llu.%02llu", count < 0 ? "-" : "", magnitude / 100, magnitude % 100);
}

// A part of the time of the save with at least `digits` digits.
inline std::string TimePart(std::int32_t value, int digits) {
  return Printed("%s%0*llu", value < 0 ? "-" : "", digits, Magnitude(value));
}

inline std::string SavedAt(const SaveTimestamp& t) {
  return TimePart(t.year, 4) + "-" + TimePart(t.month, 2) + "-" + TimePart(t.day, 2) + " " +
         TimePart(t.hour, 2) + ":" + TimePart(t.minute, 2) + ":" + TimePart(t.second, 2);
}

// The stage titles without their blanks, in UTF-8.
inline const std::string& TitleOf(int number) {
  static const std::vector<std::string> titles = [] {
    std::vector<std::string> all;
    for (int n = 1; n <= kStageCount; ++n) {
      std::size_t length = kStageTitleLength;
      while (length > 0 && StageTitles[n - 1][length - 1] == ' ') {
        --length;
      }
      std::string title;
      ZOREP_FUZZ_CHECK(DecodeCp932(StageTitles[n - 1], length, title));
      all.push_back(title);
    }
    return all;
  }();
  return titles[static_cast<std::size_t>(number - 1)];
}

// ---------------------------------------------------------------------------
// The three files.

inline constexpr std::size_t kFormatCapacity = 65536;

// Writes a form of `summary` to `path` with `writer` and reads it back.
inline std::string WriteForm(bool (*writer)(platform::File&, const SaveSummary&),
                             const std::string& path, const SaveSummary& summary) {
  platform::File file = platform::CreateForWriting(path.c_str());
  ZOREP_FUZZ_CHECK(platform::IsOpen(file));
  const bool complete = writer(file, summary);
  platform::CloseFile(file);
  ZOREP_FUZZ_CHECK(complete);
  static char bytes[kFormatCapacity];
  const std::size_t size = ReadWholeFile(path, bytes, kFormatCapacity);
  ZOREP_FUZZ_CHECK(size <= kFormatCapacity);
  return std::string(bytes, size);
}

inline void CheckText(const std::string& text, const SaveSummary& summary) {
  static char report[kReportBytes];
  ComposeExpected(summary, report);
  static std::string lfOnly;
  ZOREP_FUZZ_CHECK(DecodeCp932(report, kReportBytes, lfOnly));
  lfOnly.erase(std::remove(lfOnly.begin(), lfOnly.end(), '\r'), lfOnly.end());
  if (text != lfOnly) {
    std::fprintf(stderr, "text:\n%s\nexpected:\n%s\n", text.c_str(), lfOnly.c_str());
    Fail(__FILE__, __LINE__, "text == the report in UTF-8 with LF line ends");
  }
}

inline void CheckCsv(const std::string& csv, const SaveSummary& summary) {
  ZOREP_FUZZ_CHECK(csv.compare(0, 3, "\xEF\xBB\xBF") == 0);
  std::vector<CsvRecord> records;
  ZOREP_FUZZ_CHECK(SplitCsv(csv.data() + 3, csv.size() - 3, records));
  ZOREP_FUZZ_CHECK(records.size() == 63);
  for (const CsvRecord& record : records) {
    ZOREP_FUZZ_CHECK(record.size() == 10);
  }
  ZOREP_FUZZ_CHECK((records[0] == CsvRecord{"saved_at", "total_carried_over_days", "stage", "title",
                                            "elapsed_days", "occupation_rate", "penalty",
                                            "combat_efficiency", "bonus", "carried_over_days"}));
  const std::string savedAt = SavedAt(summary.timestamp);
  const std::string total = Integer(summary.totalCarriedOverDays);
  for (int n = 1; n <= kStageCount; ++n) {
    const StageResult& s = summary.stages[n - 1];
    const CsvRecord expected = {savedAt,
                                total,
                                Integer(n),
                                TitleOf(n),
                                Integer(s.elapsedDays),
                                Rate(s.occupationRate),
                                Integer(s.penalty),
                                Rate(s.combatEfficiency),
                                Integer(s.bonus),
                                Integer(s.carriedOverDays)};
    for (std::size_t f = 0; f < expected.size(); ++f) {
      if (records[static_cast<std::size_t>(n)][f] != expected[f]) {
        std::fprintf(stderr, "stage %d field %zu: written \"%s\", expected \"%s\"\n", n, f,
                     records[static_cast<std::size_t>(n)][f].c_str(), expected[f].c_str());
        Fail(__FILE__, __LINE__, "CSV field == expected");
      }
    }
  }
}

inline void CheckJson(const std::string& json) {
  JsonChecker checker(json.data(), json.size());
  if (!checker.Check()) {
    std::fprintf(stderr, "%s\n", json.c_str());
    Fail(__FILE__, __LINE__, "JSON is well-formed");
  }
  ZOREP_FUZZ_CHECK(checker.topMembers == 3);
  ZOREP_FUZZ_CHECK(checker.elementObjects == kStageCount);
  ZOREP_FUZZ_CHECK(checker.elementMembers == 8 && !checker.membersDiffer);
  ZOREP_FUZZ_CHECK(json.back() == '\n');
}

// Writes the three forms of `summary` into the temporary folder and checks them.
inline void WriteAndCheckFormats(const SaveSummary& summary) {
  static const bool checkerChecked = (CheckTheJsonChecker(), true);
  (void)checkerChecked;
  static const std::string textPath = TempFolder::Get().Child("report-utf8.txt");
  static const std::string csvPath = TempFolder::Get().Child("report.csv");
  static const std::string jsonPath = TempFolder::Get().Child("report.json");
  CheckText(WriteForm(WriteStageText, textPath, summary), summary);
  CheckCsv(WriteForm(WriteStageCsv, csvPath, summary), summary);
  CheckJson(WriteForm(WriteStageJson, jsonPath, summary));
}

}  // namespace zorep::fuzz
