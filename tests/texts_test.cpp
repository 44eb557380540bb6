// What zorep says, against what it must say: the words every front end
// shares (ui/words.h), in Japanese and English, and the report's own code
// page 932 texts.  The other tests speak of the run's messages and
// questions by identity; their words are checked here alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/stage_report.h"
#include "report/stage_titles.h"
#include "support/expected_texts.h"
#include "support/test_support.h"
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

// The cast keeps a signed char from hiding bytes of 0x80 and above. Every control byte except the
// line feed fails, so a tab does too.
bool IsAscii(const std::string& text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80 || (c < 0x20 && c != '\n')) {
      return false;
    }
  }
  return true;
}

// Each identity's words: the Japanese exactly as the dialogs and boxes must
// show them, and English in plain ASCII.
TEST(Words, EachIdentitySaysWhatItMust) {
  struct Row {
    const char* what;
    const char* japanese;
    const char* english;
    const char* says;
  };
  // Starts with the two titles. Message, question and cause rows are appended below, and all rows
  // are checked together at the end.
  std::vector<Row> rows = {
      {"open title", TitleOf(FileDialog::kOpenSave, Language::kJapanese),
       TitleOf(FileDialog::kOpenSave, Language::kEnglish), readable::kOpenTitle},
      {"save title", TitleOf(FileDialog::kSaveReport, Language::kJapanese),
       TitleOf(FileDialog::kSaveReport, Language::kEnglish), readable::kSaveTitle},
  };
  struct MessageRow {
    Message message;
    FileDialog under;
    const char* says;
  } const messages[] = {
      {Message::kNotSaveFile, FileDialog::kOpenSave, readable::kNotSaveFile},
      {Message::kCannotOpenSave, FileDialog::kOpenSave, readable::kCannotOpenSave},
      {Message::kCannotCreate, FileDialog::kSaveReport, readable::kCannotCreate},
      {Message::kWriteFailed, FileDialog::kSaveReport, readable::kWriteFailed},
      {Message::kWriteFailedLeftover, FileDialog::kSaveReport, readable::kWriteFailedLeftover},
      {Message::kWrittenUnconfirmed, FileDialog::kSaveReport, readable::kWrittenUnconfirmed},
      {Message::kOutputFailed, FileDialog::kSaveReport, readable::kOutputFailed},
      {Message::kReportIsTheSave, FileDialog::kSaveReport, readable::kReportIsTheSave},
      {Message::kReportIsASave, FileDialog::kSaveReport, readable::kReportIsASave},
      {Message::kWriteFailedIncomplete, FileDialog::kSaveReport, readable::kWriteFailedIncomplete},
      {Message::kCopyKept, FileDialog::kSaveReport, readable::kCopyKept},
  };
  // Sizing the table against `kCount` makes a new Message without a row fail here. The same holds
  // for Question and FileError below.
  ASSERT_EQ(std::size(messages), static_cast<std::size_t>(Message::kCount));
  for (const MessageRow& row : messages) {
    rows.push_back({row.says, TextOf(row.message, Language::kJapanese),
                    TextOf(row.message, Language::kEnglish), row.says});
    // In the terminal test each message is printed under the title of this dialog.
    EXPECT_EQ(DialogOf(row.message), row.under) << row.says;
  }
  ASSERT_EQ(static_cast<int>(Question::kCount), 1);
  rows.push_back({"replace question", TextOf(Question::kReplaceExtended, Language::kJapanese),
                  TextOf(Question::kReplaceExtended, Language::kEnglish),
                  readable::kReplaceExtended});
  EXPECT_EQ(DialogOf(Question::kReplaceExtended), FileDialog::kSaveReport);
  struct CauseRow {
    FileError cause;
    const char* says;  // null: no line names it
  } const causes[] = {
      {FileError::kNone, nullptr},
      {FileError::kMissing, readable::kMissingCause},
      {FileError::kNoAccess, readable::kNoAccessCause},
      {FileError::kInUse, readable::kInUseCause},
      {FileError::kNoSpace, readable::kNoSpaceCause},
      {FileError::kNotRegularFile, readable::kNotRegularFileCause},
      {FileError::kNameTooLong, readable::kNameTooLongCause},
      {FileError::kReadOnly, readable::kReadOnlyCause},
      {FileError::kOther, nullptr},
  };
  ASSERT_EQ(std::size(causes), static_cast<std::size_t>(FileError::kCount));
  for (const CauseRow& row : causes) {
    SCOPED_TRACE(static_cast<int>(row.cause));
    // `kNone` and `kOther` have no words in either language, so the terminal prints no cause line
    // for them.
    if (row.says == nullptr) {
      EXPECT_EQ(CauseOf(row.cause, Language::kJapanese), nullptr);
      EXPECT_EQ(CauseOf(row.cause, Language::kEnglish), nullptr);
      continue;
    }
    rows.push_back({row.says, CauseOf(row.cause, Language::kJapanese),
                    CauseOf(row.cause, Language::kEnglish), row.says});
  }
  // The Japanese text must match exactly. The English is checked only to be non-empty plain ASCII.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.says);
    ASSERT_NE(row.japanese, nullptr);
    ASSERT_NE(row.english, nullptr);
    EXPECT_STREQ(row.japanese, row.says);
    EXPECT_TRUE(IsAscii(row.english)) << row.english;
    EXPECT_NE(std::string(row.english), "");
  }
}

