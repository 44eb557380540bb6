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
// takes some 330 bytes, and its six changes at their widest some 140 more.
constexpr std::size_t kLineCapacity = 768;
// A piece of the page: a table cell with its bar, a row's start.
constexpr std::size_t kPieceCapacity = 1024;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kCsvColumns =
    "saved_at,total_carried_over_days,stage,title,elapsed_days,occupation_rate,penalty,"
    "combat_efficiency,bonus,carried_over_days";
constexpr std::string_view kCsvChangeColumns =
    ",elapsed_days_change,occupation_rate_change,penalty_change,combat_efficiency_change,"
    "bonus_change,carried_over_days_change";

// The six values of a stage, in the report's order, by their names in CSV
// and JSON, with the text's label of a change and the columns it takes.
struct ValueColumn {
  std::int32_t StageResult::*value;
  bool hundredths;  // a rate: a count of hundredths
  std::string_view name;
  std::string_view changeLabel;  // UTF-8, the report's language
  std::size_t changeWidth;       // in columns, a double-byte character taking two
};

constexpr ValueColumn kValueColumns[] = {
    {&StageResult::elapsedDays, false, "elapsed_days", "経過日数差", 10},
    {&StageResult::occupationRate, true, "occupation_rate", "占領率差", 8},
    {&StageResult::penalty, false, "penalty", "ペナルティ差", 12},
    {&StageResult::combatEfficiency, true, "combat_efficiency", "戦闘効率差", 10},
    {&StageResult::bonus, false, "bonus", "ボーナス差", 10},
    {&StageResult::carriedOverDays, false, "carried_over_days", "繰り越し日数差", 14},
};
constexpr int kValueCount = 6;
static_assert(sizeof kValueColumns / sizeof kValueColumns[0] == kValueCount);

// What a value changed by, from `older` to `stage`; wider than a value.
std::int64_t ChangeOf(const ValueColumn& column, const StageResult& stage,
                      const StageResult& older) {
  return static_cast<std::int64_t>(stage.*column.value) - older.*column.value;
}

// A change in decimal, hundredths with two places; "+" before a positive
// one when `plus`.
void AppendChange(TextBuilder& text, std::int64_t change, bool hundredths, bool plus) {
  char digits[24];
  std::size_t first = sizeof digits;
  std::uint64_t magnitude =
      change < 0 ? 0 - static_cast<std::uint64_t>(change) : static_cast<std::uint64_t>(change);
  int places = hundredths ? 2 : 0;
  do {
    if (places-- == 0 && hundredths) {
      digits[--first] = '.';
    }
    digits[--first] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0 || places >= 0);
  if (change < 0) {
    digits[--first] = '-';
  } else if (plus && change > 0) {
    digits[--first] = '+';
  }
  text.Append(digits + first, sizeof digits - first);
}

// Through WriteText: a file or a pipe gets the bytes themselves, a Windows
// console the same text as characters, whatever its code page.
bool WriteWhole(platform::File& file, std::string_view text) {
  return platform::WriteText(file, text.data(), text.size());
}

