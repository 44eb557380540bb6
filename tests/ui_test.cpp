// What every front end shares: the choice of language, how a name is
// shown in a line of text, and what the command
// line asks of the run's front end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "support/expected_texts.h"
#include "ui/command_line/command_line.h"
#include "ui/language.h"
#include "ui/visible_name.h"
#include "ui/words.h"

namespace zorep::ui {
namespace {

// LanguageOf checks the three values in the order LC_ALL, LC_MESSAGES, LANG, and the first one set
// and non-empty decides. An empty value is passed over: {"", "", "ja_JP.eucJP"} skips two and
// reaches LANG, so the result is Japanese whatever the encoding. A set value stops the search even
// when it names English, as "C" over a Japanese LANG shows. With nothing set, the result is
// English.
TEST(Language, FromTheFirstLocaleVariableSet) {
  // Each variable is a nullable C string, and nullptr stands for a variable that is not set at
  // all, which differs from the empty string.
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
    // A nullptr cannot be joined into the trace, so an unset variable shows as "-". A failing row
    // then reads, for example, "C/-/ja_JP.UTF-8".
    SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "-") + "/" + (c.lcMessages ? c.lcMessages : "-") +
                 "/" + (c.lang ? c.lang : "-"));
    // The values are passed in rather than read from the environment, so the table needs no setenv
    // and leaves the process as it was.
    EXPECT_EQ(LanguageOf(c.lcAll, c.lcMessages, c.lang), c.expected);
  }
}

// The name a system gives its interface's language ("ja" on a Japanese
// Windows) or a locale's name.
TEST(Language, ANameThatStartsWithJaIsJapanese) {
  // The rows show that the test needs both letters and their case. "j" and "jA_JP" are English,
  // and null and empty names fall back to English.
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
    // A null name is replaced by "(null)", because the trace is built from a C string.
    SCOPED_TRACE(c.name != nullptr ? c.name : "(null)");
    EXPECT_EQ(LanguageNamed(c.name), c.expected);
  }
}

TEST(VisibleName, ControlsAndBrokenBytesAreShownAsEscapes) {
  // The C1 row splits its literal in two, because a hex escape would otherwise take the following
  // "31" as more hex digits.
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
    // The longest shown form has to fit these 128 bytes; a row that outgrows the buffer fails at
    // Fits before its text is compared.
    char buffer[128];
    TextBuilder text(buffer);
    AppendVisibleName(text, c.name);
    EXPECT_TRUE(text.Fits());
    EXPECT_EQ(text.View(), c.shown);
  }
}

// --dialogs and --terminal choose the run's front end, the last one given
// counting; without either the choice is left to the system.  An export
// asks nothing, whichever is given.
TEST(CommandLine, TheFrontEndAskedFor) {
  // runDialogs is compared with whether the action is kRun, and dropped with the parsed save name.
  // In the rows, an option is read even after a file name, and "--" ends the options, so a
  // "--dialogs" after it becomes the save.
  struct Case {
    std::vector<const char*> arguments;
    bool runDialogs;
    FrontEndRequest frontEnd;
    const char* dropped;
  } const cases[] = {
      {{"zorep"}, true, FrontEndRequest::kAutomatic, nullptr},
      {{"zorep", "--dialogs"}, true, FrontEndRequest::kDialogs, nullptr},
      {{"zorep", "--terminal", "game.dat"}, true, FrontEndRequest::kTerminal, "game.dat"},
      {{"zorep", "game.dat", "--dialogs"}, true, FrontEndRequest::kDialogs, "game.dat"},
      {{"zorep", "--dialogs", "--terminal"}, true, FrontEndRequest::kTerminal, nullptr},
      {{"zorep", "--terminal", "--dialogs"}, true, FrontEndRequest::kDialogs, nullptr},
      {{"zorep", "--", "--dialogs"}, true, FrontEndRequest::kAutomatic, "--dialogs"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const char* argument : c.arguments) {
      // The arguments are joined with spaces only to label the trace of a failing row.
      line += std::string(argument) + " ";
    }
    SCOPED_TRACE(line);
    const command_line::CommandLine parsed =
        command_line::Parse(static_cast<int>(c.arguments.size()), c.arguments.data());
    EXPECT_EQ(parsed.action == command_line::Action::kRun, c.runDialogs);
    EXPECT_EQ(parsed.frontEnd, c.frontEnd);
    // EXPECT_STREQ treats two null pointers as equal, so rows without a file expect no save.
    EXPECT_STREQ(parsed.save, c.dropped);
  }
}

