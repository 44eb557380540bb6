// The report's forms for other programs: the conversion of its texts to
// UTF-8, the decimal texts of its values, the text, CSV and JSON files with
// and without the changes from an older save, and the HTML page.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "base/text.h"
#include "report/cp932_utf8.h"
#include "report/number_text.h"
#include "report/stage_formats.h"
#include "report/stage_report.h"
#include "report/stage_titles.h"
#include "support/expected_texts.h"
#include "support/test_support.h"

#if !defined(_WIN32)
#include <unistd.h>

#include <cerrno>

#include "platform/posix/system_calls.h"
#endif

namespace zorep {
namespace {

namespace readable = test::readable;

// The starting point for hand-made summaries: every field is zero, so a test sets only the fields
// it checks, and the other stages print as 0 and 0.00.
SaveSummary ZeroSummary() {
  SaveSummary summary;
  std::memset(&summary, 0, sizeof summary);
  return summary;
}

// Every field of the summary `value`.
SaveSummary FilledSummary(std::int32_t value) {
  SaveSummary summary;
  // Writes `value` into each 4-byte slot in turn, sizeof summary / 4 of them, so the timestamp,
  // the total and all six values of every stage get it.
  std::int32_t* fields = reinterpret_cast<std::int32_t*>(&summary);
  for (std::size_t i = 0; i < sizeof summary / sizeof value; ++i) {
    fields[i] = value;
  }
  return summary;
}

SaveSummary SampleSummary() {
  SaveSummary summary = ZeroSummary();
  const platform::File save = platform::OpenForReading(ZOREP_SAMPLE_SAVE);
  // EXPECT, not ASSERT, since the helper returns a value; a refused read leaves the zeros the
  // summary started from.
  EXPECT_TRUE(ReadSaveSummary(save, summary));
  platform::CloseFile(save);
  return summary;
}

// The parts of `text` between the `end`s that close them; a part after the
// last `end` (which there should not be) comes last.
std::vector<std::string> Lines(const std::string& text, const std::string& end) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Each `end` closes the part before it, and the search resumes after it. "a\nb\n" gives "a" and
  // "b", "a\n\nb" gives "a", "" and "b", and empty text gives no parts.
  for (std::size_t at = text.find(end); at != std::string::npos; at = text.find(end, start)) {
    lines.push_back(text.substr(start, at - start));
    start = at + end.size();
  }
  // Only a part left over after the last `end` is added, so a text that ends with `end` adds no
  // empty part.
  if (start < text.size()) {
    lines.push_back(text.substr(start));
  }
  return lines;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    // Skipping past the inserted text keeps it from being searched again, so replacing CR LF with
    // LF in "\r\n\r\n" gives "\n\n" in two steps.
    at += to.size();
  }
  return text;
}

// ---------------------------------------------------------------------------
// Code page 932 to UTF-8.

// The conversion of `text` with room for `capacity` bytes; "<refused>"
// when it fails.  Bytes past the capacity must stay as they were.
std::string Converted(const std::string& text, std::size_t capacity = 256) {
  // Room beyond any capacity the tests pass, so the bytes from `capacity` up to 300 are there to
  // be checked.
  char out[300];
  // The '#' bytes mark what the converter must leave alone.
  std::memset(out, '#', sizeof out);
  std::size_t length = 0;
  const bool converted = Cp932ToUtf8(text, out, capacity, length);
  // Checked on success and on refusal alike, so a conversion that fails partway must not spill
  // past its room either.
  for (std::size_t i = capacity; i < sizeof out; ++i) {
    EXPECT_EQ(out[i], '#') << "byte " << i << " past the capacity was written";
  }
  // Only `length` bytes are taken, so the result holds no terminator and embedded zero bytes
  // survive.
  return converted ? std::string(out, length) : "<refused>";
}

// A title is kStageTitleLength bytes padded with blanks and is read by that length, not up to a
// zero byte. The trailing blanks are cut off; an all-blank title gives the empty text, since npos
// + 1 is 0.
std::string WithoutBlanks(const char* title) {
  std::string text(title, kStageTitleLength);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Each fixed cp932 text must convert to its readable UTF-8 spelling, and each stage title is tried
// both trimmed and at full length.
TEST(Cp932ToUtf8, EveryFixedTextReadsAsWhatItSays) {
  const struct {
    std::string what;
    std::string bytes;
    std::string says;
  } texts[] = {
      {"kHeaderLabel", kHeaderLabel, readable::kHeaderLabel},
      {"kDaysUnit", kDaysUnit, readable::kDaysUnit},
      {"kColumnLabels", kColumnLabels, readable::kColumnLabels},
  };
  for (const auto& text : texts) {
    SCOPED_TRACE(text.what);
    EXPECT_EQ(Converted(text.bytes), text.says);
  }
  for (int n = 1; n <= kStageCount; ++n) {
    SCOPED_TRACE("stage " + std::to_string(n));
    EXPECT_EQ(Converted(WithoutBlanks(StageTitles[n - 1])), readable::kStageTitles[n - 1]);
    // With its blanks, which stay blanks.
    const std::size_t blanks = kStageTitleLength - WithoutBlanks(StageTitles[n - 1]).size();
    EXPECT_EQ(Converted(std::string(StageTitles[n - 1], kStageTitleLength)),
              readable::kStageTitles[n - 1] + std::string(blanks, ' '));
  }
}

// The characters outside ASCII of the readable fixed texts.
std::set<std::string> CharactersOfTheFixedTexts() {
  // The readable texts the converter's table is checked against: the three labels and every stage
  // title.
  std::vector<std::string> texts = {readable::kHeaderLabel, readable::kDaysUnit,
                                    readable::kColumnLabels};
  texts.insert(texts.end(), std::begin(readable::kStageTitles), std::end(readable::kStageTitles));
  std::set<std::string> characters;
  for (const std::string& text : texts) {
    for (std::size_t i = 0; i < text.size();) {
      const auto lead = static_cast<unsigned char>(text[i]);
      // The length of a UTF-8 sequence from its lead byte: below 0x80 one byte, below 0xE0 two,
      // below 0xF0 three, else four. In well-formed text the loop steps over continuation bytes as
      // part of their sequence.
      const std::size_t size = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      // ASCII is left out, since the table under test holds only the pairs.
      if (size > 1) {
        characters.insert(text.substr(i, size));
      }
      i += size;
    }
  }
  return characters;
}

// Every pair of bytes that converts is a character of a fixed text, and
// converts to what the system's own decoder makes of it; as many pairs
// convert as the fixed texts have characters.  With the test above, the
// table holds exactly those characters, each rightly.
TEST(Cp932ToUtf8, ThePairsThatConvertAreExactlyTheFixedTextsCharacters) {
  const std::set<std::string> characters = CharactersOfTheFixedTexts();
  std::size_t converting = 0;
  for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
    for (unsigned trail = 0; trail <= 0xFF; ++trail) {
      const std::string pair = {static_cast<char>(lead), static_cast<char>(trail)};
      // Eight bytes hold the UTF-8 of any one character, which is at most four bytes.
      char out[8];
      std::size_t length = 0;
      if (!Cp932ToUtf8(pair, out, sizeof out, length)) {
        continue;
      }
      ++converting;
      const std::string character(out, length);
      SCOPED_TRACE(character);
      // test::Cp932ToUtf8 is the system's decoder, the reference for each pair the table converts.
      EXPECT_EQ(character, test::Cp932ToUtf8(pair));
      EXPECT_EQ(characters.count(character), 1u);
    }
  }
  // Since every converted pair lies in the set, an equal count leaves no character of the fixed
  // texts without its pair.
  EXPECT_EQ(converting, characters.size());
}

