#include "report/stage_report.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "base/text.h"
#include "report/number_text.h"
#include "report/stage_titles.h"

namespace zorep {
namespace {

// The report's lines, drawn as they stand in the file.  In a layout each
// letter marks the columns of one field and every other byte, the line end
// included, is a fixed byte of the line.  Above each layout stands an example
// of its line; a double-byte character takes two columns there as it takes
// two bytes in the file.
//
// Numbers stand right-aligned in their fields, with blanks to their left.  A
// number wider than its field shows only its last characters, so no value
// ever reaches a fixed byte.

// The header line, followed by an empty line.  YYYY/MM/DD hh:mm:ss is the
// time of the save, L the label, T the total carried-over days and U its unit.
//
//   2001/11/28 23:59:58 合計繰り越し日数   1234日
constexpr std::string_view kHeaderLayout = "YYYY/MM/DD hh:mm:ss LLLLLLLLLLLLLLLLTTTTTTTUU\r\n\r\n";

// A stage line: N the stage number, T its title, then the six values of the
// stage: E elapsed days, R.r occupation rate, P penalty, C.c combat
// efficiency, B bonus and D carried-over days.  The column-label line,
// kColumnLabels and CR LF, has each label over the columns of its values:
//
//   ＳＴＡＧＥ              経過日数 占領率 ペナルティ 戦闘効率 ボーナス 繰り越し日数
//    1 国境の砦                  123  87.65       4321   123.45      678        90123
constexpr std::string_view kStageLayout =
    "NN TTTTTTTTTTTTTTTTTTTT EEEEEEEE RRR.rr PPPPPPPPPP CCCCC.cc BBBBBBBB DDDDDDDDDDDD\r\n";

// The report's own texts, as the layouts place them.
constexpr std::string_view kHeaderLabelBytes(kHeaderLabel, sizeof kHeaderLabel - 1);
constexpr std::string_view kUnitText(kDaysUnit, sizeof kDaysUnit - 1);
constexpr std::string_view kColumnLabelText(kColumnLabels, sizeof kColumnLabels - 1);

static_assert(kHeaderLayout.size() == kHeaderLineLength);
static_assert(kStageLayout.size() == kReportLineLength);
static_assert(kColumnLabelText.size() + 2 == kReportLineLength);

// The columns of one field of a layout.
struct Field {
  std::size_t first;
  std::size_t width;