// What each command line asks for, read and nothing more: the action, the
// format and the names, or what is wrong with it.
TEST(CommandLine, WhatEachLineAsksFor) {
  using command_line::Action;
  using command_line::Misuse;
  // culprit is the part of the line that is named in the error. For an unknown format it is only
  // the value ("pdf" of "--format=pdf"), for an unknown option the whole argument
  // ("--formats=json"), and for a missing value the option's name.
  struct Case {
    std::vector<const char*> arguments;
    Action action;
    Misuse misuse;
    const char* culprit;
    ReportFormat format;
    // A help or version request wins over anything else on the line: "-V --bogus" is a version
    // request and no error, and "a.dat --help" asks for help.
    const char* save;
    const char* report;
  } const cases[] = {
      {{"zorep", "a.dat", "b.txt"},
       Action::kExport,
       Misuse::kNone,
       nullptr,
       ReportFormat::kReport,
       "a.dat",
       "b.txt"},
      {{"zorep", "--format=csv", "a.dat", "-"},
       Action::kExport,
       Misuse::kNone,
       nullptr,
       ReportFormat::kCsv,
       "a.dat",
       "-"},
      {{"zorep", "--format", "json", "--", "-a.dat", "b"},
       Action::kExport,
       Misuse::kNone,
       nullptr,
       ReportFormat::kJson,
       "-a.dat",
       "b"},
      {{"zorep", "-V", "--bogus"},
       Action::kVersion,
       Misuse::kNone,
       nullptr,
       ReportFormat::kReport,
       nullptr,
       nullptr},
      {{"zorep", "a.dat", "--help"},
       Action::kHelp,
       Misuse::kNone,
       nullptr,
       ReportFormat::kReport,
       nullptr,
       nullptr},
      {{"zorep", "--bogus"},
       Action::kUsageError,
       Misuse::kUnknownOption,
       "--bogus",
       ReportFormat::kReport,
       nullptr,
       nullptr},
      {{"zorep", "--format=pdf", "a", "b"},
       Action::kUsageError,
       Misuse::kUnknownFormat,
       "pdf",
       ReportFormat::kReport,
       nullptr,
       nullptr},
      {{"zorep", "a", "b", "c"},
       Action::kUsageError,
       Misuse::kExtraArgument,
       "c",
       ReportFormat::kReport,
       nullptr,
       nullptr},
      {{"zorep", "--format=text", "a"},
       Action::kUsageError,
       Misuse::kMissingOperands,
       nullptr,
       ReportFormat::kReport,
       nullptr,
       nullptr},
      // The format's name forgotten: at the end, empty, an option in its
      // place, or a name taken for it that leaves SAVE or REPORT missing.
      {{"zorep", "a.dat", "b.txt", "--format"},
       Action::kUsageError,
       Misuse::kMissingValue,
       "--format",
       ReportFormat::kReport,
       nullptr,
       nullptr},
      {{"zorep", "--format=", "a.dat", "b.txt"},
       Action::kUsageError,
       Misuse::kMissingValue,
       "--format",
       ReportFormat::kReport,
       nullptr,
       nullptr},
      {{"zorep", "--format", "--", "a.dat", "b.txt"},
       Action::kUsageError,
       Misuse::kMissingValue,
       "--format",
       ReportFormat::kReport,
       nullptr,
       nullptr},
      {{"zorep", "--format", "a.dat"},
       Action::kUsageError,
       Misuse::kMissingValue,
       "--format",
       ReportFormat::kReport,
       nullptr,
       nullptr},
      {{"zorep", "--format", "a.dat", "b.csv"},
       Action::kUsageError,
       Misuse::kMissingValue,
       "--format",
       ReportFormat::kReport,
       nullptr,
       nullptr},
      // A wrong name where SAVE and REPORT both follow is an unknown format.
      {{"zorep", "--format", "xml", "a.dat", "b.csv"},
       Action::kUsageError,
       Misuse::kUnknownFormat,
       "xml",
       ReportFormat::kReport,
       nullptr,
       nullptr},
      {{"zorep", "--format", "-", "-", "-"},
       Action::kUsageError,
       Misuse::kUnknownFormat,
       "-",
       ReportFormat::kReport,
       nullptr,
       nullptr},
      {{"zorep", "--format=json", "-", "-"},
       Action::kExport,
       Misuse::kNone,
       nullptr,
       ReportFormat::kJson,
       "-",
       "-"},
      {{"zorep", "--formats=json", "a", "b"},
       Action::kUsageError,
       Misuse::kUnknownOption,
       "--formats=json",
       ReportFormat::kReport,
       nullptr,
       nullptr},
  };
  // Rows about a separate "--format" show that the word after it is taken as the value only while
  // SAVE and REPORT still follow. "--format a.dat" therefore counts as a missing value, while
  // "--format - - -" takes the first "-" as an unknown format.
  for (const Case& c : cases) {
    std::string text;
    for (const char* argument : c.arguments) {
      text += std::string(argument) + " ";
    }
    SCOPED_TRACE(text);
    const command_line::CommandLine line =
        command_line::Parse(static_cast<int>(c.arguments.size()), c.arguments.data());
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.misuse, c.misuse);
    EXPECT_STREQ(line.culprit, c.culprit);
    // Format and names are only checked for an export; for other actions this test leaves their
    // values open.
    if (c.action == Action::kExport) {
      EXPECT_EQ(line.format, c.format);
      EXPECT_STREQ(line.save, c.save);
      EXPECT_STREQ(line.report, c.report);
    }
  }
}

