// What every front end shares: the choice of language and how a name is
// shown in a line of text.
#include <gtest/gtest.h>

#include <string>

#include "base/text.h"
#include "ui/language.h"
#include "ui/visible_name.h"

namespace zorep::ui {
namespace {

TEST(Language, FromTheFirstLocaleVariableSet) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    Language expected;
  } const cases[] = {
      {nullptr, nullptr, "ja_JP.UTF-8", Language::kJapanese},
      {nullptr, nullptr, "ja", Language::kJapanese},
      {nullptr, nullptr, "en_US.UTF-8", Language::kEnglish},
      {nullptr, nullptr, "C", Language::kEnglish},
      {nullptr, nullptr, nullptr, Language::kEnglish},
      {"C", nullptr, "ja_JP.UTF-8", Language::kEnglish},
      {"", "ja_JP.UTF-8", "en_US.UTF-8", Language::kJapanese},
      {"", "", "ja_JP.eucJP", Language::kJapanese},
      {"en_GB.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8", Language::kEnglish},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "-") + "/" + (c.lcMessages ? c.lcMessages : "-") +
                 "/" + (c.lang ? c.lang : "-"));
    EXPECT_EQ(LanguageOf(c.lcAll, c.lcMessages, c.lang), c.expected);
  }
}

// The name a system gives its interface's language ("ja" on a Japanese
// Windows) or a locale's name.
TEST(Language, ANameThatStartsWithJaIsJapanese) {
  struct Case {
    const char* name;
    Language expected;
  } const cases[] = {
      {"ja", Language::kJapanese},   {"ja_JP.UTF-8", Language::kJapanese},
      {"en", Language::kEnglish},    {"j", Language::kEnglish},
      {"", Language::kEnglish},      {nullptr, Language::kEnglish},
      {"jA_JP", Language::kEnglish},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name != nullptr ? c.name : "(null)");
    EXPECT_EQ(LanguageNamed(c.name), c.expected);
  }
}

TEST(VisibleName, ControlsAndBrokenBytesAreShownAsEscapes) {
  struct Case {
    const char* name;
    const char* shown;
  } const cases[] = {
      {"/home/u/report.txt", "/home/u/report.txt"},
      {"C:\\ゲーム\\セーブ.dat", "C:\\ゲーム\\セーブ.dat"},
      {"a\x1B]0;owned\x07z", "a\\x1b]0;owned\\x07z"},
      {"\x1B[2J", "\\x1b[2J"},
      {"tab\tdel\x7F", "tab\\x09del\\x7f"},
      {"c1 \xC2\x9B"
       "31m",
       "c1 \\u009b31m"},
      {"lone \x9B and \xFF", "lone \\x9b and \\xff"},
      {"cut \xE3\x81", "cut \\xe3\\x81"},
      {"overlong \xC0\xAF", "overlong \\xc0\\xaf"},
      {"emoji \xF0\x9F\x8E\xAE", "emoji \xF0\x9F\x8E\xAE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    char buffer[128];
    TextBuilder text(buffer);
    AppendVisibleName(text, c.name);
    EXPECT_TRUE(text.Fits());
    EXPECT_EQ(text.View(), c.shown);
  }
}

}  // namespace
}  // namespace zorep::ui
