// The help of the Windows programs: it speaks of zorep.exe and zorep.com
// alone, and its short form for a message box fits any screen.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "ui/command_line/windows_help.h"
#include "ui/language.h"

namespace zorep::command_line {
namespace {

constexpr ui::Language kLanguages[] = {ui::Language::kEnglish, ui::Language::kJapanese};

// The columns of a line of UTF-8 on a console: an ASCII letter takes one,
// any other character (Japanese, here) two.
int Columns(std::string_view line) {
  int columns = 0;
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      columns += 1;
    } else if (byte >= 0xC0) {
      columns += 2;
    }
  }
  return columns;
}

// Fails for each line wider than `most` columns; returns the number of lines.
int CheckLines(std::string_view text, int most) {
  int lines = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    EXPECT_NE(end, std::string_view::npos) << "the text ends without a line end";
    const std::string_view line = text.substr(0, end);
    EXPECT_LE(Columns(line), most) << line;
    ++lines;
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

// What only the Linux program has: its prompts, the desktop's dialogs and
// the Wine prefixes it searches.
constexpr const char* kLinuxWords[] = {"zenity",     "kdialog", "Wine",  "WINEPREFIX", "--dialogs",
                                       "--terminal", "--hold",  "Linux", "Flatpak",    "DISPLAY",
                                       "Proton",     "Lutris",  "~"};

TEST(WindowsHelp, SpeaksOfTheWindowsProgramsAlone) {
  for (const ui::Language language : kLanguages) {
    for (const char* text :
         {WindowsHelp(language), WindowsHelpBox(language), WindowsUsage(language)}) {
      const std::string_view help(text);
      SCOPED_TRACE(std::string(help.substr(0, 40)));
      for (const char* word : kLinuxWords) {
        EXPECT_EQ(help.find(word), std::string_view::npos) << word;
      }
      if (text != WindowsUsage(language)) {  // the usage is part of a line
        CheckLines(help, kMostHelpColumns);
      }
    }
    const std::string_view help(WindowsHelp(language));
    for (const char* word : {"zorep.com", "zorep.exe", "--format=", "report", "text", "csv", "json",
                             "--help", "--version", "\"-\""}) {
      EXPECT_NE(help.find(word), std::string_view::npos) << word;
    }
  }
}

// Without a console, zorep.exe shows the short form in a message box: a few
// short lines that name the console program and its whole help.
TEST(WindowsHelp, TheBoxFitsAnyScreen) {
  for (const ui::Language language : kLanguages) {
    const std::string_view box(WindowsHelpBox(language));
    SCOPED_TRACE(std::string(box.substr(0, 40)));
    EXPECT_LE(CheckLines(box, 64), kMostHelpBoxLines);
    for (const char* word : {"zorep.exe", "zorep --help", "zorep --format=csv"}) {
      EXPECT_NE(box.find(word), std::string_view::npos) << word;
    }
  }
}

}  // namespace
}  // namespace zorep::command_line
