#include "report/stage_formats.h"

#include <cstddef>
#include <cstdint>

#include "report/cp932_utf8.h"
#include "report/stage_report.h"
#include "report/stage_titles.h"

namespace zorep {
namespace {

// A report line in UTF-8: a double-byte character of two bytes takes three,
// and a line of 83 bytes holds at most 41 of them besides one single byte.
constexpr std::size_t kTextLineCapacity = kReportLineLength / 2 * 3 + 2;
// A title in UTF-8, the same way.
constexpr std::size_t kTitleCapacity = kStageTitleLength / 2 * 3;
// A CSV row or a JSON line with every value at its widest and the title
// escaped at its longest (every byte a control character, six bytes each)
// takes some 330 bytes.
constexpr std::size_t kLineCapacity = 512;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kCsvColumns =
    "saved_at,total_carried_over_days,stage,title,elapsed_days,occupation_rate,penalty,"
    "combat_efficiency,bonus,carried_over_days\r\n";

bool WriteWhole(platform::File file, std::string_view text) {
  const auto length = static_cast<std::uint32_t>(text.size());
  return platform::WriteBytes(file, text.data(), length) == length;
}

// A composed line reaches the file only when it was composed whole.
bool WriteLine(platform::File file, const TextBuilder& line) {
  return line.Fits() && WriteWhole(file, line.View());
}

// Drops each CR that a LF follows; returns the new length.
std::size_t DropCarriageReturns(char* text, std::size_t length) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (!(text[i] == '\r' && i + 1 < length && text[i + 1] == '\n')) {
      text[kept++] = text[i];
    }
  }
  return kept;
}

// The title of stage `number` in UTF-8, without its blanks; false when it
// does not convert.
bool TitleOf(int number, char (&buffer)[kTitleCapacity], std::string_view& title) {
  std::string_view bytes(StageTitles[number - 1], kStageTitleLength);
  while (!bytes.empty() && bytes.back() == ' ') {
    bytes.remove_suffix(1);
  }
  std::size_t length = 0;
  if (!Cp932ToUtf8(bytes, buffer, sizeof buffer, length)) {
    return false;
  }
  title = std::string_view(buffer, length);
  return true;
}

// The time of the save as "YYYY-MM-DD hh:mm:ss", with `between` for the
// blank between the date and the time of day ('T' in ISO 8601).
void AppendSavedAt(TextBuilder& line, const SaveTimestamp& time, char between = ' ') {
  line.Append(IntegerText(time.year, 4).View());
  line.Append('-');
  line.Append(IntegerText(time.month, 2).View());
  line.Append('-');
  line.Append(IntegerText(time.day, 2).View());
  line.Append(between);
  line.Append(IntegerText(time.hour, 2).View());
  line.Append(':');
  line.Append(IntegerText(time.minute, 2).View());
  line.Append(':');
  line.Append(IntegerText(time.second, 2).View());
}

void AppendCsvRow(TextBuilder& line, const SaveSummary& summary, int number) {
  const StageResult& stage = summary.stages[number - 1];
  char titleBuffer[kTitleCapacity];
  std::string_view title;
  if (!TitleOf(number, titleBuffer, title)) {
    line.Cut();
  }
  AppendSavedAt(line, summary.timestamp);
  line.Append(',');
  line.Append(IntegerText(summary.totalCarriedOverDays).View());
  line.Append(',');
  line.Append(IntegerText(number).View());
  line.Append(',');
  AppendCsvField(line, title);
  line.Append(',');
  line.Append(IntegerText(stage.elapsedDays).View());
  line.Append(',');
  line.Append(HundredthsText(stage.occupationRate).View());
  line.Append(',');
  line.Append(IntegerText(stage.penalty).View());
  line.Append(',');
  line.Append(HundredthsText(stage.combatEfficiency).View());
  line.Append(',');
  line.Append(IntegerText(stage.bonus).View());
  line.Append(',');
  line.Append(IntegerText(stage.carriedOverDays).View());
  line.Append("\r\n");
}