// A composed line reaches the file only when it was composed whole.
bool WriteLine(platform::File& file, const TextBuilder& line) {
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

void AppendCsvRow(TextBuilder& line, const SaveSummary& summary, int number,
                  const SaveSummary* older) {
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
  if (older != nullptr) {
    for (const ValueColumn& column : kValueColumns) {
      line.Append(',');
      const std::int64_t change = ChangeOf(column, stage, older->stages[number - 1]);
      if (change != 0) {
        AppendChange(line, change, column.hundredths, false);
      }
    }
  }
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

void AppendJsonStage(TextBuilder& line, const SaveSummary& summary, int number,
                     const SaveSummary* older) {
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
  if (older != nullptr) {
    line.Append(", \"change\": {");
    const char* separator = "";
    for (const ValueColumn& column : kValueColumns) {
      const std::int64_t change = ChangeOf(column, stage, older->stages[number - 1]);
      if (change != 0) {
        line.Append(separator).Append('"').Append(column.name).Append("\": ");
        AppendChange(line, change, column.hundredths, false);
        separator = ", ";
      }
    }
    line.Append('}');
  }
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

namespace {

// The text's change columns of a stage line, or their labels, each a blank
// and a field of its width, right-aligned.
void AppendTextChanges(TextBuilder& text, const StageResult* stage, const StageResult* older) {
  for (const ValueColumn& column : kValueColumns) {
    char buffer[32];
    TextBuilder field(buffer);
    std::size_t columns = 0;
    if (stage == nullptr) {
      field.Append(column.changeLabel);
      columns = column.changeWidth;
    } else {
      const std::int64_t change = ChangeOf(column, *stage, *older);
      if (change != 0) {
        AppendChange(field, change, column.hundredths, true);
      }
      columns = field.Length();
    }
    text.Append(' ');
    for (std::size_t blank = columns; blank < column.changeWidth; ++blank) {
      text.Append(' ');
    }
    text.Append(field.View());
  }
}

bool WriteText(platform::File& file, const SaveSummary& summary, const SaveSummary* older) {
  ReportLine line{};
  char text[kTextLineCapacity];
  // The line with its changes: six fields of at most 14 columns, or 12
  // bytes and a sign, each after a blank.
  constexpr std::size_t kChangeColumns = std::size_t{6} * 24;
  char changedText[kTextLineCapacity + kChangeColumns];
  bool complete = true;
  for (int index = 0; index < kReportLineCount; ++index) {
    ComposeReportLine(summary, index, line);
    std::size_t length = 0;
    if (!Cp932ToUtf8(std::string_view(line.bytes, line.length), text, sizeof text, length)) {
      complete = false;
      continue;
    }
    length = DropCarriageReturns(text, length);
    if (older != nullptr && index > 0) {
      // The changes go before the line's end.
      TextBuilder changed(changedText);
      changed.Append(std::string_view(text, length - 1));
      const int stage = index - 2;  // the labels' line is index 1
      AppendTextChanges(changed, stage < 0 ? nullptr : &summary.stages[stage],
                        stage < 0 ? nullptr : &older->stages[stage]);
      // A stage without changes ends with its values, not with blanks.
      std::size_t kept = changed.Length();
      while (kept > 0 && changedText[kept - 1] == ' ') {
        --kept;
      }
      changedText[kept] = '\n';  // in place of a blank or of the terminator
      complete &= changed.Fits() && WriteWhole(file, std::string_view(changedText, kept + 1));
      continue;
    }
    complete &= WriteWhole(file, std::string_view(text, length));
  }
  return complete;
}

bool WriteCsv(platform::File& file, const SaveSummary& summary, const SaveSummary* older) {
  char buffer[kLineCapacity];
  TextBuilder line(buffer);
  line.Append(kByteOrderMark);
  line.Append(kCsvColumns);
  if (older != nullptr) {
    line.Append(kCsvChangeColumns);
  }
  line.Append("\r\n");
  bool complete = WriteLine(file, line);
  for (int number = 1; number <= kStageCount; ++number) {
    line.Clear();
    AppendCsvRow(line, summary, number, older);
    complete &= WriteLine(file, line);
  }
  return complete;
}

bool WriteJson(platform::File& file, const SaveSummary& summary, const SaveSummary* older) {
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
    AppendJsonStage(line, summary, number, older);
    complete &= WriteLine(file, line);
  }
  complete &= WriteWhole(file, "  ]\n}\n");
  return complete;
}

}  // namespace

bool WriteStageText(platform::File& file, const SaveSummary& summary) {
  return WriteText(file, summary, nullptr);
}

bool WriteStageText(platform::File& file, const SaveSummary& summary, const SaveSummary& older) {
  return WriteText(file, summary, &older);
}

bool WriteStageCsv(platform::File& file, const SaveSummary& summary) {
  return WriteCsv(file, summary, nullptr);
}

bool WriteStageCsv(platform::File& file, const SaveSummary& summary, const SaveSummary& older) {
  return WriteCsv(file, summary, &older);
}

bool WriteStageJson(platform::File& file, const SaveSummary& summary) {
  return WriteJson(file, summary, nullptr);
}

bool WriteStageJson(platform::File& file, const SaveSummary& summary, const SaveSummary& older) {
  return WriteJson(file, summary, &older);
}

namespace {

// The page's style: its colours in light and dark, sizes that follow the
// reader's zoom (rem and em), a table that scrolls sideways rather than
// overflowing a narrow window, and A4 pages of 31 stages each.
constexpr std::string_view kPageStyle =
    "<style>\n"
    ":root{color-scheme:light dark;--fg:#1a1a1a;--bg:#fff;--line:#c8c8c8;--bar:#2b62a8;"
    "--neg:#b3362b;--old:#1a1a1a}\n"
    "@media (prefers-color-scheme:dark){:root{--fg:#e6e6e6;--bg:#151515;--line:#4a4a4a;"
    "--bar:#79aef0;--neg:#f08a7c;--old:#e6e6e6}}\n"
    "body{margin:1rem;font:0.875rem/1.35 sans-serif;color:var(--fg);background:var(--bg)}\n"
    "h1{font-size:1.3rem;margin:0 0 .4rem}\n"
    "dl{display:flex;flex-wrap:wrap;gap:.2rem 1.5rem;margin:0 0 .6rem}\n"
    "dl div{display:flex;gap:.5rem}dt{font-weight:bold}dd{margin:0;"
    "font-variant-numeric:tabular-nums}\n"
    ".wrap{overflow-x:auto}\n"
    "table{border-collapse:collapse;width:100%}\n"
    "caption{text-align:left;font-weight:bold;padding:.2rem 0}\n"
    "th,td{padding:.15rem .4rem;border-bottom:1px solid var(--line);vertical-align:top}\n"
    "thead th{text-align:right;font-size:.85em;vertical-align:bottom}\n"
    "thead th:nth-child(-n+2){white-space:nowrap}thead th:nth-child(2){text-align:left}\n"
    "td{text-align:right;font-variant-numeric:tabular-nums;white-space:nowrap}\n"
    "tbody th{text-align:left;font-weight:normal;white-space:nowrap}\n"
    "td svg{display:block;width:100%;min-width:3.5rem;height:.45rem;margin-top:.1rem}\n"
    "svg rect{fill:var(--bar)}svg rect.n{fill:var(--neg)}\n"
    "svg path{stroke:var(--line);stroke-width:1px;vector-effect:non-scaling-stroke}\n"
    "svg path.o{stroke:var(--old);stroke-width:2px}\n"
    ".d{font-size:.85em;margin-left:.3em}\n"
    "@page{size:A4 portrait;margin:10mm}\n"
    "@media print{html{font-size:7pt}body{margin:0}.wrap{overflow:visible}"
    "tbody+tbody{break-before:page}tr{break-inside:avoid}thead{display:table-header-group}}\n"
    "</style>\n";

// The bars' scale: a value of `value` units lies at BarX(value) in a
// drawing kBarSpan units wide, where the zero line stands at BarX(0).
constexpr std::int64_t kBarSpan = 1000;

struct BarScale {
  std::int64_t lowest;   // the most negative value of the column, or 0
  std::int64_t highest;  // the most positive value, or 0

  [[nodiscard]] std::int64_t X(std::int64_t value) const {
    const std::int64_t range = highest - lowest;
    return range == 0 ? 0 : (value - lowest) * kBarSpan / range;
  }
};

// The scale of each value's column: every value of the save, and of the
// older one, is drawn whole.
void ScalesOf(const SaveSummary& summary, const SaveSummary* older,
              BarScale (&scales)[kValueCount]) {
  for (int c = 0; c < kValueCount; ++c) {
    scales[c] = {0, 0};
    for (const SaveSummary* save : {&summary, older}) {
      if (save == nullptr) {
        continue;
      }
      for (const StageResult& stage : save->stages) {
        const std::int64_t value = stage.*kValueColumns[c].value;
        scales[c].lowest = value < scales[c].lowest ? value : scales[c].lowest;
        scales[c].highest = value > scales[c].highest ? value : scales[c].highest;
      }
    }
  }
}

// `text` with the characters that HTML gives a meaning escaped.
void AppendHtmlText(TextBuilder& html, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&':
        html.Append("&amp;");
        break;
      case '<':
        html.Append("&lt;");
        break;
      case '>':
        html.Append("&gt;");
        break;
      case '"':
        html.Append("&quot;");
        break;
      default:
        html.Append(c);
    }
  }
}

void AppendNumber(TextBuilder& html, std::int64_t value) {
  AppendChange(html, value, false, false);
}

// A value's cell: its number, its change, and its bar.
void AppendValueCell(TextBuilder& html, const ValueColumn& column, const BarScale& scale,
                     const StageResult& stage, const StageResult* older) {
  const std::int32_t value = stage.*column.value;
  html.Append("<td>");
  html.Append(column.hundredths ? HundredthsText(value).View() : IntegerText(value).View());
  if (older != nullptr) {
    const std::int64_t change = ChangeOf(column, stage, *older);
    if (change != 0) {
      html.Append("<span class=\"d\">");
      AppendChange(html, change, column.hundredths, true);
      html.Append("</span>");
    }
  }
  const std::int64_t zero = scale.X(0);
  const std::int64_t end = scale.X(value);
  html.Append(
      "<svg viewBox=\"0 0 1000 10\" preserveAspectRatio=\"none\" aria-hidden=\"true\" "
      "focusable=\"false\"><path d=\"M");
  AppendNumber(html, zero);
  html.Append(" 0V10\"/>");
  if (end != zero) {
    html.Append(value < 0 ? "<rect class=\"n\" x=\"" : "<rect x=\"");
    AppendNumber(html, end < zero ? end : zero);
    html.Append("\" y=\"1\" width=\"");
    AppendNumber(html, end < zero ? zero - end : end - zero);
    html.Append("\" height=\"8\"/>");
  }
  if (older != nullptr && older->*column.value != value) {
    html.Append("<path class=\"o\" d=\"M");
    AppendNumber(html, scale.X(older->*column.value));
    html.Append(" 0V10\"/>");
  }
  html.Append("</svg></td>");
}

// The time of the save in the header's list.
void AppendTimeItem(TextBuilder& html, const char* label, const SaveTimestamp& time) {
  html.Append("<div><dt>");
  AppendHtmlText(html, label);
  html.Append("</dt><dd>");
  AppendSavedAt(html, time);
  html.Append("</dd></div>");
}

}  // namespace

