// Every code page 932 text of zorep, decoded and compared with what it says.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "report/stage_report.h"
#include "report/stage_titles.h"
#include "support/expected_texts.h"
#include "support/test_support.h"
#include "ui/win32/dialog_words.h"
#include "ui/words.h"

namespace zorep {
namespace {

using platform::FileError;
using test::Cp932ToUtf8;
using ui::CauseOf;
using ui::DialogOf;
using ui::Language;
using ui::TextOf;
using ui::TitleOf;
namespace readable = test::readable;

// Each part followed by its NUL; the literal's own NUL closes the list.
template <std::size_t Count>
std::string NulSeparated(const char* const (&parts)[Count]) {
  std::string joined;
  for (const char* part : parts) {
    joined += part;
    joined += '\0';
  }
  return joined;
}

struct TextCase {
  const char* name;
  std::string bytes;  // the constant without the literal's own NUL
  std::string says;
};

// A constant of the sources: its name and its bytes.
#define CONSTANT(constant) #constant, std::string(constant, sizeof constant - 1)

TEST(Cp932Texts, EachTextSaysWhatItStandsFor) {
  const TextCase texts[] = {
      {CONSTANT(win32::kOpenTitle), readable::kOpenTitle},
      {CONSTANT(win32::kSaveTitle), readable::kSaveTitle},
      {CONSTANT(win32::kOpenFilter), NulSeparated(readable::kOpenFilter)},
      {CONSTANT(win32::kSaveFilter), NulSeparated(readable::kSaveFilter)},
      {CONSTANT(win32::kNotSaveFileText), readable::kNotSaveFile},
      {CONSTANT(win32::kReplaceExtendedText), readable::kReplaceExtended},
      {CONSTANT(win32::kCannotCreateText), readable::kCannotCreate},
      {CONSTANT(win32::kWriteFailedText), readable::kWriteFailed},
      {CONSTANT(win32::kWriteFailedLeftoverText), readable::kWriteFailedLeftover},
      {CONSTANT(win32::kWrittenUnconfirmedText), readable::kWrittenUnconfirmed},
      {CONSTANT(win32::kCannotOpenSaveText), readable::kCannotOpenSave},
      {CONSTANT(win32::kOutputFailedText), readable::kOutputFailed},
      {CONSTANT(win32::kDialogFailedText), readable::kDialogFailed},
      {CONSTANT(win32::kMissingCause), readable::kMissingCause},
      {CONSTANT(win32::kNoAccessCause), readable::kNoAccessCause},
      {CONSTANT(win32::kInUseCause), readable::kInUseCause},
      {CONSTANT(win32::kNoSpaceCause), readable::kNoSpaceCause},
      {CONSTANT(win32::kNotRegularFileCause), readable::kNotRegularFileCause},
      {CONSTANT(win32::kNameTooLongCause), readable::kNameTooLongCause},
      {CONSTANT(win32::kReadOnlyCause), readable::kReadOnlyCause},
      {CONSTANT(kHeaderLabel), readable::kHeaderLabel},
      {CONSTANT(kDaysUnit), readable::kDaysUnit},
      {CONSTANT(kColumnLabels), readable::kColumnLabels},
  };
  for (const TextCase& text : texts) {
    SCOPED_TRACE(text.name);
    EXPECT_EQ(Cp932ToUtf8(text.bytes), text.says);
  }
}

#undef CONSTANT

TEST(Cp932Texts, FiltersEndInADoubleNul) {
  using win32::kOpenFilter;
  using win32::kSaveFilter;
  EXPECT_EQ(std::string(kOpenFilter + sizeof kOpenFilter - 2, 2), std::string("\0\0", 2));
  EXPECT_EQ(std::string(kSaveFilter + sizeof kSaveFilter - 2, 2), std::string("\0\0", 2));
}

bool IsLeadByteOf932(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Each title: 3 to 10 double-byte characters, then blanks to 20 bytes, then
// the terminating zero; and it reads as the title it stands for.
TEST(StageTitles, ShapeAndText) {
  for (int n = 0; n < kStageCount; ++n) {
    SCOPED_TRACE("stage " + std::to_string(n + 1));
    const char* title = StageTitles[n];
    ASSERT_EQ(title[kStageTitleLength], '\0');
    std::size_t length = 0;
    while (length < kStageTitleLength &&
           IsLeadByteOf932(static_cast<unsigned char>(title[length]))) {
      EXPECT_NE(title[length + 1], '\0');
      length += 2;
    }
    EXPECT_GE(length, 6u);
    for (std::size_t i = length; i < kStageTitleLength; ++i) {
      EXPECT_EQ(title[i], ' ') << "byte " << i;
    }
    EXPECT_EQ(Cp932ToUtf8(std::string(title, length)), readable::kStageTitles[n]);
  }
}

// Each front end says the run's words its own way; in Japanese the terminal
// says exactly what the Windows program's dialogs and message boxes say, and
// in English it says it in ASCII.
TEST(Words, InJapaneseTheWindowsTextsAndInEnglishAscii) {
  const auto expectSame = [](const char* said, const char* english, const std::string& cp932) {
    SCOPED_TRACE(said);
    EXPECT_EQ(said, test::Cp932ToUtf8(cp932));
    EXPECT_EQ(std::string(english).find_first_not_of(
                  "\n !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
                  "abcdefghijklmnopqrstuvwxyz{|}~"),
              std::string::npos)
        << english;
  };
  for (const FileDialog dialog : {FileDialog::kOpenSave, FileDialog::kSaveReport}) {
    char name[1] = {};
    expectSame(TitleOf(dialog, Language::kJapanese), TitleOf(dialog, Language::kEnglish),
               win32::DialogRecordFor({dialog, name, 1, ""}, Language::kJapanese).title);
  }
  for (int i = 0; i < static_cast<int>(Message::kCount); ++i) {
    const auto message = static_cast<Message>(i);
    win32::MessageBoxText box;
    win32::ComposeMessage(message, FileError::kNone, Language::kJapanese, box);
    expectSame(TextOf(message, Language::kJapanese), TextOf(message, Language::kEnglish), box.text);
    EXPECT_EQ(TitleOf(DialogOf(message), Language::kJapanese), test::Cp932ToUtf8(box.caption));
  }
  for (int i = 0; i < static_cast<int>(Question::kCount); ++i) {
    const auto question = static_cast<Question>(i);
    win32::MessageBoxText box;
    win32::ComposeQuestion(question, Language::kJapanese, box);
    // The dialogs ask with the full-width question mark of Japanese text;
    // the terminal keeps the one its users have always seen.
    std::string windows = box.text;
    const std::string fullWidth = "\x81\x48";  // "？"
    ASSERT_EQ(windows.substr(windows.size() - 2), fullWidth);
    windows.replace(windows.size() - 2, 2, "?");
    expectSame(TextOf(question, Language::kJapanese), TextOf(question, Language::kEnglish),
               windows);
    EXPECT_EQ(TitleOf(DialogOf(question), Language::kJapanese), test::Cp932ToUtf8(box.caption));
  }
  for (int i = 0; i < static_cast<int>(FileError::kCount); ++i) {
    const auto cause = static_cast<FileError>(i);
    win32::MessageBoxText withCause;
    win32::MessageBoxText without;
    win32::ComposeMessage(Message::kCannotCreate, cause, Language::kJapanese, withCause);
    win32::ComposeMessage(Message::kCannotCreate, FileError::kNone, Language::kJapanese, without);
    const std::string windows(withCause.text);
    const char* const japanese = CauseOf(cause, Language::kJapanese);
    SCOPED_TRACE(i);
    ASSERT_EQ(japanese == nullptr, CauseOf(cause, Language::kEnglish) == nullptr);
    if (japanese == nullptr) {
      EXPECT_EQ(windows, without.text) << "no cause line on either front end";
    } else {
      expectSame(japanese, CauseOf(cause, Language::kEnglish),
                 windows.substr(std::string(without.text).size() + 1));
    }
  }
}

// In English the Windows program says what the terminal says in English,
// in UTF-8, with the English filters.
TEST(Words, InEnglishTheWindowsProgramSaysTheTerminalsWords) {
  char name[1] = {};
  const win32::DialogRecord open =
      win32::DialogRecordFor({FileDialog::kOpenSave, name, 1, ""}, Language::kEnglish);
  EXPECT_STREQ(open.title, "Zanteros data export - choose the save file");
  EXPECT_EQ(std::string(open.filter, sizeof win32::kOpenFilterEnglish - 1),
            std::string("Zanteros save data (*.dat)\0*.dat\0", 33));
  EXPECT_EQ(open.codePage, win32::kCodePageUtf8);
  const win32::DialogRecord save =
      win32::DialogRecordFor({FileDialog::kSaveReport, name, 1, ""}, Language::kEnglish);
  EXPECT_STREQ(save.title, "Zanteros data export - choose the report file");
  EXPECT_EQ(save.flags, 6u);

  win32::MessageBoxText box;
  win32::ComposeMessage(Message::kCannotCreate, FileError::kNoAccess, Language::kEnglish, box);
  EXPECT_STREQ(box.text, "The report file could not be created.\nAccess was denied.");
  EXPECT_STREQ(box.caption, "Zanteros data export - choose the report file");
  EXPECT_EQ(box.codePage, win32::kCodePageUtf8);
  win32::ComposeMessage(Message::kNotSaveFile, FileError::kNone, Language::kEnglish, box);
  EXPECT_STREQ(box.text, "This is not a Zanteros save file.");
  EXPECT_STREQ(box.caption, "Zanteros data export - choose the save file");
  win32::ComposeQuestion(Question::kReplaceExtended, Language::kEnglish, box);
  EXPECT_STREQ(box.text, "The name with .txt added at its end already exists.\nReplace it?");
}

}  // namespace
}  // namespace zorep