// The result is all or nothing: a text the converter cannot read whole, or whose UTF-8 does not
// fit `capacity`, is refused. The two characters make six bytes of UTF-8, which fit a capacity of
// 6 with no byte left for a terminator but not a capacity of 5. ASCII passes unchanged, zero and
// control bytes included.
TEST(Cp932ToUtf8, ConvertsAsciiAndKnownPairsAndRefusesEverythingElse) {
  const struct {
    const char* what;
    std::string text;
    std::size_t capacity;
    std::string result;
  } cases[] = {
      {"nothing", "", 0, ""},
      {"ASCII, control characters included", std::string("a Z~\r\n\t\x7F\0", 10), 10,
       std::string("a Z~\r\n\t\x7F\0", 10)},
      // "国境 9"
      {"pairs between ASCII", "\x8D\x91\x8B\xAB 9", 8, "国境 9"},
      // "ＳＴＡＧＥ"
      {"full-width letters", "\x82\x72\x82\x73\x82\x60\x82\x66\x82\x64", 15, "ＳＴＡＧＥ"},
      {"a result that fills the buffer exactly", "\x8D\x91\x8B\xAB", 6, "国境"},
      {"a character one byte short of room", "\x8D\x91\x8B\xAB", 5, "<refused>"},
      {"ASCII one byte short of room", "abc", 2, "<refused>"},
      // "亜", a character of code page 932 that no fixed text holds.
      {"a pair outside the table", "ab\x88\x9F", 16, "<refused>"},
      {"a half-width katakana", "\xB1", 16, "<refused>"},
      {"a lead byte at the end", "\x8D\x91\x8B", 16, "<refused>"},
      {"a lead byte before ASCII", "\x8D\x20", 16, "<refused>"},
      {"a byte that begins nothing", "\x80\x40", 16, "<refused>"},
      {"0xFF", "\xFF", 16, "<refused>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Converted(c.text, c.capacity), c.result);
  }
}

// ---------------------------------------------------------------------------
// Decimal texts and the text builder.

TEST(NumberTexts, IntegersWithTheirLeastDigitsAndHundredthsWithTwoPlaces) {
  // IntegerText pads with zeros after the sign up to `minDigits` digits, not counting the sign, so
  // -7 with 2 gives "-07". Wider values are never cut, a minimum above ten still gives ten digits,
  // and INT_MIN prints whole without overflowing.
  const struct {
    std::int32_t value;
    std::size_t minDigits;
    const char* shown;
  } integers[] = {
      {0, 1, "0"},
      {7, 2, "07"},
      {-7, 2, "-07"},
      {2001, 4, "2001"},
      {5, 4, "0005"},
      {-5, 4, "-0005"},
      {12345, 4, "12345"},
      {INT_MAX, 1, "2147483647"},
      {INT_MIN, 2, "-2147483648"},
      {1, 12, "0000000001"},  // ten digits at most
  };
  for (const auto& c : integers) {
    SCOPED_TRACE(std::to_string(c.value) + " with " + std::to_string(c.minDigits));
    EXPECT_EQ(IntegerText(c.value, c.minDigits).View(), c.shown);
  }
  // HundredthsText writes count / 100, a point and two places, and keeps the sign when the whole
  // part is zero: -5 gives "-0.05" and -99 gives "-0.99".
  const struct {
    std::int32_t count;
    const char* shown;
  } hundredths[] = {
      {8765, "87.65"}, {123456, "1234.56"},       {5, "0.05"},
      {-5, "-0.05"},   {-123, "-1.23"},           {0, "0.00"},
      {100, "1.00"},   {-100, "-1.00"},           {INT_MAX, "21474836.47"},
      {-99, "-0.99"},  {INT_MIN, "-21474836.48"}, {10, "0.10"},
  };
  for (const auto& c : hundredths) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(HundredthsText(c.count).View(), c.shown);
  }
}

// A TextBuilder over 8 of the 10 bytes. Its capacity counts the terminator, so at most seven
// characters fit, and bytes 8 and 9 must stay '#'.
TEST(TextBuilder, NumbersAndPiecesUntilOneDoesNotFit) {
  char buffer[10];
  std::memset(buffer, '#', sizeof buffer);
  TextBuilder text(buffer, 8);
  text.Append("ab");
  text.Append(IntegerText(-12).View());
  text.Append('c');
  EXPECT_TRUE(text.Fits());
  EXPECT_EQ(text.View(), "ab-12c");
  // The terminator follows each append, here right after the sixth character.
  EXPECT_EQ(buffer[6], '\0');
  text.Append("de");  // 8 bytes and the terminator: one too many
  text.Append('d');   // would fit, but comes after a piece left out
  // Once a piece is left out, the builder stays failed: later pieces that would fit are dropped
  // too, and View gives the empty text rather than what came before the failure.
  EXPECT_FALSE(text.Fits());
  EXPECT_EQ(text.View(), "") << "never a line cut short";
  EXPECT_EQ(std::string(buffer + 8, 2), "##");
  // Clear empties the text and ends the failed state, so the same builder can be used again from
  // the start.
  text.Clear();
  text.Append(HundredthsText(-5).View());
  EXPECT_TRUE(text.Fits());
  EXPECT_EQ(text.View(), "-0.05");
}