// The filters of the Windows program's dialogs, in both languages, with the
// patterns Windows takes and the globs of a desktop's dialog.
TEST(Words, TheFiltersOfEachDialog) {
  struct Case {
    FileDialog dialog;
    // `japanese` interleaves each filter's text with its pattern, so it holds two entries per
    // filter.
    std::vector<const char*> japanese;  // text, pattern, text, pattern...
    std::vector<const char*> english;
    std::vector<const char*> globs;
  } const cases[] = {
      {FileDialog::kOpenSave,
       {readable::kOpenFilter[0], readable::kOpenFilter[1]},
       {"Zanteros save data (*.dat)"},
       {"*.[dD][aA][tT]"}},
      {FileDialog::kSaveReport,
       {readable::kSaveFilter[0], readable::kSaveFilter[1], readable::kSaveFilter[2],
        readable::kSaveFilter[3]},
       {"Text files (*.txt)", "All files (*.*)"},
       {"*.[tT][xX][tT]", "*"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.dialog));
    const auto filters = ui::FiltersOf(c.dialog);
    // These sizes keep the indexes `2 * i + 1` and `i` within the three vectors.
    ASSERT_EQ(filters.size() * 2, c.japanese.size());
    ASSERT_EQ(filters.size(), c.english.size());
    for (std::size_t i = 0; i < filters.size(); ++i) {
      EXPECT_STREQ(TextOf(filters[i], Language::kJapanese), c.japanese[2 * i]);
      EXPECT_STREQ(filters[i].pattern, c.japanese[2 * i + 1]);
      EXPECT_STREQ(TextOf(filters[i], Language::kEnglish), c.english[i]);
      EXPECT_STREQ(filters[i].glob, c.globs[i]);
    }
  }
}

TEST(Cp932Texts, TheReportsLabelsSayWhatTheyStandFor) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* says;
  } const texts[] = {
      {"kHeaderLabel", kHeaderLabel, readable::kHeaderLabel},
      {"kDaysUnit", kDaysUnit, readable::kDaysUnit},
      {"kColumnLabels", kColumnLabels, readable::kColumnLabels},
  };
  for (const Case& text : texts) {
    SCOPED_TRACE(text.name);
    // The labels are stored as code page 932 bytes and are compared after conversion to UTF-8.
    EXPECT_EQ(Cp932ToUtf8(text.bytes), text.says);
  }
}

// These are the lead bytes of code page 932's double-byte characters. A blank is not one, so the
// scan stops where the padding begins.
bool IsLeadByteOf932(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Each title: 3 to 10 double-byte characters, then blanks to 20 bytes, then
// the terminating zero; and it reads as the title it stands for.
TEST(StageTitles, ShapeAndText) {
  // The loop steps two bytes per lead byte. A lead byte at index 19 would pair with the
  // terminator, which `EXPECT_NE` catches. For example, a 4-character title has length 8 and
  // blanks in bytes 8 to 19.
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

}  // namespace
}  // namespace zorep
