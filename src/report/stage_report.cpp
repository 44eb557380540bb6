#include "report/stage_report.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "report/stage_titles.h"

namespace zorep {
namespace {

// Every line is composed whole in one buffer as long as the longest line.
constexpr std::size_t kLineBufferSize = kReportLineLength;

struct LineBuffer {
  char bytes[kLineBufferSize];

  void Clear() { std::fill(std::begin(bytes), std::end(bytes), ' '); }

  void PutText(std::size_t column, const char* text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
      bytes[column + i] = text[i];
    }
  }

  // Puts `magnitude` in decimal, "-" in front when `negative`, right-aligned
  // so that its last character stands in column `last`.  A number wider than
  // its `width` columns shows only its last `width` characters: the field
  // never grows to the left.
  void PutNumber(std::size_t last, std::size_t width, bool negative, std::uint32_t magnitude) {
    char text[11];  // "-" and the ten digits of 4,294,967,295 at most
    std::size_t start = sizeof text;
    do {
      text[--start] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (negative) {
      text[--start] = '-';
    }
    std::size_t length = sizeof text - start;
    if (length > width) {
      start += length - width;
      length = width;
    }
    PutText(last + 1 - length, text + start, length);
  }

  void PutNumber(std::size_t last, std::size_t width, std::int32_t value) {
    const std::uint32_t bits = static_cast<std::uint32_t>(value);
    PutNumber(last, width, value < 0, value < 0 ? 0U - bits : bits);
  }

  // A count of hundredths: the whole part right-aligned ending in column
  // `last`, then two decimals in columns last + 2 and last + 3 (the point
  // between them is a fixed separator of the line).
  void PutHundredths(std::size_t last, std::size_t width, std::int32_t count) {
    const std::uint32_t bits = static_cast<std::uint32_t>(count);
    const std::uint32_t magnitude = count < 0 ? 0U - bits : bits;
    PutNumber(last, width, count < 0, magnitude / 100);
    bytes[last + 2] = static_cast<char>('0' + magnitude % 100 / 10);
    bytes[last + 3] = static_cast<char>('0' + magnitude % 10);
  }

  void EndLine(std::size_t column) {
    bytes[column] = '\r';
    bytes[column + 1] = '\n';
  }

  bool WriteTo(platform::File file, std::uint32_t length) const {
    return platform::WriteBytes(file, bytes, length) == length;
  }
};

void ComposeHeader(LineBuffer& line, const SaveSummary& summary) {
  const SaveTimestamp& t = summary.timestamp;
  line.Clear();
  line.PutNumber(3, 4, t.year);
  line.PutNumber(6, 2, t.month);
  line.PutNumber(9, 2, t.day);
  line.PutNumber(12, 2, t.hour);
  line.PutNumber(15, 2, t.minute);
  line.PutNumber(18, 2, t.second);
  line.PutText(19, kHeaderLabel, sizeof kHeaderLabel - 1);
  line.PutNumber(42, 7, summary.totalCarriedOverDays);
  line.bytes[4] = '/';
  line.bytes[7] = '/';
  line.bytes[13] = ':';
  line.bytes[16] = ':';
  line.PutText(43, kDaysUnit, sizeof kDaysUnit - 1);
  line.EndLine(45);
  line.EndLine(47);
}

void ComposeColumnLabels(LineBuffer& line) {
  line.Clear();
  line.PutText(0, kColumnLabels, sizeof kColumnLabels - 1);
  line.EndLine(81);
}

void ComposeStage(LineBuffer& line, int number, const StageResult& stage) {
  line.Clear();
  line.PutNumber(1, 2, number);
  line.PutText(3, StageTitles[number - 1], kStageTitleLength);
  line.PutNumber(31, 8, stage.elapsedDays);
  line.PutHundredths(35, 3, stage.occupationRate);
  line.PutNumber(49, 10, stage.penalty);
  line.PutHundredths(55, 5, stage.combatEfficiency);
  line.PutNumber(67, 8, stage.bonus);
  line.PutNumber(80, 12, stage.carriedOverDays);
  // The fixed characters go in last, so no value can displace them.
  line.bytes[56] = '.';
  line.bytes[36] = '.';
  constexpr std::size_t kBlankColumns[] = {68, 59, 50, 39, 32, 23};
  for (const std::size_t column : kBlankColumns) {
    line.bytes[column] = ' ';
  }
  line.EndLine(81);
}

}  // namespace

bool WriteStageReport(platform::File file, const SaveSummary& summary) {
  LineBuffer line{};
  bool complete = true;
  ComposeHeader(line, summary);
  complete &= line.WriteTo(file, kHeaderLineLength);
  ComposeColumnLabels(line);
  complete &= line.WriteTo(file, kReportLineLength);
  for (int n = 1; n <= kStageCount; ++n) {
    ComposeStage(line, n, summary.stages[n - 1]);
    complete &= line.WriteTo(file, kReportLineLength);
  }
  return complete;
}

}  // namespace zorep
