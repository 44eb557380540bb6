// The report's forms for other programs: the conversion of its texts to
// UTF-8 and the decimal texts of its values.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "report/cp932_utf8.h"
#include "report/stage_report.h"
#include "report/stage_titles.h"
#include "report/text_builder.h"
#include "support/expected_texts.h"
#include "support/test_support.h"

namespace zorep {
namespace {

namespace readable = test::readable;

// ---------------------------------------------------------------------------
// Code page 932 to UTF-8.

// The conversion of `text` with room for `capacity` bytes; "<refused>"
// when it fails.  Bytes past the capacity must stay as they were.
std::string Converted(const std::string& text, std::size_t capacity = 256) {
  char out[300];
  std::memset(out, '#', sizeof out);
  std::size_t length = 0;
  const bool converted = Cp932ToUtf8(text, out, capacity, length);
  for (std::size_t i = capacity; i < sizeof out; ++i) {
    EXPECT_EQ(out[i], '#') << "byte " << i << " past the capacity was written";
  }
  return converted ? std::string(out, length) : "<refused>";
}

std::string WithoutBlanks(const char* title) {
  std::string text(title, kStageTitleLength);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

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
  std::vector<std::string> texts = {readable::kHeaderLabel, readable::kDaysUnit,
                                    readable::kColumnLabels};
  texts.insert(texts.end(), std::begin(readable::kStageTitles), std::end(readable::kStageTitles));
  std::set<std::string> characters;
  for (const std::string& text : texts) {
    for (std::size_t i = 0; i < text.size();) {
      const auto lead = static_cast<unsigned char>(text[i]);
      const std::size_t size = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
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
      char out[8];
      std::size_t length = 0;
      if (!Cp932ToUtf8(pair, out, sizeof out, length)) {
        continue;
      }
      ++converting;
      const std::string character(out, length);
      SCOPED_TRACE(character);
      EXPECT_EQ(character, test::Cp932ToUtf8(pair));
      EXPECT_EQ(characters.count(character), 1u);
    }
  }
  EXPECT_EQ(converting, characters.size());
}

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

TEST(TextBuilder, KeepsTheTextTerminatedAndStopsAtThePieceThatDoesNotFit) {
  char buffer[10];
  std::memset(buffer, '#', sizeof buffer);
  TextBuilder text(buffer, 8);
  text.Append("ab");
  text.AppendInteger(-12);
  text.Append('c');
  EXPECT_TRUE(text.Whole());
  EXPECT_EQ(text.Text(), "ab-12c");
  EXPECT_EQ(buffer[6], '\0');
  text.Append("de");  // 8 bytes and the terminator: one too many
  text.Append('d');   // would fit, but comes after a piece left out
  EXPECT_FALSE(text.Whole());
  EXPECT_EQ(text.Text(), "ab-12c");
  EXPECT_EQ(std::string(buffer + 8, 2), "##");
  text.Clear();
  text.AppendHundredths(-5);
  EXPECT_TRUE(text.Whole());
  EXPECT_EQ(text.Text(), "-0.05");
}

}  // namespace
}  // namespace zorep
