// The stage report: a fixed-column text in code page 932.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "save/save_summary.h"

namespace zorep {

inline constexpr std::uint32_t kHeaderLineLength = 49;  // 45 bytes of text, CR LF, CR LF
inline constexpr std::uint32_t kReportLineLength = 83;  // 81 bytes of text, CR LF
inline constexpr std::uint32_t kReportLength =
    kHeaderLineLength + (1 + kStageCount) * kReportLineLength;  // 5,278

// " 合計繰り越し日数" and seven blanks, over which the total stands.
inline constexpr char kHeaderLabel[] =
    " \x8D\x87\x8C\x76\x8C\x4A\x82\xE8\x89\x7A\x82\xB5\x93\xFA\x90\x94       ";
// "日"
inline constexpr char kDaysUnit[] = "\x93\xFA";
// "ＳＴＡＧＥ              経過日数 占領率 ペナルティ 戦闘効率 ボーナス 繰り越し日数"
inline constexpr char kColumnLabels[] =
    "\x82\x72\x82\x73\x82\x60\x82\x66\x82\x64              \x8C\x6F\x89\xDF\x93\xFA\x90\x94 "
    "\x90\xE8\x97\xCC\x97\xA6 \x83\x79\x83\x69\x83\x8B\x83\x65\x83\x42 "
    "\x90\xED\x93\xAC\x8C\xF8\x97\xA6 \x83\x7B\x81\x5B\x83\x69\x83\x58 "
    "\x8C\x4A\x82\xE8\x89\x7A\x82\xB5\x93\xFA\x90\x94";
static_assert(sizeof kHeaderLabel - 1 == 24 && sizeof kColumnLabels - 1 == 81);

// The report's lines in order: the header (the empty line after it
// included), the column labels, then one line for each stage.
inline constexpr int kReportLineCount = 2 + kStageCount;

// One line of the report as it stands in the file, line end included.
struct ReportLine {
  char bytes[kReportLineLength];
  std::uint32_t length;  // kHeaderLineLength for the header, else kReportLineLength
};

// Composes line `index` (0 to kReportLineCount - 1) of the report of
// `summary` into `line`; any other index gives an empty line.
void ComposeReportLine(const SaveSummary& summary, int index, ReportLine& line);

// Writes the whole report, 64 lines in 64 writes, to a file open for writing.
// Every line is written even after a failed one; the result says whether all
// of them reached the file whole.  The file is neither created nor closed.
bool WriteStageReport(platform::File& file, const SaveSummary& summary);

}  // namespace zorep