// --compare names the older save, for any format but the report's fixed
// form; "-" is standard input there too.
TEST(CommandLine, TheOlderSaveToCompareWith) {
  using command_line::Action;
  using command_line::Misuse;
  // older is expected even in the kCompareReport rows, where --compare is given without a format
  // or with the report's own, so the name is kept there as well as refused.
  const struct {
    std::vector<const char*> arguments;
    Action action;
    Misuse misuse;
    const char* older;
  } cases[] = {
      {{"zorep", "--format=csv", "--compare=old.dat", "a.dat", "b.csv"},
       Action::kExport,
       Misuse::kNone,
       "old.dat"},
      {{"zorep", "--compare", "old.dat", "--format", "html", "a.dat", "-"},
       Action::kExport,
       Misuse::kNone,
       "old.dat"},
      {{"zorep", "--format=json", "--compare=-", "a.dat", "-"},
       Action::kExport,
       Misuse::kNone,
       "-"},
      {{"zorep", "--format=text", "a.dat", "b.txt"}, Action::kExport, Misuse::kNone, nullptr},
      {{"zorep", "--compare=old.dat", "a.dat", "b.txt"},
       Action::kUsageError,
       Misuse::kCompareReport,
       "old.dat"},
      {{"zorep", "--format=report", "--compare=old.dat", "a.dat", "b.txt"},
       Action::kUsageError,
       Misuse::kCompareReport,
       "old.dat"},
      {{"zorep", "--format=csv", "a.dat", "b.csv", "--compare"},
       Action::kUsageError,
       Misuse::kMissingValue,
       nullptr},
      {{"zorep", "--format=csv", "--compare=", "a.dat", "b.csv"},
       Action::kUsageError,
       Misuse::kMissingValue,
       nullptr},
  };
  for (const auto& c : cases) {
    std::string text;
    for (const char* argument : c.arguments) {
      text += std::string(argument) + " ";
    }
    SCOPED_TRACE(text);
    const command_line::CommandLine line =
        command_line::Parse(static_cast<int>(c.arguments.size()), c.arguments.data());
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.misuse, c.misuse);
    EXPECT_STREQ(line.older, c.older);
    // For a missing value, the option name "--compare" is the culprit while older stays null.
    // "--compare=" with nothing after the sign counts as missing too.
    if (c.misuse == Misuse::kMissingValue) {
      EXPECT_STREQ(line.culprit, "--compare");
    }
  }
}