bool WriteStageHtml(platform::File& file, const SaveSummary& summary, const PageWords& words,
                    const SaveSummary* older) {
  char buffer[kPieceCapacity];
  TextBuilder piece(buffer);
  piece.Append("<!DOCTYPE html>\n<html lang=\"");
  AppendHtmlText(piece, words.language);
  piece.Append(
      "\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta name=\"color-scheme\" content=\"light dark\">\n<title>");
  AppendHtmlText(piece, words.heading);
  piece.Append(' ');
  AppendSavedAt(piece, summary.timestamp);
  piece.Append("</title>\n");
  bool complete = WriteLine(file, piece);
  complete &= WriteWhole(file, kPageStyle);

  piece.Clear();
  piece.Append("</head>\n<body>\n<h1>");
  AppendHtmlText(piece, words.heading);
  piece.Append("</h1>\n<dl>");
  AppendTimeItem(piece, words.savedAt, summary.timestamp);
  piece.Append("<div><dt>");
  AppendHtmlText(piece, words.total);
  piece.Append("</dt><dd>");
  piece.Append(IntegerText(summary.totalCarriedOverDays).View());
  if (older != nullptr && older->totalCarriedOverDays != summary.totalCarriedOverDays) {
    piece.Append("<span class=\"d\">");
    AppendChange(
        piece,
        static_cast<std::int64_t>(summary.totalCarriedOverDays) - older->totalCarriedOverDays,
        false, true);
    piece.Append("</span>");
  }
  piece.Append("</dd></div>");
  if (older != nullptr) {
    AppendTimeItem(piece, words.comparedWith, older->timestamp);
  }
  piece.Append("</dl>\n<div class=\"wrap\">\n<table>\n<caption>");
  AppendHtmlText(piece, words.caption);
  piece.Append("</caption>\n<thead><tr><th scope=\"col\">");
  AppendHtmlText(piece, words.stage);
  piece.Append("</th><th scope=\"col\">");
  AppendHtmlText(piece, words.title);
  piece.Append("</th>");
  for (const char* label : words.values) {
    piece.Append("<th scope=\"col\">");
    AppendHtmlText(piece, label);
    piece.Append("</th>");
  }
  piece.Append("</tr></thead>\n");
  complete &= WriteLine(file, piece);

  BarScale scales[kValueCount];
  ScalesOf(summary, older, scales);
  for (int number = 1; number <= kStageCount; ++number) {
    piece.Clear();
    // Two bodies of 31 stages, one for each printed page.
    if (number == 1 || number == kStageCount / 2 + 1) {
      piece.Append(number == 1 ? "<tbody>\n" : "</tbody>\n<tbody>\n");
    }
    char titleBuffer[kTitleCapacity];
    std::string_view title;
    if (!TitleOf(number, titleBuffer, title)) {
      piece.Cut();
    }
    piece.Append("<tr><td>");
    piece.Append(IntegerText(number).View());
    piece.Append("</td><th scope=\"row\" lang=\"ja\">");
    AppendHtmlText(piece, title);
    piece.Append("</th>");
    complete &= WriteLine(file, piece);
    const StageResult& stage = summary.stages[number - 1];
    const StageResult* olderStage = older != nullptr ? &older->stages[number - 1] : nullptr;
    for (int c = 0; c < kValueCount; ++c) {
      piece.Clear();
      AppendValueCell(piece, kValueColumns[c], scales[c], stage, olderStage);
      complete &= WriteLine(file, piece);
    }
    complete &= WriteWhole(file, "</tr>\n");
  }
  complete &= WriteWhole(file, "</tbody>\n</table>\n</div>\n</body>\n</html>\n");
  return complete;
}

}  // namespace zorep
