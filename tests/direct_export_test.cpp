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

class DirectExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(ZOREP_SAMPLE_SAVE, save_);
    test::WriteBytes(notSave_, std::string(3000, 'K'));
  }

  test::TempFolder folder_;
  const std::string save_ = folder_.Child("game.dat");
  const std::string notSave_ = folder_.Child("other.dat");
};

TEST_F(DirectExportTest, EachFormatReplacesTheNamedFileWhole) {
  struct Case {
    ReportFormat format;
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
    const std::string report = folder_.Child("out");  // no ".txt" is added
    test::WriteBytes(report, "an older report");
    ExportFailure failure = {Message::kCount, FileError::kCount};
    ASSERT_TRUE(ExportWithoutDialogs(save_.c_str(), report.c_str(), c.format, failure));
    EXPECT_EQ(failure.message, Message::kCount) << "untouched on success";
    const std::string written = test::ReadBytes(report);
    EXPECT_EQ(written.substr(0, c.start.size()), c.start);
    if (c.size != 0) {
      EXPECT_EQ(written.size(), c.size);
    }
  }
  EXPECT_FALSE(test::Exists(folder_.Child("out.txt")));
  EXPECT_FALSE(test::Exists(folder_.Child("zorep.ini")));
}

TEST_F(DirectExportTest, FailuresSayWhichMessageAndWhy) {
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
    ExportFailure failure = {Message::kCount, FileError::kCount};
    EXPECT_FALSE(
        ExportWithoutDialogs(c.save.c_str(), c.report.c_str(), ReportFormat::kCsv, failure));
    EXPECT_EQ(failure.message, c.message);
    EXPECT_EQ(failure.cause, c.cause);
    EXPECT_FALSE(test::Exists(folder_.Child("a.txt")));
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder_.Child("folder")));
}

}  // namespace
}  // namespace zorep
