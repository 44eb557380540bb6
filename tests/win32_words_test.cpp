// How the Windows program shows each dialog, message and question: the
// file dialog record's fields and the message boxes' texts, captions and
// styles, in both languages.  The flags are the system's own values
// (common_dialogs.cpp holds the constants to <windows.h>).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/expected_texts.h"
#include "ui/win32/dialog_words.h"

namespace zorep::win32 {
namespace {

using platform::FileError;
using ui::Language;
namespace readable = test::readable;

// OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, and OFN_OVERWRITEPROMPT |
// OFN_HIDEREADONLY.
constexpr std::uint32_t kOpenFlags = 0x1004;
constexpr std::uint32_t kSaveFlags = 0x6;
// MB_SETFOREGROUND | MB_TOPMOST: a box without an owner window stays in front.
constexpr unsigned kInFront = 0x10000 | 0x40000;
constexpr unsigned kWarningBox = 0x30 | kInFront;  // MB_ICONWARNING
constexpr unsigned kErrorBox = 0x10 | kInFront;    // MB_ICONERROR
// MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2: Enter answers No.
constexpr unsigned kQuestionBox = 0x4 | 0x20 | 0x100 | kInFront;

std::vector<std::string> FilterParts(const DialogRecord& record) {
  std::vector<std::string> parts;
  for (const ui::FileFilter& filter : record.filters) {
    parts.emplace_back(ui::TextOf(filter, record.language));
    parts.emplace_back(filter.pattern);
  }
  return parts;
}

TEST(Win32Words, EachDialogsRecord) {
  struct Case {
    FileDialog dialog;
    Language language;
    std::vector<std::string> filter;
    std::uint32_t filterIndex;
    std::uint32_t flags;
    std::string title;
  } const cases[] = {
      {FileDialog::kOpenSave,
       Language::kJapanese,
       {readable::kOpenFilter[0], readable::kOpenFilter[1]},
       0,
       kOpenFlags,
       readable::kOpenTitle},
      {FileDialog::kSaveReport,
       Language::kJapanese,
       {readable::kSaveFilter[0], readable::kSaveFilter[1], readable::kSaveFilter[2],
        readable::kSaveFilter[3]},
       1,
       kSaveFlags,
       readable::kSaveTitle},
      {FileDialog::kOpenSave,
       Language::kEnglish,
       {"Zanteros save data (*.dat)", "*.dat"},
       0,
       kOpenFlags,
       "Zanteros data export - choose the save file"},
      {FileDialog::kSaveReport,
       Language::kEnglish,
       {"Text files (*.txt)", "*.txt", "All files (*.*)", "*.*"},
       1,
       kSaveFlags,
       "Zanteros data export - choose the report file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    char name[kPathCapacity] = "proposed";
    const DialogRecord record =
        DialogRecordFor({c.dialog, name, kPathCapacity, "start"}, c.language);
    EXPECT_EQ(FilterParts(record), c.filter);
    EXPECT_EQ(record.filterIndex, c.filterIndex);
    EXPECT_EQ(record.flags, c.flags);
    EXPECT_EQ(record.title, c.title);
    EXPECT_EQ(record.file, name);
    EXPECT_EQ(record.maxFile, kPathCapacity);
    EXPECT_STREQ(record.initialFolder, "start");
  }
}

// A dialog starts from what it can take: Wine's dialog breaks with a folder
// of 248 UTF-16 units or more (MAX_PATH - 12), every version with a name of
// 260 (MAX_PATH).  A remembered name whose folder is too long is dropped as
// one whose folder is gone: the dialog starts in the working folder.
TEST(Win32Words, EachDialogStartsWhereItCan) {
  // Paths of this system's form, as the run hands them over.
  const std::string sep(1, kPathSeparator);
  const std::string root = kPathSeparator == '\\' ? "C:\\" : "/";
  const std::string shortFolder = root + std::string(100, 'f');
  const std::string folder247 = root + std::string(247 - root.size(), 'g');
  const std::string folder250 = root + std::string(250 - root.size(), 'g');
  const std::string working = root + "work";
  // U+1F600, four bytes of UTF-8 and two UTF-16 units.
  const std::string emoji = "\xF0\x9F\x98\x80";
  struct Case {
    const char* what;
    std::string proposal;
    std::string initialFolder;
    std::string working;
    std::string file;  // what the dialog starts from
    std::string folder;
  } const cases[] = {
      {"a short name", shortFolder + sep + "Save00.dat", "", working,
       shortFolder + sep + "Save00.dat", ""},
      {"a folder of 247 units", folder247 + sep + "S.dat", "", working, folder247 + sep + "S.dat",
       ""},
      {"a name too long: its folder", shortFolder + sep + std::string(200, 'n'), "", working, "",
       shortFolder},
      {"a folder of 250 units: as if it were gone", folder250 + sep + "S.dat", "", working, "",
       working},
      {"a folder of 124 two-unit characters",
       root +
           [&] {
             std::string text;
             for (int i = 0; i < 124; ++i) {
               text += emoji;
             }
             return text + sep + "S.dat";
           }(),
       "", working, "", working},
      {"and a working folder too long", folder250 + sep + "S.dat", "", folder250, "", ""},
      {"no proposal, a folder too long", "", folder250, working, "", ""},
      {"no proposal, a short folder", "", working, working, "", working},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char name[kPathCapacity] = {};
    c.proposal.copy(name, c.proposal.size());
    DialogRecord record = DialogRecordFor(
        {FileDialog::kOpenSave, name, kPathCapacity, c.initialFolder.c_str()}, Language::kEnglish);
    char folder[kPathCapacity];
    FitDialogStart(record, c.working.c_str(), folder);
    EXPECT_EQ(std::string(record.file), c.file);
    EXPECT_EQ(std::string(record.initialFolder), c.folder);
    if (c.file.empty()) {
      EXPECT_TRUE(std::string(name, kPathCapacity) == std::string(kPathCapacity, '\0'))
          << "the proposal is dropped whole";
    }
  }
}

// Each message under the title of its dialog, with its icon: the file it
// is about above it, a line naming the cause where there is one, and a line
// naming a kept file.
TEST(Win32Words, EachMessageBox) {
  const char* const save = "C:\\saves\\Save03.dat";
  const char* const report = "C:\\reports\\report.txt";
  const char* const copy = "C:\\reports\\report.txt.bak";
  struct Case {
    Notice notice;
    Language language;
    std::string text;
    std::string caption;
    unsigned style;
  } const cases[] = {
      {{Message::kNotSaveFile, FileError::kNone, save},
       Language::kJapanese,
       std::string(save) + "\n\n" + readable::kNotSaveFile,
       readable::kOpenTitle,
       kWarningBox},
      {{Message::kCannotOpenSave, FileError::kInUse, save},
       Language::kJapanese,
       std::string(save) + "\n\n" + readable::kCannotOpenSave + "\n" + readable::kInUseCause,
       readable::kOpenTitle,
       kErrorBox},
      {{Message::kCannotCreate, FileError::kReadOnly, report},
       Language::kJapanese,
       std::string(report) + "\n\n" + readable::kCannotCreate + "\n" + readable::kReadOnlyCause,
       readable::kSaveTitle,
       kErrorBox},
      {{Message::kWriteFailed, FileError::kOther, report},
       Language::kJapanese,
       std::string(report) + "\n\n" + readable::kWriteFailed,
       readable::kSaveTitle,
       kErrorBox},
      {{Message::kWriteFailedLeftover, FileError::kNoSpace, report, copy},
       Language::kJapanese,
       std::string(report) + "\n\n" + readable::kWriteFailedLeftover + "\n" +
           readable::kNoSpaceCause + "\n" + readable::kKeptLabel + copy,
       readable::kSaveTitle,
       kErrorBox},
      {{Message::kWrittenUnconfirmed, FileError::kNone, report},
       Language::kJapanese,
       std::string(report) + "\n\n" + readable::kWrittenUnconfirmed,
       readable::kSaveTitle,
       kErrorBox},
      {{Message::kOutputFailed},
       Language::kJapanese,
       readable::kOutputFailed,
       readable::kSaveTitle,
       kErrorBox},
      {{Message::kCannotCreate, FileError::kNoAccess, report},
       Language::kEnglish,
       std::string(report) + "\n\nThe report file could not be created.\nAccess was denied.",
       "Zanteros data export - choose the report file",
       kErrorBox},
      {{Message::kNotSaveFile},
       Language::kEnglish,
       "This is not a Zanteros save file.",
       "Zanteros data export - choose the save file",
       kWarningBox},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    static MessageBoxText box;
    ComposeMessage(c.notice, c.language, box);
    EXPECT_EQ(box.text, c.text);
    EXPECT_EQ(box.caption, c.caption);
    EXPECT_EQ(box.style, c.style);
  }
}

TEST(Win32Words, TheQuestionAndAFailedDialog) {
  static MessageBoxText box;
  ComposeQuestion(Question::kReplaceExtended, "C:\\r\\report.txt", Language::kJapanese, box);
  EXPECT_EQ(box.text, std::string("C:\\r\\report.txt\n\n") + readable::kReplaceExtended);
  EXPECT_STREQ(box.caption, readable::kSaveTitle);
  EXPECT_EQ(box.style, kQuestionBox);
  ComposeQuestion(Question::kReplaceExtended, "C:\\r\\report.txt", Language::kEnglish, box);
  EXPECT_STREQ(box.text,
               "C:\\r\\report.txt\n\nThe name with .txt added at its end already exists.\n"
               "Replace it?");
  EXPECT_STREQ(box.caption, "Zanteros data export - choose the report file");

  ComposeDialogFailure(0x3003, Language::kJapanese, box);
  EXPECT_EQ(box.text, std::string(readable::kDialogFailed) + " (0x3003)");
  EXPECT_STREQ(box.caption, "zorep");
  EXPECT_EQ(box.style, kErrorBox);
  ComposeDialogFailure(0xA, Language::kEnglish, box);
  EXPECT_STREQ(box.text, "The dialog could not be shown. (0x000A)");
}

}  // namespace
}  // namespace zorep::win32
