// The export without dialogs: each format to a named file, and what it says
// when it cannot be done.  What every format holds is checked in
// stage_formats_test.cpp and, through the program, in e2e/command_line.sh.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "report/stage_report.h"
#include "run/direct_export.h"
#include "support/test_support.h"

namespace zorep {
namespace {

using platform::FileError;

// Each test starts in a fresh temporary folder holding a copy of the sample save and a 3000-byte
// file of 'K' bytes, which the export refuses as kNotSaveFile.
class DirectExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(ZOREP_SAMPLE_SAVE, save_);
    test::WriteBytes(notSave_, std::string(3000, 'K'));
  }

  test::TempFolder folder_;
  // Declared after folder_, so folder_ already exists when these paths are built from it.
  const std::string save_ = folder_.Child("game.dat");
  const std::string notSave_ = folder_.Child("other.dat");
};

TEST_F(DirectExportTest, EachFormatReplacesTheNamedFileWhole) {
  struct Case {
    ReportFormat format;
    // Only kReport has a fixed length, kReportLength; the other formats are checked by their first
    // bytes alone.
    std::size_t size;  // 0: any
    std::string start;
  } const cases[] = {
      {ReportFormat::kReport, kReportLength, "2001/11/28 23:59:58"},
      {ReportFormat::kText, 0, "2001/11/28 23:59:58"},
      {ReportFormat::kCsv, 0, "\xEF\xBB\xBFsaved_at,total_carried_over_days,stage,"},
      {ReportFormat::kJson, 0, "{"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    // The same name is reused for every format and first filled with older text, so each export
    // has to replace that file rather than add to it.
    const std::string report = folder_.Child("out");  // no ".txt" is added
    test::WriteBytes(report, "an older report");
    // kCount in both fields marks the failure as not set; a successful export must leave it that
    // way.
    ExportFailure failure = {Message::kCount, FileError::kCount};
    ASSERT_TRUE(ExportWithoutDialogs(save_.c_str(), report.c_str(), c.format, failure));
    EXPECT_EQ(failure.message, Message::kCount) << "untouched on success";
    const std::string written = test::ReadBytes(report);
    EXPECT_EQ(written.substr(0, c.start.size()), c.start);
    if (c.size != 0) {
      EXPECT_EQ(written.size(), c.size);
    }
  }
  // The named file is used exactly as given, and no settings file is written beside it.
  EXPECT_FALSE(test::Exists(folder_.Child("out.txt")));
  EXPECT_FALSE(test::Exists(folder_.Child("zorep.ini")));
}

TEST_F(DirectExportTest, FailuresSayWhichMessageAndWhy) {
  // An existing folder given as the report name; it must still be empty at the end.
  std::filesystem::create_directory(folder_.Child("folder"));
  struct Case {
    const char* label;
    std::string save;
    std::string report;
    Message message;
    FileError cause;
  } const cases[] = {
      {"not a save", notSave_, folder_.Child("a.txt"), Message::kNotSaveFile, FileError::kNone},
      {"no save", folder_.Child("none.dat"), folder_.Child("a.txt"), Message::kCannotOpenSave,
       FileError::kMissing},
      {"a folder as the report", save_, folder_.Child("folder"), Message::kCannotCreate,
       FileError::kNotRegularFile},
      {"no such folder", save_, folder_.Child("none") + test::Sep() + "a.txt",
       Message::kCannotCreate, FileError::kMissing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Reset on each case so a value left over from the previous case cannot pass the check.
    ExportFailure failure = {Message::kCount, FileError::kCount};
    EXPECT_FALSE(
        ExportWithoutDialogs(c.save.c_str(), c.report.c_str(), ReportFormat::kCsv, failure));
    EXPECT_EQ(failure.message, c.message);
    EXPECT_EQ(failure.cause, c.cause);
    // In every case the export fails before anything is created under the report name.
    EXPECT_FALSE(test::Exists(folder_.Child("a.txt")));
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder_.Child("folder")));
}

// The save is never the report: not as itself, not by another name (a path
// through its folder, a hard link, a symbolic link), and no other save file
// either.  Nothing is written, in any format.
TEST_F(DirectExportTest, NeverOverTheSaveNorAnySaveFile) {
  // Byte copy of the save, compared at the end to prove it was never written.
  const std::string sample = test::ReadBytes(save_);
  const std::string other = folder_.Child("second.dat");
  std::filesystem::copy_file(save_, other);
  const std::string hardLink = folder_.Child("hard.txt");
  std::filesystem::create_hard_link(save_, hardLink);
  struct Case {
    const char* label;
    std::string report;
    Message message;
  } const cases[] = {
      {"the save itself", save_, Message::kReportIsTheSave},
      {"through its folder", folder_.Child("") + "." + test::Sep() + "game.dat",
       Message::kReportIsTheSave},
      {"a hard link", hardLink, Message::kReportIsTheSave},
      {"another save", other, Message::kReportIsASave},
  };
  for (const Case& c : cases) {
    // A fixed-length format and JSON are refused in the same way, so the check does not depend on
    // the format.
    for (const ReportFormat format : {ReportFormat::kReport, ReportFormat::kJson}) {
      SCOPED_TRACE(c.label);
      ExportFailure failure = {Message::kCount, FileError::kCount};
      EXPECT_FALSE(ExportWithoutDialogs(save_.c_str(), c.report.c_str(), format, failure));
      EXPECT_EQ(failure.message, c.message);
      // Refused because of which file the report would be, not because of a file error.
      EXPECT_EQ(failure.cause, FileError::kNone);
    }
  }
  EXPECT_EQ(test::ReadBytes(save_), sample);
  EXPECT_EQ(test::ReadBytes(other), sample);
  // Any report, temporary or partial file left behind would raise this count above four.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()),
                          std::filesystem::directory_iterator()),
            4)
      << "game.dat, other.dat, second.dat, hard.txt: nothing made";
}

#if !defined(_WIN32)
// Compiled only where _WIN32 is not defined.
TEST_F(DirectExportTest, NeverOverTheSaveThroughASymbolicLink) {
  const std::string sample = test::ReadBytes(save_);
  const std::string link = folder_.Child("link.txt");
  std::filesystem::create_symlink(save_, link);
  ExportFailure failure = {Message::kCount, FileError::kCount};
  EXPECT_FALSE(ExportWithoutDialogs(save_.c_str(), link.c_str(), ReportFormat::kText, failure));
  EXPECT_EQ(failure.message, Message::kReportIsTheSave);
  EXPECT_EQ(test::ReadBytes(save_), sample);
  // The link itself is neither replaced by a regular file nor removed.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
}
#endif

}  // namespace
}  // namespace zorep