  [[nodiscard]] constexpr std::size_t Last() const { return first + width - 1; }
};

constexpr bool IsFieldLetter(char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

// Not usable in a constant expression: a layout whose field letter is
// missing or split in two therefore stops the compilation in FieldOf.
inline void FieldLetterMissingOrSplit() {}

// The field of `letter`: the one run of that letter in `layout`.
consteval Field FieldOf(std::string_view layout, char letter) {
  const std::size_t first = layout.find(letter);
  const std::size_t last = layout.rfind(letter);
  if (first == std::string_view::npos ||
      layout.substr(first, last - first + 1).find_first_not_of(letter) != std::string_view::npos) {
    FieldLetterMissingOrSplit();
  }
  return {first, last - first + 1};
}

// The bytes a line of `layout` starts from: its fixed bytes, and blanks in
// its fields.
template <std::size_t Length>
consteval std::array<char, Length> FixedBytesOf(std::string_view layout) {
  std::array<char, Length> bytes{};
  for (std::size_t column = 0; column < bytes.size(); ++column) {
    bytes[column] = IsFieldLetter(layout[column]) ? ' ' : layout[column];
  }
  return bytes;
}

constexpr Field kYear = FieldOf(kHeaderLayout, 'Y');
constexpr Field kMonth = FieldOf(kHeaderLayout, 'M');
constexpr Field kDay = FieldOf(kHeaderLayout, 'D');
constexpr Field kHour = FieldOf(kHeaderLayout, 'h');
constexpr Field kMinute = FieldOf(kHeaderLayout, 'm');
constexpr Field kSecond = FieldOf(kHeaderLayout, 's');
constexpr Field kLabel = FieldOf(kHeaderLayout, 'L');
constexpr Field kTotal = FieldOf(kHeaderLayout, 'T');
constexpr Field kUnit = FieldOf(kHeaderLayout, 'U');
constexpr auto kHeaderFixedBytes = FixedBytesOf<kHeaderLineLength>(kHeaderLayout);

// kHeaderLabel is the label as it stands in the header: the blank in front
// of it, its text, and the blanks over which the total stands.
static_assert(kHeaderLayout[kLabel.first - 1] == ' ' && kTotal.first == kLabel.Last() + 1);
static_assert(kHeaderLabelBytes.size() == 1 + kLabel.width + kTotal.width &&
              kHeaderLabelBytes.front() == ' ' &&
              kHeaderLabelBytes.find_last_not_of(' ') == kLabel.width);
constexpr std::string_view kLabelText = kHeaderLabelBytes.substr(1, kLabel.width);
static_assert(kUnitText.size() == kUnit.width);

constexpr Field kStageNumber = FieldOf(kStageLayout, 'N');
constexpr Field kTitle = FieldOf(kStageLayout, 'T');
constexpr Field kElapsedDays = FieldOf(kStageLayout, 'E');
constexpr Field kOccupationRate = FieldOf(kStageLayout, 'R');
constexpr Field kOccupationRateDecimals = FieldOf(kStageLayout, 'r');
constexpr Field kPenalty = FieldOf(kStageLayout, 'P');
constexpr Field kCombatEfficiency = FieldOf(kStageLayout, 'C');
constexpr Field kCombatEfficiencyDecimals = FieldOf(kStageLayout, 'c');
constexpr Field kBonus = FieldOf(kStageLayout, 'B');
constexpr Field kCarriedOverDays = FieldOf(kStageLayout, 'D');
constexpr auto kStageFixedBytes = FixedBytesOf<kReportLineLength>(kStageLayout);

static_assert(kTitle.width == kStageTitleLength);

// A count of hundredths shows its whole part, a fixed ".", then two decimals.
constexpr bool IsHundredths(Field whole, Field decimals) {
  return kStageLayout[whole.Last() + 1] == '.' && decimals.first == whole.Last() + 2 &&
         decimals.width == 2;
}
static_assert(IsHundredths(kOccupationRate, kOccupationRateDecimals));
static_assert(IsHundredths(kCombatEfficiency, kCombatEfficiencyDecimals));

// From the first value on, the column labels have blanks exactly where a
// stage line has them: each label covers the columns of its values.
constexpr bool LabelsStandOverTheirValues() {
  for (std::size_t column = kElapsedDays.first - 1; column < kColumnLabelText.size(); ++column) {
    if ((kColumnLabelText[column] == ' ') != (kStageLayout[column] == ' ')) {
      return false;
    }
  }
  return true;
}
static_assert(LabelsStandOverTheirValues());

// The column-label line, whole.
consteval std::array<char, kReportLineLength> ColumnLabelLine() {
  std::array<char, kReportLineLength> bytes{};
  for (std::size_t column = 0; column < kColumnLabelText.size(); ++column) {
    bytes[column] = kColumnLabelText[column];
  }
  bytes[kReportLineLength - 2] = '\r';
  bytes[kReportLineLength - 1] = '\n';
  return bytes;
}
constexpr auto kColumnLabelLine = ColumnLabelLine();

// Every line is composed whole in the buffer of a ReportLine, as long as the
// longest line.
struct LineBuffer {
  char (&bytes)[kReportLineLength];

  template <std::size_t Length>
  void Start(const std::array<char, Length>& fixedBytes) {
    static_assert(Length <= sizeof bytes);
    for (std::size_t column = 0; column < Length; ++column) {
      bytes[column] = fixedBytes[column];
    }
  }

  // Puts `text`, as long as its field, into the field's columns.
  void PutText(Field field, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      bytes[field.first + i] = text[i];
    }
  }

  // Puts `text` right-aligned in `field`.  A text wider than the field
  // shows only its last characters: the field never grows to the left.
  void PutRightAligned(Field field, std::string_view text) {
    if (text.size() > field.width) {
      text.remove_prefix(text.size() - field.width);
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
      bytes[field.Last() + 1 - text.size() + i] = text[i];
    }
  }

  void PutNumber(Field field, std::int32_t value) {
    PutRightAligned(field, IntegerText(value).View());
  }

  // A count of hundredths: the whole part, the fixed "." and the two
  // decimals stand together, so the decimal text takes all their columns.
  void PutHundredths(Field whole, Field decimals, std::int32_t count) {
    PutRightAligned({whole.first, decimals.Last() + 1 - whole.first}, HundredthsText(count).View());
  }
};

void ComposeHeader(LineBuffer& line, const SaveSummary& summary) {
  const SaveTimestamp& time = summary.timestamp;
  line.Start(kHeaderFixedBytes);
  line.PutNumber(kYear, time.year);
  line.PutNumber(kMonth, time.month);
  line.PutNumber(kDay, time.day);
  line.PutNumber(kHour, time.hour);
  line.PutNumber(kMinute, time.minute);
  line.PutNumber(kSecond, time.second);
  line.PutText(kLabel, kLabelText);
  line.PutNumber(kTotal, summary.totalCarriedOverDays);
  line.PutText(kUnit, kUnitText);
}

void ComposeStage(LineBuffer& line, int number, const StageResult& stage) {
  line.Start(kStageFixedBytes);
  line.PutNumber(kStageNumber, number);
  line.PutText(kTitle, std::string_view(StageTitles[number - 1], kTitle.width));
  line.PutNumber(kElapsedDays, stage.elapsedDays);
  line.PutHundredths(kOccupationRate, kOccupationRateDecimals, stage.occupationRate);
  line.PutNumber(kPenalty, stage.penalty);
  line.PutHundredths(kCombatEfficiency, kCombatEfficiencyDecimals, stage.combatEfficiency);
  line.PutNumber(kBonus, stage.bonus);
  line.PutNumber(kCarriedOverDays, stage.carriedOverDays);
}

}  // namespace

void ComposeReportLine(const SaveSummary& summary, int index, ReportLine& line) {
  LineBuffer buffer{line.bytes};
  if (index == 0) {
    ComposeHeader(buffer, summary);
    line.length = kHeaderLineLength;
  } else if (index == 1) {
    buffer.Start(kColumnLabelLine);
    line.length = kReportLineLength;
  } else if (index >= 2 && index < kReportLineCount) {
    ComposeStage(buffer, index - 1, summary.stages[index - 2]);
    line.length = kReportLineLength;
  } else {
    line.length = 0;
  }
}

bool WriteStageReport(platform::File& file, const SaveSummary& summary) {
  // Each line is handed to the file whole, in one write: 64 writes.  Every
  // line is tried, whatever became of the one before.
  ReportLine line{};
  bool complete = true;
  for (int index = 0; index < kReportLineCount; ++index) {
    ComposeReportLine(summary, index, line);
    complete &= platform::WriteBytes(file, line.bytes, line.length) == line.length;
  }
  return complete;
}

}  // namespace zorep
