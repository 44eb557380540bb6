// The small helpers every layer shares: bounded texts and the parts of paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "base/line_reader.h"
#include "base/path.h"
#include "base/text.h"

namespace zorep {
namespace {

// The buffer starts as all x, so a missing terminator would show in EXPECT_STREQ; abc plus the
// first 4 bytes of defgh make 7, which with the terminator fill the 8 bytes exactly.
TEST(TextBuilder, AllPartsOrNothing) {
  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  TextBuilder fits(buffer, sizeof buffer);
  EXPECT_TRUE(fits.Append("abc").Append("defgh", 4).Fits());
  EXPECT_STREQ(buffer, "abcdefg");
  EXPECT_EQ(fits.Length(), 7u);

  // abcd and efgh need 8 bytes plus a terminator, one more than the buffer holds; the i appended
  // afterwards does not bring the builder back, and the buffer is left empty with length 0.
  TextBuilder overflows(buffer, sizeof buffer);
  EXPECT_FALSE(overflows.Append("abcd").Append("efgh").Append("i").Fits())
      << "a part that does not fit with its terminator";
  EXPECT_STREQ(buffer, "") << "never a text cut short";
  EXPECT_EQ(overflows.Length(), 0u);

  TextBuilder none(buffer, 0);
  EXPECT_FALSE(none.Append("").Fits()) << "no room even for the terminator";
}

TEST(Text, BlanksAndQuotesAroundAValue) {
  struct Case {
    const char* text;
    const char* trimmed;
    const char* unquoted;
  } const cases[] = {
      {"  a b \t\r", "a b", "a b"}, {"\"/x y\"", "\"/x y\"", "/x y"},
      {" '/x' ", "'/x'", "/x"},     {"'/x\"", "'/x\"", "'/x\""},
      {"\"", "\"", "\""},           {" \t ", "", ""},
  };
  // TrimBlanks strips spaces, tabs and CR from both ends by moving the pointer and length; Unquote
  // then drops only a matching pair of quotes, so a lone quote or a mismatched pair stays.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const char* text = c.text;
    std::size_t length = std::strlen(text);
    TrimBlanks(text, length);
    EXPECT_EQ(std::string(text, length), c.trimmed);
    Unquote(text, length);
    EXPECT_EQ(std::string(text, length), c.unquoted);
  }
}

// Bytes of a text, a few at a time.
struct TextSource {
  std::string text;
  std::size_t at = 0;
  // Hands out at most 7 bytes per call, so lines cross chunk edges; it returns 0 once the text is
  // used up.
  static std::size_t Read(void* context, char* buffer, std::size_t capacity) {
    auto& source = *static_cast<TextSource*>(context);
    const std::size_t count = std::min<std::size_t>({capacity, 7, source.text.size() - source.at});
    source.text.copy(buffer, count, source.at);
    source.at += count;
    return count;
  }
};

// Lines with and without their LF, and a line that runs past its bound:
// refused after that many bytes, and nothing is read after it.
TEST(LineReader, LinesTheirEndsAndABoundedLine) {
  // The CR before the LF is not part of the line; the 100 x bytes run past both the 50 given as
  // the bound and the 16-byte line buffer.
  TextSource source{"one\r\ntwo\n" + std::string(100, 'x') + "\nnever read\n"};
  LineReader reader({&source, TextSource::Read}, ~std::size_t{0}, 50);
  char line[16];
  std::size_t length = 0;
  bool tooLong = false;
  ASSERT_TRUE(reader.Next(line, sizeof line, length, tooLong));
  EXPECT_EQ(std::string(line, length), "one");
  EXPECT_TRUE(reader.LineEnded());
  ASSERT_TRUE(reader.Next(line, sizeof line, length, tooLong));
  EXPECT_EQ(std::string(line, length), "two");
  ASSERT_TRUE(reader.Next(line, sizeof line, length, tooLong));
  EXPECT_TRUE(tooLong);
  EXPECT_FALSE(reader.LineEnded());
  // After a too-long line the reader gives nothing more, so the line never read is never returned.
  EXPECT_FALSE(reader.Next(line, sizeof line, length, tooLong)) << "the rest is the end";
  EXPECT_LE(source.at, 11u + 50u + 7u) << "read no further than the bound and one chunk";

  // A last line without an LF still comes back, with LineEnded false.
  TextSource unended{"last"};
  LineReader last({&unended, TextSource::Read}, ~std::size_t{0});
  ASSERT_TRUE(last.Next(line, sizeof line, length, tooLong));
  EXPECT_EQ(std::string(line, length), "last");
  EXPECT_FALSE(tooLong);
  EXPECT_FALSE(last.LineEnded());
}

// A root keeps its separator (/ and D:\), a bare name has no folder so the call returns false, and
// a UNC path's folder is its share.
TEST(PathParts, TheFolderOfAPath) {
  struct Case {
    const char* path;
    char separator;
    const char* folder;  // null: none
  } const cases[] = {
      {"/a/b/Save00.dat", '/', "/a/b"}, {"/Save00.dat", '/', "/"},
      {"Save00.dat", '/', nullptr},     {"C:\\Games\\save\\Save00.dat", '\\', "C:\\Games\\save"},
      {"D:\\Save03.dat", '\\', "D:\\"}, {"\\\\server\\share\\a.dat", '\\', "\\\\server\\share"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    char folder[kPathCapacity];
    EXPECT_EQ(FolderOf(c.path, folder, sizeof folder, c.separator), c.folder != nullptr);
    if (c.folder != nullptr) {
      EXPECT_STREQ(folder, c.folder);
    }
  }
  // /abcd needs 6 bytes with its terminator, more than the 4 given.
  char small[4];
  EXPECT_FALSE(FolderOf("/abcd/e", small, sizeof small, '/')) << "a folder that does not fit";
}

}  // namespace
}  // namespace zorep