// A missing value is named as one, with status 2, in the user's language.
TEST(CommandLine, AMissingValueIsNamedInBothLanguages) {
  const struct {
    Language language;
    std::string says;
  } cases[] = {
      {Language::kEnglish,
       "zorep: the option \"--format\" needs a value: report, text, csv, json or html; "
       "usage: zorep"},
      {Language::kJapanese,
       std::string("zorep: ") + test::readable::kMissingFormatValue + "; 使い方: zorep"},
  };
  // The line is parsed once and reused, because the language is a parameter of CarryOut and not
  // part of the command line.
  const char* const arguments[] = {"zorep", "game.dat", "--format"};
  const command_line::CommandLine line = command_line::Parse(3, arguments);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    // The message goes to standard error, so standard error is captured around each call.
    testing::internal::CaptureStderr();
    const int status = command_line::CarryOut(line, "0", c.language, nullptr);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 2);
    // Only the start of the message is compared, so what follows "usage: zorep" is not fixed here.
    EXPECT_EQ(said.substr(0, c.says.size()), c.says);
    // The first newline has to be the last character, so the message is a single line.
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line";
  }
}

// Several save files at once are dropped saves, a run for each, where saves
// are dropped: on the Windows program, or with --dialogs or --terminal (the
// desktop entry).  Anywhere else, and whenever one of them is no save or
// --format is given, the command line means what it says.
TEST(CommandLine, SeveralSavesAreDroppedSaves) {
  using command_line::Action;
  // A ".dat" ending alone marks a save, so TakeDroppedSaves can be tested without any file on
  // disk.
  const auto isSave = [](const char* path) { return std::string(path).ends_with(".dat"); };
  struct Case {
    std::vector<const char*> arguments;
    // dropping stands for a run where saves are dropped on the program. The --dialogs and
    // --terminal rows reach kRunEach even when it is false.
    bool dropping;
    // Without dropping, two saves read as SAVE and REPORT (an export), and three are an extra
    // argument. Whenever one name is not a save or --format is given, parsing stays as it is. One
    // save is a plain run, and nine are refused while three are taken.
    Action action;
  } const cases[] = {
      {{"zorep", "a.dat", "b.dat"}, true, Action::kRunEach},
      {{"zorep", "a.dat", "b.dat", "c.dat"}, true, Action::kRunEach},
      {{"zorep", "--dialogs", "a.dat", "b.dat", "c.dat"}, false, Action::kRunEach},
      {{"zorep", "--terminal", "a.dat", "b.dat"}, false, Action::kRunEach},
      {{"zorep", "a.dat", "b.dat"}, false, Action::kExport},
      {{"zorep", "a.dat", "b.dat", "c.dat"}, false, Action::kUsageError},
      {{"zorep", "a.dat", "report.txt"}, true, Action::kExport},
      {{"zorep", "a.dat", "b.dat", "c.txt"}, true, Action::kUsageError},
      {{"zorep", "--format=csv", "a.dat", "b.dat"}, true, Action::kExport},
      {{"zorep", "a.dat"}, true, Action::kRun},
      {{"zorep", "a.dat", "b.dat", "c.dat", "d.dat", "e.dat", "f.dat", "g.dat", "h.dat", "i.dat"},
       true,
       Action::kUsageError},
  };
  for (const Case& c : cases) {
    std::string text;
    for (const char* argument : c.arguments) {
      text += std::string(argument) + " ";
    }
    SCOPED_TRACE(text + (c.dropping ? "(dropping)" : ""));
    // The line is not const: TakeDroppedSaves takes it by reference and may rewrite its action.
    command_line::CommandLine line =
        command_line::Parse(static_cast<int>(c.arguments.size()), c.arguments.data());
    command_line::TakeDroppedSaves(line, c.dropping, isSave);
    EXPECT_EQ(line.action, c.action);
    if (c.action == Action::kRunEach) {
      int names = 0;
      for (const char* argument : c.arguments) {
        names += isSave(argument) ? 1 : 0;
      }
      // nameCount has to equal the number of ".dat" arguments, so the program's name and --dialogs
      // or --terminal are not counted as saves.
      EXPECT_EQ(line.nameCount, names);
    }
  }
}

}  // namespace
}  // namespace zorep::ui
