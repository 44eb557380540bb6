// The small helpers every layer shares: bounded texts and the parts of paths.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/path.h"
#include "base/text.h"

namespace zorep {
namespace {

TEST(TextBuilder, AllPartsOrNothing) {
  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  TextBuilder fits(buffer, sizeof buffer);
  EXPECT_TRUE(fits.Append("abc").Append("defgh", 4).Fits());
  EXPECT_STREQ(buffer, "abcdefg");
  EXPECT_EQ(fits.Length(), 7u);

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
  char small[4];
  EXPECT_FALSE(FolderOf("/abcd/e", small, sizeof small, '/')) << "a folder that does not fit";
}

}  // namespace
}  // namespace zorep
