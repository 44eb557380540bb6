// The checks on a written stage report, shared by fuzz_save_report and
// fuzz_report: first the fixed layout (length, separators, labels, titles,
// line ends), then the whole text against a report composed here
// independently, with snprintf, from the same summary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "fuzz_support.h"
#include "platform/platform.h"
#include "report/stage_report.h"
#include "report/stage_titles.h"
#include "save/save_summary.h"

namespace zorep::fuzz {

inline constexpr std::size_t kHeaderLength = 49;
inline constexpr std::size_t kLineLength = 83;
inline constexpr std::size_t kReportBytes = kHeaderLength + 63 * kLineLength;  // 5,278
static_assert(kReportBytes == 5278);

// The header's fixed label in columns 19 to 35: kHeaderLabel without the
// blanks over which the total stands.
inline constexpr std::size_t kLabelLength = 17;

// The layout alone: what must hold whatever the values.
inline void CheckLayout(const char* report, std::size_t size) {
  ZOREP_FUZZ_CHECK(size == kReportBytes);
  const char* header = report;
  ZOREP_FUZZ_CHECK(header[4] == '/');
  ZOREP_FUZZ_CHECK(header[7] == '/');
  ZOREP_FUZZ_CHECK(header[10] == ' ');
  ZOREP_FUZZ_CHECK(header[13] == ':');
  ZOREP_FUZZ_CHECK(header[16] == ':');
  ZOREP_FUZZ_CHECK(std::memcmp(header + 19, kHeaderLabel, kLabelLength) == 0);
  ZOREP_FUZZ_CHECK(std::memcmp(header + 43, kDaysUnit, 2) == 0);
  ZOREP_FUZZ_CHECK(std::memcmp(header + 45, "\r\n\r\n", 4) == 0);
  const char* labels = report + kHeaderLength;
  ZOREP_FUZZ_CHECK(std::memcmp(labels, kColumnLabels, 81) == 0);
  ZOREP_FUZZ_CHECK(std::memcmp(labels + 81, "\r\n", 2) == 0);
  for (int n = 1; n <= kStageCount; ++n) {
    const char* line = report + kHeaderLength + static_cast<std::size_t>(n) * kLineLength;
    for (const std::size_t blank : {2, 23, 32, 39, 50, 59, 68}) {
      ZOREP_FUZZ_CHECK(line[blank] == ' ');
    }
    ZOREP_FUZZ_CHECK(line[36] == '.');
    ZOREP_FUZZ_CHECK(line[56] == '.');
    ZOREP_FUZZ_CHECK(line[81] == '\r' && line[82] == '\n');
    ZOREP_FUZZ_CHECK(std::memcmp(line + 3, StageTitles[n - 1], 20) == 0);
  }
  // Line ends stand nowhere else: 65 CR and 65 LF in all.
  std::size_t crs = 0;
  std::size_t lfs = 0;
  for (std::size_t i = 0; i < size; ++i) {
    crs += report[i] == '\r' ? 1 : 0;
    lfs += report[i] == '\n' ? 1 : 0;
  }
  ZOREP_FUZZ_CHECK(crs == 65 && lfs == 65);
}

// The decimal text of `value`, "-" in front when negative, cut to its last
// `width` characters and right-aligned in `width` columns ending at `last`.
inline void PutField(char* line, std::size_t last, std::size_t width, bool negative,
                     unsigned long long magnitude) {
  char text[32];
  const int length = std::snprintf(text, sizeof text, "%s%llu", negative ? "-" : "", magnitude);
  ZOREP_FUZZ_CHECK(length > 0 && static_cast<std::size_t>(length) < sizeof text);
  const std::size_t shown =
      static_cast<std::size_t>(length) < width ? static_cast<std::size_t>(length) : width;
  std::memcpy(line + last + 1 - shown, text + length - shown, shown);
}

inline unsigned long long Magnitude(std::int32_t value) {
  const long long wide = value;
  return static_cast<unsigned long long>(wide < 0 ? -wide : wide);
}

inline void PutInteger(char* line, std::size_t last, std::size_t width, std::int32_t value) {
  PutField(line, last, width, value < 0, Magnitude(value));
}

// The whole part ends at `last`; the two decimals follow the point.
inline void PutRate(char* line, std::size_t last, std::size_t width, std::int32_t count) {
  const unsigned long long magnitude = Magnitude(count);
  PutField(line, last, width, count < 0, magnitude / 100);
  line[last + 1] = '.';
  line[last + 2] = static_cast<char>('0' + magnitude % 100 / 10);
  line[last + 3] = static_cast<char>('0' + magnitude % 10);
}

// The report that `summary` must give, composed column by column.
inline void ComposeExpected(const SaveSummary& summary, char* out) {
  std::memset(out, ' ', kReportBytes);
  char* header = out;
  const SaveTimestamp& t = summary.timestamp;
  PutInteger(header, 3, 4, t.year);
  header[4] = '/';
  PutInteger(header, 6, 2, t.month);
  header[7] = '/';
  PutInteger(header, 9, 2, t.day);
  PutInteger(header, 12, 2, t.hour);
  header[13] = ':';
  PutInteger(header, 15, 2, t.minute);
  header[16] = ':';
  PutInteger(header, 18, 2, t.second);
  std::memcpy(header + 19, kHeaderLabel, kLabelLength);
  PutInteger(header, 42, 7, summary.totalCarriedOverDays);
  std::memcpy(header + 43, kDaysUnit, 2);
  std::memcpy(header + 45, "\r\n\r\n", 4);
  char* labels = out + kHeaderLength;
  std::memcpy(labels, kColumnLabels, 81);
  std::memcpy(labels + 81, "\r\n", 2);
  for (int n = 1; n <= kStageCount; ++n) {
    char* line = out + kHeaderLength + static_cast<std::size_t>(n) * kLineLength;
    const StageResult& s = summary.stages[n - 1];
    PutInteger(line, 1, 2, n);
    std::memcpy(line + 3, StageTitles[n - 1], 20);
    PutInteger(line, 31, 8, s.elapsedDays);
    PutRate(line, 35, 3, s.occupationRate);
    PutInteger(line, 49, 10, s.penalty);
    PutRate(line, 55, 5, s.combatEfficiency);
    PutInteger(line, 67, 8, s.bonus);
    PutInteger(line, 80, 12, s.carriedOverDays);
    line[81] = '\r';
    line[82] = '\n';
  }
}

// Writes the report of `summary` to `path` with WriteStageReport, reads it
// back and checks it.
inline void WriteAndCheckReport(const std::string& path, const SaveSummary& summary) {
  platform::File file = platform::CreateForWriting(path.c_str());
  ZOREP_FUZZ_CHECK(platform::IsOpen(file));
  const bool complete = WriteStageReport(file, summary);
  platform::CloseFile(file);
  ZOREP_FUZZ_CHECK(complete);

  static char report[kReportBytes + 1];
  const std::size_t size = ReadWholeFile(path, report, kReportBytes);
  CheckLayout(report, size);

  static char expected[kReportBytes];
  ComposeExpected(summary, expected);
  for (std::size_t i = 0; i < kReportBytes; ++i) {
    if (report[i] != expected[i]) {
      const std::size_t line = i < kHeaderLength ? 0 : 1 + (i - kHeaderLength) / kLineLength;
      const std::size_t start = line == 0 ? 0 : kHeaderLength + (line - 1) * kLineLength;
      const std::size_t length = line == 0 ? kHeaderLength : kLineLength;
      std::fprintf(stderr,
                   "report line %zu, column %zu differs\n  written:  %.*s\n  expected: %.*s\n",
                   line, i - start, static_cast<int>(length), report + start,
                   static_cast<int>(length), expected + start);
      Fail(__FILE__, __LINE__, "report == expected");
    }
  }
}

}  // namespace zorep::fuzz