// ---------------------------------------------------------------------------
// CSV fields and JSON strings.

TEST(StageFormatPieces, CsvFieldsAreQuotedOnlyWhenTheyMustBe) {
  // A field is quoted only when it holds a comma, a double quote, CR or LF, and each double quote
  // inside is doubled. Blanks, semicolons and single quotes pass bare, and the empty field stays
  // empty rather than becoming a pair of quotes.
  const struct {
    std::string field;
    std::string written;
  } cases[] = {
      {"国境の砦", "国境の砦"},
      {"", ""},
      {" blanks; and 'quotes' ", " blanks; and 'quotes' "},
      {"a,b", "\"a,b\""},
      {"say \"yes\"", "\"say \"\"yes\"\"\""},
      {"\"", "\"\"\"\""},
      {"two\r\nlines", "\"two\r\nlines\""},
      {"a\rb", "\"a\rb\""},
      {"a\nb", "\"a\nb\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    char buffer[64];
    TextBuilder text(buffer);
    AppendCsvField(text, c.field);
    EXPECT_EQ(text.View(), c.written);
  }
}

TEST(StageFormatPieces, JsonStringsEscapeQuotesBackslashesAndControlCharacters) {
  const struct {
    std::string value;
    std::string written;
  } cases[] = {
      {"国境の砦", "\"国境の砦\""},
      {"", "\"\""},
      {"a\"b", "\"a\\\"b\""},
      {"a\\b", "\"a\\\\b\""},
      {"/ and \x7F", "\"/ and \x7F\""},
      {"\n\r\t", "\"\\u000a\\u000d\\u0009\""},
      {std::string("\0\x1F", 2), "\"\\u0000\\u001f\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    char buffer[64];
    TextBuilder text(buffer);
    AppendJsonString(text, c.value);
    EXPECT_EQ(text.View(), c.written);
  }
}

// ---------------------------------------------------------------------------
// The files.

using Writer = bool (*)(platform::File&, const SaveSummary&);
using ComparedWriter = bool (*)(platform::File&, const SaveSummary&, const SaveSummary&);
using PageWriter = bool (*)(platform::File&, const SaveSummary&, const PageWords&,
                            const SaveSummary*);

// Runs a writer over a fresh file in the test's temporary folder and returns the bytes it left.
// The Write overloads are chosen by the writer's pointer type: plain, compared with an older
// summary, or the HTML page with its words.
class StageFormatsTest : public ::testing::Test {
 protected:
  std::string Write(Writer writer, const SaveSummary& summary) {
    return WriteWith([&](platform::File file) { return writer(file, summary); });
  }
  std::string Write(ComparedWriter writer, const SaveSummary& summary, const SaveSummary& older) {
    return WriteWith([&](platform::File file) { return writer(file, summary, older); });
  }
  // A null `older` writes the page without changes, as ThePagesRowsAndBars checks.
  std::string Write(PageWriter writer, const SaveSummary& summary, const PageWords& words,
                    const SaveSummary* older = nullptr) {
    return WriteWith([&](platform::File file) { return writer(file, summary, words, older); });
  }

  // What `write` writes to a new file, which it must write whole.
  template <typename Writing>
  std::string WriteWith(const Writing& write) {
    const std::string path = folder_.Child("out");
    platform::File file = platform::CreateForWriting(path.c_str());
    EXPECT_TRUE(platform::IsOpen(file));
    // The writer's own answer must be true, so a writer that reports a failure fails the test even
    // when its bytes look right.
    EXPECT_TRUE(write(file));
    platform::CloseFile(file);
    return test::ReadBytes(path);
  }

  // The cp932 report of `summary` as the system decodes it, with LF line ends.
  std::string ReportInUtf8(const SaveSummary& summary) {
    // The cp932 report is the reference for the text writer: decoded by the system, with CR LF
    // turned into LF, it must match the UTF-8 text byte for byte.
    return Replace(test::Cp932ToUtf8(Write(WriteStageReport, summary)), "\r\n", "\n");
  }

  test::TempFolder folder_;
};

// The summaries of the tests that hold for any values.
struct SummaryCase {
  // The label shown through SCOPED_TRACE.
  const char* what;
  SaveSummary summary;
};

// Negative and extreme values in every field, for the properties that must hold whatever the
// numbers are.
std::vector<SummaryCase> SummariesOfAnyValues() {
  SaveSummary mixed = ZeroSummary();
  // Year, month, day, hour, minute and second, in the order the CSV cases below confirm.
  mixed.timestamp = {-5, INT_MIN, INT_MAX, -1, 100, 7};
  mixed.totalCarriedOverDays = -16777215;
  for (int n = 0; n < kStageCount; ++n) {
    // Per stage: elapsed days, occupation rate, penalty, combat efficiency, bonus and carried-over
    // days, near the int limits and of both signs, and different on each stage.
    mixed.stages[n] = {n - 30, -n * 37, INT_MAX - n, INT_MIN + n, n * 1000, -n};
  }
  return {{"zeros", ZeroSummary()},
          {"all -1", FilledSummary(-1)},
          {"all INT_MIN", FilledSummary(INT_MIN)},
          {"all INT_MAX", FilledSummary(INT_MAX)},
          {"mixed", mixed}};
}

// The text of the bundled sample is the committed report of it, decoded by
// the system and with LF line ends; a few of its lines, spelled out.
TEST_F(StageFormatsTest, TheSamplesTextIsItsCommittedReportInUtf8) {
  // The sample is the save at ZOREP_SAMPLE_SAVE; examples/sample-report.txt in the source tree is
  // its committed cp932 report.
  const std::string text = Write(WriteStageText, SampleSummary());
  const std::string committed =
      test::ReadBytes(std::string(ZOREP_SOURCE_DIR) + "/examples/sample-report.txt");
  EXPECT_EQ(text, Replace(test::Cp932ToUtf8(committed), "\r\n", "\n"));
  const std::vector<std::string> lines = Lines(text, "\n");
  // The heading, a blank line, the column labels, and one line for each of the 62 stages.
  ASSERT_EQ(lines.size(), 65u);
  EXPECT_EQ(lines[0], "2001/11/28 23:59:58 合計繰り越し日数   2995日");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], readable::kColumnLabels);
  EXPECT_EQ(lines[3],
            " 1 国境の砦                  279  43.25        482   190.57     4988           16");
  EXPECT_EQ(lines[64],
            "62 外伝・最後の凱旋          399  36.33        277   298.67     3944           95");
  // The text file ends its lines with LF alone, unlike the cp932 report.
  EXPECT_EQ(text.find('\r'), std::string::npos);
}

