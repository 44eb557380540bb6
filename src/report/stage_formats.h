// The stage report's values in forms for other programs: the report's own
// text in UTF-8, a CSV table and a JSON document.  Each is written in one
// pass over the summary, a line at a time from a buffer of fixed size.
// Every line is written even after a failed one; the result says whether
// all of them reached the file whole.  The file is neither created nor
// closed.  A Windows console takes each line as its characters (UTF-16,
// without the CSV's byte-order mark): platform::WriteText.
#pragma once

#include <string_view>

#include "base/text.h"
#include "platform/platform.h"
#include "report/number_text.h"
#include "save/save_summary.h"

namespace zorep {

// The report's 64 lines in UTF-8, each ending in LF alone; the empty line
// after the header stays.
bool WriteStageText(platform::File& file, const SaveSummary& summary);

// A table in UTF-8, starting with a byte-order mark (EF BB BF), with CR LF
// line ends: the row of column names, then one row for each stage, 1 to
// 62.  Each row repeats the time of the save and the total carried-over
// days, so that the rows of many saves can stand in one table.  The time
// is "YYYY-MM-DD hh:mm:ss", each part with the digits it has but at least
// 4, 2, 2, 2, 2 and 2 of them, a negative one with "-" in front; the rates
// are decimals with two places; the titles are without their blanks.
bool WriteStageCsv(platform::File& file, const SaveSummary& summary);

// One JSON object in UTF-8: the time of the save, the total carried-over
// days and the 62 stages in order, each stage on a line of its own; the
// rates are numbers with two decimals.  The text ends with a LF.  The time
// is a string, the CSV's text with "T" between the date and the time of
// day ("2001-11-28T23:59:58", ISO 8601 local time), so that it sorts.
bool WriteStageJson(platform::File& file, const SaveSummary& summary);

// The same three forms with what changed from the save `older` to this one,
// stage by stage.  The text's stage lines gain a signed change column for
// each value, blank where it did not change, and its labels' line their
// labels; the CSV gains six columns after its ten, `elapsed_days_change`
// to `carried_over_days_change`, empty where the value did not change; the
// JSON gives each stage a `change` object of the members that changed.
bool WriteStageText(platform::File& file, const SaveSummary& summary, const SaveSummary& older);
bool WriteStageCsv(platform::File& file, const SaveSummary& summary, const SaveSummary& older);
bool WriteStageJson(platform::File& file, const SaveSummary& summary, const SaveSummary& older);

// What a page says around the values, in its reader's language; the stage
// titles are the report's own, in Japanese.
struct PageWords {
  const char* language;      // the page's lang: "ja", "en"
  const char* heading;       // the page's title and heading
  const char* savedAt;       // before the time of the save
  const char* total;         // before the total carried-over days
  const char* comparedWith;  // before the time of the older save
  const char* caption;       // the table's caption
  const char* stage;         // the columns' labels
  const char* title;
  const char* values[6];  // the six values, in the report's order
};

// A page for people: one HTML5 document in UTF-8 that needs nothing else (no
// script, style sheet, font or image of its own), with the time of the save
// and its total, and a table of the 62 stages: their numbers, titles and six
// values (the rates with two decimals), each value over a bar drawn in
// inline SVG, to the scale of its column (a negative one to the left of the
// column's zero line).  The table is the data a screen reader reads; the
// bars are hidden from it.  It prints on A4 paper, 31 stages a page, and
// follows the reader's light or dark colours.  With `older`, each value
// shows its change beside it, and its bar marks the older value.
bool WriteStageHtml(platform::File& file, const SaveSummary& summary, const PageWords& words,
                    const SaveSummary* older = nullptr);

// The pieces of the two formats for other programs.
//
// `field` as one CSV field: in quotes, each quote doubled, when it holds a
// comma, a quote, a CR or a LF; as it is otherwise.
void AppendCsvField(TextBuilder& text, std::string_view field);
// `value` as a JSON string, quotes included: a quote and a backslash
// escaped by a backslash, every control character (below 0x20) as \u00xx.
void AppendJsonString(TextBuilder& text, std::string_view value);

}  // namespace zorep