// `"name": value` with the separator before it, for the members of a JSON
// object after the first.
void AppendJsonMember(TextBuilder& line, std::string_view name, std::int32_t value) {
  line.Append(", \"");
  line.Append(name);
  line.Append("\": ");
  line.Append(IntegerText(value).View());
}

void AppendJsonStage(TextBuilder& line, const SaveSummary& summary, int number) {
  const StageResult& stage = summary.stages[number - 1];
  char titleBuffer[kTitleCapacity];
  std::string_view title;
  if (!TitleOf(number, titleBuffer, title)) {
    line.Cut();
  }
  line.Append("    {\"stage\": ");
  line.Append(IntegerText(number).View());
  line.Append(", \"title\": ");
  AppendJsonString(line, title);
  AppendJsonMember(line, "elapsed_days", stage.elapsedDays);
  line.Append(", \"occupation_rate\": ");
  line.Append(HundredthsText(stage.occupationRate).View());
  AppendJsonMember(line, "penalty", stage.penalty);
  line.Append(", \"combat_efficiency\": ");
  line.Append(HundredthsText(stage.combatEfficiency).View());
  AppendJsonMember(line, "bonus", stage.bonus);
  AppendJsonMember(line, "carried_over_days", stage.carriedOverDays);
  line.Append(number < kStageCount ? "},\n" : "}\n");
}

}  // namespace

void AppendCsvField(TextBuilder& text, std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    text.Append(field);
    return;
  }
  text.Append('"');
  for (const char c : field) {
    text.Append(c);
    if (c == '"') {
      text.Append(c);
    }
  }
  text.Append('"');
}

void AppendJsonString(TextBuilder& text, std::string_view value) {
  text.Append('"');
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      text.Append('\\');
      text.Append(c);
    } else if (byte < 0x20) {
      AppendHexDigits(text.Append("\\u00"), byte, 2);
    } else {
      text.Append(c);
    }
  }
  text.Append('"');
}

bool WriteStageText(platform::File file, const SaveSummary& summary) {
  ReportLine line{};
  char text[kTextLineCapacity];
  bool complete = true;
  for (int index = 0; index < kReportLineCount; ++index) {
    ComposeReportLine(summary, index, line);
    std::size_t length = 0;
    if (!Cp932ToUtf8(std::string_view(line.bytes, line.length), text, sizeof text, length)) {
      complete = false;
      continue;
    }
    length = DropCarriageReturns(text, length);
    complete &= WriteWhole(file, std::string_view(text, length));
  }
  return complete;
}

bool WriteStageCsv(platform::File file, const SaveSummary& summary) {
  char buffer[kLineCapacity];
  TextBuilder line(buffer);
  line.Append(kByteOrderMark);
  line.Append(kCsvColumns);
  bool complete = WriteLine(file, line);
  for (int number = 1; number <= kStageCount; ++number) {
    line.Clear();
    AppendCsvRow(line, summary, number);
    complete &= WriteLine(file, line);
  }
  return complete;
}

bool WriteStageJson(platform::File file, const SaveSummary& summary) {
  char buffer[kLineCapacity];
  TextBuilder line(buffer);
  bool complete = WriteWhole(file, "{\n");

  line.Append("  \"saved_at\": \"");
  AppendSavedAt(line, summary.timestamp, 'T');
  line.Append("\",\n");
  complete &= WriteLine(file, line);

  line.Clear();
  line.Append("  \"total_carried_over_days\": ");
  line.Append(IntegerText(summary.totalCarriedOverDays).View());
  line.Append(",\n");
  complete &= WriteLine(file, line);

  complete &= WriteWhole(file, "  \"stages\": [\n");
  for (int number = 1; number <= kStageCount; ++number) {
    line.Clear();
    AppendJsonStage(line, summary, number);
    complete &= WriteLine(file, line);
  }
  complete &= WriteWhole(file, "  ]\n}\n");
  return complete;
}

}  // namespace zorep