// Run over the summaries of any values, so that no number is too wide for the text to go on
// matching the report.
TEST_F(StageFormatsTest, TheTextIsTheReportInUtf8WhateverTheValues) {
  for (const SummaryCase& c : SummariesOfAnyValues()) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Write(WriteStageText, c.summary), ReportInUtf8(c.summary));
  }
}

// The CSV's header row of ten columns; compared writing appends six more.
constexpr char kCsvColumns[] =
    "saved_at,total_carried_over_days,stage,title,elapsed_days,occupation_rate,penalty,"
    "combat_efficiency,bonus,carried_over_days";

TEST_F(StageFormatsTest, TheSamplesCsv) {
  const std::string csv = Write(WriteStageCsv, SampleSummary());
  // A UTF-8 byte order mark opens the file and is cut off before the rows are split.
  ASSERT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
  ASSERT_EQ(csv.substr(csv.size() - 2), "\r\n");
  // The header plus 62 stage rows, each closed by CR LF.
  const std::vector<std::string> rows = Lines(csv.substr(3), "\r\n");
  ASSERT_EQ(rows.size(), 63u);
  EXPECT_EQ(rows[0], kCsvColumns);
  // Each row repeats the save's time and the total before the stage's own fields; the rates print
  // as hundredths with two places.
  EXPECT_EQ(rows[1], "2001-11-28 23:59:58,2995,1,国境の砦,279,43.25,482,190.57,4988,16");
  EXPECT_EQ(rows[2], "2001-11-28 23:59:58,2995,2,北方渡河作戦,294,74.12,1488,57.09,2260,77");
  EXPECT_EQ(rows[62], "2001-11-28 23:59:58,2995,62,外伝・最後の凱旋,399,36.33,277,298.67,3944,95");
  // Every row holds its stage number and readable title in the third and fourth fields.
  for (int n = 1; n <= kStageCount; ++n) {
    SCOPED_TRACE("stage " + std::to_string(n));
    const std::string prefix =
        "2001-11-28 23:59:58,2995," + std::to_string(n) + "," + readable::kStageTitles[n - 1] + ",";
    EXPECT_EQ(rows[n].substr(0, prefix.size()), prefix);
  }
}

// One row of a hand-made summary, exactly: the time of the save, the rates
// and the values at their extremes.
TEST_F(StageFormatsTest, CsvRowsOfHandMadeValues) {
  // Each case sets the time, the total and one stage. The year is padded to four digits and the
  // other parts to two, with any minus sign before the padding. The separators stay as they are,
  // so negative parts give doubled dashes.
  const struct {
    const char* what;
    SaveTimestamp time;
    std::int32_t total;
    int stage;
    StageResult values;
    std::string row;
  } cases[] = {
      {"one-digit parts padded",
       {2000, 1, 2, 3, 4, 5},
       0,
       10,
       {0, 0, 0, 0, 0, 0},
       "2000-01-02 03:04:05,0,10,第一次包囲戦,0,0.00,0,0.00,0,0"},
      {"a short year padded, rates below one",
       {5, 12, 31, 0, 0, 0},
       7,
       1,
       {1, 5, 2, 99, 3, -4},
       "0005-12-31 00:00:00,7,1,国境の砦,1,0.05,2,0.99,3,-4"},
      {"rates of more places",
       {2001, 11, 28, 23, 59, 58},
       1234,
       53,
       {123, 8765, 4321, 123456, 678, 90123},
       "2001-11-28 23:59:58,1234,53,外伝・砂の城,123,87.65,4321,1234.56,678,90123"},
      {"negative rates and parts",
       {-5, -1, 0, -12, 60, 99},
       -1,
       50,
       {-1, -5, -2, -123, -3, -1},
       "-0005--01-00 -12:60:99,-1,50,首都防衛線の死守作戦,-1,-0.05,-2,-1.23,-3,-1"},
      {"the lowest values",
       {INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN},
       INT_MIN,
       62,
       {INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN},
       "-2147483648--2147483648--2147483648 -2147483648:-2147483648:-2147483648,-2147483648,62,"
       "外伝・最後の凱旋,-2147483648,-21474836.48,-2147483648,-21474836.48,-2147483648,"
       "-2147483648"},
      {"the highest values",
       {INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX},
       INT_MAX,
       3,
       {INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX},
       "2147483647-2147483647-2147483647 2147483647:2147483647:2147483647,2147483647,3,"
       "霧の峠,2147483647,21474836.47,2147483647,21474836.47,2147483647,2147483647"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SaveSummary summary = ZeroSummary();
    summary.timestamp = c.time;
    summary.totalCarriedOverDays = c.total;
    summary.stages[c.stage - 1] = c.values;
    const std::vector<std::string> rows = Lines(Write(WriteStageCsv, summary).substr(3), "\r\n");
    ASSERT_EQ(rows.size(), 63u);
    // Row 0 is the header, so stage n is row n.
    EXPECT_EQ(rows[static_cast<std::size_t>(c.stage)], c.row);
    // The JSON's time is the CSV's text with a T between date and time of day.
    std::string savedAt = c.row.substr(0, c.row.find(','));
    // The only blank in the time text is the one between the date and the time of day, so rfind
    // finds it even when the parts are negative and long.
    savedAt[savedAt.rfind(' ')] = 'T';
    // The second line of the JSON, after the opening brace, holds saved_at.
    EXPECT_EQ(Lines(Write(WriteStageJson, summary), "\n")[1],
              "  \"saved_at\": \"" + savedAt + "\",");
  }
}

// Whatever the values: the mark, 63 rows of ten fields, CR LF after each
// and nowhere else, and the columns' row first.
TEST_F(StageFormatsTest, TheCsvStaysATableWhateverTheValues) {
  for (const SummaryCase& c : SummariesOfAnyValues()) {
    SCOPED_TRACE(c.what);
    const std::string csv = Write(WriteStageCsv, c.summary);
    ASSERT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
    const std::string table = csv.substr(3);
    const std::vector<std::string> rows = Lines(table, "\r\n");
    ASSERT_EQ(rows.size(), 63u);
    EXPECT_EQ(rows[0], kCsvColumns);
    for (std::size_t n = 1; n < rows.size(); ++n) {
      SCOPED_TRACE("row " + std::to_string(n));
      // No field needs quotes: ten fields are nine commas.
      EXPECT_EQ(std::count(rows[n].begin(), rows[n].end(), ','), 9);
      // A quote, CR or LF inside a row would mean a quoted field.
      EXPECT_EQ(rows[n].find_first_of("\"\r\n"), std::string::npos);
      // Each row's stage number and readable title stand as fields of their own.
      EXPECT_NE(rows[n].find("," + std::to_string(n) + "," + readable::kStageTitles[n - 1] + ","),
                std::string::npos);
    }
    // 63 LFs, one for each CR LF, so no LF stands anywhere else.
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 63);
  }
}

// A stage's line of the JSON document, from the texts of its values.
std::string JsonStage(int n, const std::string& values, bool last = false) {
  // `last` leaves off the comma after the final stage, as JSON requires.
  return "    {\"stage\": " + std::to_string(n) + ", \"title\": \"" +
         readable::kStageTitles[n - 1] + "\", " + values + (last ? "}\n" : "},\n");
}

// The four integer fields all take `integer` and the two rates take `rate`, which suits
// FilledSummary, where every field holds the same value.
std::string JsonValues(const std::string& integer, const std::string& rate) {
  return "\"elapsed_days\": " + integer + ", \"occupation_rate\": " + rate +
         ", \"penalty\": " + integer + ", \"combat_efficiency\": " + rate +
         ", \"bonus\": " + integer + ", \"carried_over_days\": " + integer;
}

// Two-space indents and one line per stage, with the fields in the CSV's order and a T in the
// time. Minutes and seconds are padded, so 5 and 8 give 23:05:08.
TEST_F(StageFormatsTest, TheJsonOfASmallSummaryExactly) {
  SaveSummary summary = ZeroSummary();
  summary.timestamp = {2001, 11, 28, 23, 5, 8};
  summary.totalCarriedOverDays = 2995;
  summary.stages[0] = {279, 4325, 482, 19057, 4988, 16};
  summary.stages[61] = {1, -5, 0, INT_MIN, 65535, -1};
  std::string expected =
      "{\n"
      "  \"saved_at\": \"2001-11-28T23:05:08\",\n"
      "  \"total_carried_over_days\": 2995,\n"
      "  \"stages\": [\n"
      "    {\"stage\": 1, \"title\": \"国境の砦\", \"elapsed_days\": 279, \"occupation_rate\": "
      "43.25, \"penalty\": 482, \"combat_efficiency\": 190.57, \"bonus\": 4988, "
      "\"carried_over_days\": 16},\n";
  // Stages 2 to 61 are all zero, with rates of 0.00.
  for (int n = 2; n < kStageCount; ++n) {
    expected += JsonStage(n, JsonValues("0", "0.00"));
  }
  expected +=
      "    {\"stage\": 62, \"title\": \"外伝・最後の凱旋\", \"elapsed_days\": 1, "
      "\"occupation_rate\": -0.05, \"penalty\": 0, \"combat_efficiency\": -21474836.48, "
      "\"bonus\": 65535, \"carried_over_days\": -1}\n"
      "  ]\n"
      "}\n";
  EXPECT_EQ(Write(WriteStageJson, summary), expected);
}

// Every field at an extreme: each number whole, the document as always.
TEST_F(StageFormatsTest, TheJsonOfExtremeValues) {
  // FilledSummary puts the same value in every field, and saved_at is built as the CSV would build
  // it; -1 shows the padding after the sign, -0001 and --01.
  const struct {
    std::int32_t value;
    std::string integer;
    std::string rate;
    std::string savedAt;  // widened as in the CSV
  } cases[] = {
      {INT_MIN, "-2147483648", "-21474836.48",
       "-2147483648--2147483648--2147483648T-2147483648:-2147483648:-2147483648"},
      {INT_MAX, "2147483647", "21474836.47",
       "2147483647-2147483647-2147483647T2147483647:2147483647:2147483647"},
      {-1, "-1", "-0.01", "-0001--01--01T-01:-01:-01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.integer);
    const std::string& v = c.integer;
    std::string expected = "{\n  \"saved_at\": \"" + c.savedAt +
                           "\",\n  \"total_carried_over_days\": " + v + ",\n  \"stages\": [\n";
    for (int n = 1; n <= kStageCount; ++n) {
      expected += JsonStage(n, JsonValues(v, c.rate), n == kStageCount);
    }
    expected += "  ]\n}\n";
    EXPECT_EQ(Write(WriteStageJson, FilledSummary(c.value)), expected);
  }
}

// A page's words, with characters that HTML must escape.
constexpr PageWords kPageWords = {
    "en",    "Record <1> & \"more\"",       "Saved", "Total", "Since", "Stages", "No.",
    "Title", {"E", "O", "P", "C", "B", "D"}};

// One stage compared with an older one: the CSV's six change columns, the
// JSON's change object and the text's change columns, exactly.
TEST_F(StageFormatsTest, TheChangesOfAStageInEachFormat) {
  // Stage 5 is set in copies of the sample. Each change is newer minus older and never overflows:
  // INT_MAX - INT_MIN gives 4294967295, or 42949672.95 as a rate. An unchanged value leaves its
  // CSV field empty, is left out of the JSON change object and stays blank in the text. Only the
  // text marks a rise with +. In the second case: 279 - 300 = -21, 4325 - 4150 = 175 shown as
  // 1.75, the penalty unchanged, 19057 - 19100 = -43 shown as -0.43, 4988 - 4000 = 988 and 16 - 20
  // = -4.
  const struct {
    const char* what;
    StageResult newer;
    StageResult older;
    std::string csv;   // the row's last six fields
    std::string json;  // the change object
    std::string text;  // what follows the report's line
  } cases[] = {
      {"nothing changed", {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}, ",,,,,", "{}", ""},
      {"each value up and down",
       {279, 4325, 482, 19057, 4988, 16},
       {300, 4150, 482, 19100, 4000, 20},
       "-21,1.75,,-0.43,988,-4",
       R"({"elapsed_days": -21, "occupation_rate": 1.75, "combat_efficiency": -0.43, "bonus": 988, "carried_over_days": -4})",
       "        -21    +1.75                   -0.43       +988             -4"},
      {"a hundredth, and a value that was negative",
       {0, 1, 0, 0, 0, 5},
       {0, 0, 0, 0, 0, -3},
       ",0.01,,,,8",
       R"({"occupation_rate": 0.01, "carried_over_days": 8})",
       "               +0.01                                                +8"},
      {"changes wider than any value",
       {INT_MAX, INT_MAX, 0, INT_MIN, 0, INT_MIN},
       {INT_MIN, INT_MIN, 0, INT_MAX, 0, INT_MAX},
       "4294967295,42949672.95,,-42949672.95,,-4294967295",
       R"({"elapsed_days": 4294967295, "occupation_rate": 42949672.95, "combat_efficiency": -42949672.95, "carried_over_days": -4294967295})",
       " +4294967295 +42949672.95              -42949672.95               -4294967295"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SaveSummary newer = SampleSummary();
    SaveSummary older = newer;
    newer.stages[4] = c.newer;
    older.stages[4] = c.older;

    // Row 5 is stage 5, the only row whose change fields are filled.
    const std::vector<std::string> rows =
        Lines(Write(WriteStageCsv, newer, older).substr(3), "\r\n");
    ASSERT_EQ(rows.size(), 63u);
    EXPECT_EQ(rows[0], std::string(kCsvColumns) +
                           ",elapsed_days_change,occupation_rate_change,penalty_change,"
                           "combat_efficiency_change,bonus_change,carried_over_days_change");
    const std::vector<std::string> plainRows = Lines(Write(WriteStageCsv, newer).substr(3), "\r\n");
    // The changed row is the plain row plus a comma and its six change fields.
    EXPECT_EQ(rows[5], plainRows[5] + "," + c.csv);
    // Stage 6 is equal in both summaries, so it gets six empty change fields.
    EXPECT_EQ(rows[6], plainRows[6] + ",,,,,,");

    const std::vector<std::string> json = Lines(Write(WriteStageJson, newer, older), "\n");
    const std::vector<std::string> plainJson = Lines(Write(WriteStageJson, newer), "\n");
    ASSERT_EQ(json.size(), plainJson.size());
    // The first four JSON lines are the brace, saved_at, the total and the opening of the stages,
    // so stage 5 is at index 8.
    const std::string& stage = plainJson[4 + 4];
    // The plain line's closing brace and comma are cut off, and the change object goes in as the
    // stage's last member.
    EXPECT_EQ(json[8], stage.substr(0, stage.size() - 2) + ", \"change\": " + c.json + "},");
    EXPECT_EQ(json[9], plainJson[9].substr(0, plainJson[9].size() - 2) + ", \"change\": {}},");

    const std::vector<std::string> text = Lines(Write(WriteStageText, newer, older), "\n");
    const std::vector<std::string> plainText = Lines(Write(WriteStageText, newer), "\n");
    // The compared text has as many lines as the plain one; only the labels and the changed
    // stages' lines grow.
    ASSERT_EQ(text.size(), 65u);
    EXPECT_EQ(text[0], plainText[0]);
    // The labels row gains six change labels.
    EXPECT_EQ(
        text[2],
        plainText[2] + " 経過日数差 占領率差 ペナルティ差 戦闘効率差 ボーナス差 繰り越し日数差");
    // Stage 5's line sits at index 7, after the heading, the blank line and the labels. When
    // nothing changed, the case's text is empty and the line equals the plain one.
    EXPECT_EQ(text[7], plainText[7] + c.text);
    EXPECT_EQ(text[8], plainText[8]) << "a stage without changes keeps its line";
  }
}

// A save compared with itself shows no change, whatever its values.
TEST_F(StageFormatsTest, ASaveComparedWithItselfShowsNoChange) {
  // Equal values give no change in any format, whatever they are.
  for (const SummaryCase& c : SummariesOfAnyValues()) {
    SCOPED_TRACE(c.what);
    const std::string csv = Write(WriteStageCsv, c.summary, c.summary);
    for (const std::string& row : Lines(csv.substr(3), "\r\n")) {
      // Skips the header row, the only one that starts with saved_at.
      if (row.rfind("saved_at", 0) != 0) {
        // Six empty change fields end each stage row.
        EXPECT_EQ(row.substr(row.size() - 6), ",,,,,,");
      }
    }
    const std::string json = Write(WriteStageJson, c.summary, c.summary);
    std::size_t count = 0;
    // Counts the empty change objects; one per stage means none was filled.
    for (std::size_t at = json.find("\"change\": {}}"); at != std::string::npos;
         at = json.find("\"change\": {}}", at + 1)) {
      ++count;
    }
    EXPECT_EQ(count, static_cast<std::size_t>(kStageCount));
    const std::vector<std::string> text = Lines(Write(WriteStageText, c.summary, c.summary), "\n");
    const std::vector<std::string> plain = Lines(Write(WriteStageText, c.summary), "\n");
    // The stage lines start at index 3. The labels row before them differs, since it gains the
    // change labels.
    for (std::size_t line = 3; line < text.size(); ++line) {
      EXPECT_EQ(text[line], plain[line]);
    }
  }
}

// The value cell of stage `stage` (1 to 62), value `value` (0 to 5), of a page.
std::string PageCell(const std::string& page, int stage, int value) {
  // Walks from the first <tbody> through `stage` row openings, then past the title's </th>. The
  // value-th <td> after that, counting from 0, is the cell, returned with its </td>. The stage
  // number's own <td> comes before the </th>, so it is not counted. The search crosses from the
  // first body into the second, so rows 32 to 62 are found the same way.
  std::size_t at = page.find("<tbody>");
  for (int row = 0; row < stage; ++row) {
    at = page.find("<tr>", at + 1);
  }
  at = page.find("</th>", at);
  for (int cell = 0; cell <= value; ++cell) {
    at = page.find("<td>", at + 1);
  }
  // The + 5 keeps the five characters of </td>.
  return page.substr(at, page.find("</td>", at) + 5 - at);
}

// The page: its words escaped, 62 rows in two bodies of 31, each value
// right in its cell over a bar to its column's scale: the widest value at
// the end of the drawing, a negative one to the left of the zero line.
TEST_F(StageFormatsTest, ThePagesRowsAndBars) {
  // Every stage starts with the same values, so each column's scale comes from the few fields
  // changed below.
  SaveSummary summary = ZeroSummary();
  summary.timestamp = {2001, 11, 28, 23, 59, 58};
  for (int n = 0; n < kStageCount; ++n) {
    summary.stages[n] = {100, 5000, 10, 10000, 1000, 10};
  }
  summary.stages[0] = {2000000000, 10000, 0, 20000, 1000, -10};  // far wider than its field
  summary.stages[1].carriedOverDays = 30;
  // Written with no older summary.
  const std::string page = Write(WriteStageHtml, summary, kPageWords);

  EXPECT_EQ(page.substr(0, 32), "<!DOCTYPE html>\n<html lang=\"en\">");
  EXPECT_NE(page.find("<h1>Record &lt;1&gt; &amp; &quot;more&quot;</h1>"), std::string::npos);
  EXPECT_NE(page.find("<dd>2001-11-28 23:59:58</dd>"), std::string::npos);
  EXPECT_EQ(page.substr(page.size() - 8), "</html>\n");
  std::size_t rows = 0;
  // Each stage row opens with <tr><td> for its number, so counting those gives the rows.
  for (std::size_t at = page.find("<tr><td>"); at != std::string::npos;
       at = page.find("<tr><td>", at + 1)) {
    ++rows;
  }
  EXPECT_EQ(rows, static_cast<std::size_t>(kStageCount));
  // Stage 32 opens the second body right after the first one closes: 31 rows each.
  const std::size_t second = page.find("</tbody>\n<tbody>\n<tr><td>32</td>");
  EXPECT_NE(second, std::string::npos) << "the second body starts at stage 32";
  EXPECT_NE(page.find(std::string("<th scope=\"row\" lang=\"ja\">") + readable::kStageTitles[0] +
                      "</th>"),
            std::string::npos);
  // class d marks a change and appears only when a save is compared.
  EXPECT_EQ(page.find("class=\"d\""), std::string::npos) << "no change without an older save";
  EXPECT_EQ(page.find("<script"), std::string::npos);

  // Each bar is drawn 1000 wide, spanning zero to the column's highest value, widened left when a
  // value is negative, with the zero line where zero falls. 100 of 2,000,000,000 is 0.00005 of the
  // width, so no rect is drawn. 5000 of 10000 is 500. Carried-over days span -10 to 30, 40 in all,
  // so zero is at 10/40 × 1000 = 250; -10 fills 0 to 250 with class n, and 30 fills 250 to 1000.
  const struct {
    int stage;
    int value;
    std::string cell;
  } cells[] = {
      // The widest value reaches the end; 100 of 2,000,000,000 is drawn as nothing.
      {1, 0,
       "<td>2000000000<svg viewBox=\"0 0 1000 10\" preserveAspectRatio=\"none\" "
       "aria-hidden=\"true\" focusable=\"false\"><path d=\"M0 0V10\"/><rect x=\"0\" y=\"1\" "
       "width=\"1000\" height=\"8\"/></svg></td>"},
      {2, 0,
       "<td>100<svg viewBox=\"0 0 1000 10\" preserveAspectRatio=\"none\" aria-hidden=\"true\" "
       "focusable=\"false\"><path d=\"M0 0V10\"/></svg></td>"},
      {2, 1,
       "<td>50.00<svg viewBox=\"0 0 1000 10\" preserveAspectRatio=\"none\" aria-hidden=\"true\" "
       "focusable=\"false\"><path d=\"M0 0V10\"/><rect x=\"0\" y=\"1\" width=\"500\" "
       "height=\"8\"/></svg></td>"},
      // From -10 to 30: the zero line a quarter in, -10 to its left.
      {1, 5,
       "<td>-10<svg viewBox=\"0 0 1000 10\" preserveAspectRatio=\"none\" aria-hidden=\"true\" "
       "focusable=\"false\"><path d=\"M250 0V10\"/><rect class=\"n\" x=\"0\" y=\"1\" "
       "width=\"250\" height=\"8\"/></svg></td>"},
      {2, 5,
       "<td>30<svg viewBox=\"0 0 1000 10\" preserveAspectRatio=\"none\" aria-hidden=\"true\" "
       "focusable=\"false\"><path d=\"M250 0V10\"/><rect x=\"250\" y=\"1\" width=\"750\" "
       "height=\"8\"/></svg></td>"},
      // A column of zeros has its zero line alone.
      {3, 2,
       "<td>10<svg viewBox=\"0 0 1000 10\" preserveAspectRatio=\"none\" aria-hidden=\"true\" "
       "focusable=\"false\"><path d=\"M0 0V10\"/><rect x=\"0\" y=\"1\" width=\"1000\" "
       "height=\"8\"/></svg></td>"},
  };
  for (const auto& c : cells) {
    SCOPED_TRACE("stage " + std::to_string(c.stage) + ", value " + std::to_string(c.value));
    EXPECT_EQ(PageCell(page, c.stage, c.value), c.cell);
  }

  // Compared: the change beside the value, the older value marked on the bar.
  SaveSummary older = summary;
  // 100 - 1,000,000,000 = -999999900 appears in a class d span beside the value, and the older
  // value is marked by a class o line halfway across, at 500, on the same scale.
  older.stages[1].elapsedDays = 1000000000;
  // 5000 - 5175 = -175, shown as -1.75.
  older.stages[1].occupationRate = 5175;
  const std::string compared = Write(WriteStageHtml, summary, kPageWords, &older);
  // Since names the older save's time, here the same as the newer's, because older is a copy of
  // the summary.
  EXPECT_NE(compared.find("<dt>Since</dt><dd>2001-11-28 23:59:58</dd>"), std::string::npos);
  EXPECT_EQ(PageCell(compared, 2, 0),
            "<td>100<span class=\"d\">-999999900</span><svg viewBox=\"0 0 1000 10\" "
            "preserveAspectRatio=\"none\" aria-hidden=\"true\" focusable=\"false\"><path "
            "d=\"M0 0V10\"/><path class=\"o\" d=\"M500 0V10\"/></svg></td>");
  EXPECT_NE(PageCell(compared, 2, 1).find("<span class=\"d\">-1.75</span>"), std::string::npos);
  EXPECT_EQ(PageCell(compared, 3, 0), PageCell(page, 3, 0)) << "an unchanged value as before";
}

// Every writer brought to one signature: the compared writers take an all-zero older summary, and
// the page takes kPageWords with no older summary.
const struct {
  const char* name;
  Writer writer;
} kWriters[] = {
    {"text", WriteStageText},
    {"CSV", WriteStageCsv},
    {"JSON", WriteStageJson},
    {"text compared",
     [](platform::File& file, const SaveSummary& summary) {
       return WriteStageText(file, summary, ZeroSummary());
     }},
    {"CSV compared",
     [](platform::File& file, const SaveSummary& summary) {
       return WriteStageCsv(file, summary, ZeroSummary());
     }},
    {"JSON compared",
     [](platform::File& file, const SaveSummary& summary) {
       return WriteStageJson(file, summary, ZeroSummary());
     }},
    {"HTML", [](platform::File& file,
                const SaveSummary& summary) { return WriteStageHtml(file, summary, kPageWords); }},
};

TEST_F(StageFormatsTest, AFileThatRefusesWritesFailsEachWriter) {
  const std::string path = folder_.Child("out");
  // Creates the file so that it can be opened for reading.
  test::WriteBytes(path, "");
  for (const auto& w : kWriters) {
    SCOPED_TRACE(w.name);
    // A file open only for reading refuses every write.
    platform::File file = platform::OpenForReading(path.c_str());
    ASSERT_TRUE(platform::IsOpen(file));
    // Each writer must return false and leave its failure in file.error.
    EXPECT_FALSE(w.writer(file, SampleSummary()));
    EXPECT_NE(file.error, platform::FileError::kNone);
    platform::CloseFile(file);
  }
}

#if !defined(_WIN32)

// The system's write, recording each call's bytes or failing one call.
struct Writes {
  // The bytes of each call that was let through, in order; the failed call records nothing.
  static inline std::vector<std::string> seen;
  static inline int failing = 0;  // the call that fails, counted from 1; 0 for none
  // Counts every call, so the call that fails is the `failing`-th.
  static inline int made = 0;

  // Stands in for the system's write in the table that FailingWritesTest installs.
  static ssize_t Write(int descriptor, const void* bytes, std::size_t count) {
    if (++made == failing) {
      // Fails as a write reports a failure: -1 with errno set to EIO.
      errno = EIO;
      return -1;
    }
    // Recorded before being passed on, so `seen` holds what the writer asked to write.
    seen.emplace_back(static_cast<const char*>(bytes), count);
    return write(descriptor, bytes, count);
  }
};

class FailingWritesTest : public StageFormatsTest {
 protected:
  // Copies the table of system calls before replacing its write, and the destructor puts the copy
  // back, so the replacement lasts only for the one test.
  FailingWritesTest() : saved_(platform::FileSystemCalls()) {
    platform::FileSystemCalls().write = Writes::Write;
  }
  ~FailingWritesTest() override { platform::FileSystemCalls() = saved_; }

  // The file that `writer` leaves when write number `failing` fails
  // (0: none fails); sets `complete` to what the writer says.
  std::string WriteFailing(Writer writer, int failing, bool& complete) {
    // The static counters outlive each call, so each run resets them.
    Writes::seen.clear();
    Writes::failing = failing;
    Writes::made = 0;
    const std::string path = folder_.Child("out");
    platform::File file = platform::CreateForWriting(path.c_str());
    EXPECT_TRUE(platform::IsOpen(file));
    // Each run reads the sample save anew.
    complete = writer(file, SampleSummary());
    platform::CloseFile(file);
    return test::ReadBytes(path);
  }

 private:
  platform::SystemCalls saved_;
};

// Each line goes to the file in one write; when one write fails, the writer
// says so, and every other line is still written.
TEST_F(FailingWritesTest, OneFailedLineLeavesTheOthersWritten) {
  // The counts are of writes. Each write ends with LF, and a write may hold more than one line:
  // the text's 65 lines come in 64 writes.
  const struct {
    const char* name;
    Writer writer;
    int lines;
  } writers[] = {
      {"text", WriteStageText, 64},
      {"CSV", WriteStageCsv, 63},
      {"JSON", WriteStageJson, 67},
  };
  for (const auto& w : writers) {
    SCOPED_TRACE(w.name);
    bool complete = false;
    // A run with no failure gives the whole file and the bytes of every write, the reference for
    // the failing runs.
    const std::string whole = WriteFailing(w.writer, 0, complete);
    EXPECT_TRUE(complete);
    const std::vector<std::string> lines = Writes::seen;
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(w.lines));
    for (const std::string& line : lines) {
      EXPECT_EQ(line.back(), '\n');
    }
    // The first, the second and the last write fail in turn.
    for (const int failing : {1, 2, w.lines}) {
      SCOPED_TRACE("failing write " + std::to_string(failing));
      std::string others;
      for (int i = 1; i <= w.lines; ++i) {
        // The expected file is every recorded write except the failed one, in order: the writer
        // neither retries that write nor stops after it.
        others += i == failing ? "" : lines[static_cast<std::size_t>(i - 1)];
      }
      // The file must hold exactly those bytes, and the writer must report the failure.
      EXPECT_EQ(WriteFailing(w.writer, failing, complete), others);
      EXPECT_FALSE(complete);
    }
  }
}

#endif

}  // namespace
}  // namespace zorep
