// The terminal prompts that stand in for the dialogs on Linux.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/posix/terminal_ui.h"
#include "run/run_texts.h"
#include "support/expected_texts.h"
#include "support/test_support.h"

namespace zorep::platform {
namespace {

class TerminalTest : public ::testing::Test {
 protected:
  // Answers the prompts with `input`; returns what the dialog returned.
  bool Choose(const std::string& input, bool forSaving, const std::string& proposal,
              const std::string& folder) {
    std::FILE* in = fmemopen(const_cast<char*>(input.data()), input.size(), "r");
    std::FILE* out = std::tmpfile();
    if (input.empty()) {  // fmemopen refuses an empty buffer
      std::fclose(in);
      in = std::fopen("/dev/null", "r");
    }
    TerminalUserInterface terminal(in, out);
    std::memset(name_, 0, sizeof name_);
    proposal.copy(name_, proposal.size());
    DialogRecord record = {};
    record.file = name_;
    record.maxFile = kPathCapacity;
    record.initialFolder = folder.c_str();
    record.title = forSaving ? kSaveTitle : kOpenTitle;
    record.flags =
        forSaving ? kOfnOverwritePrompt | kOfnHideReadOnly : kOfnFileMustExist | kOfnHideReadOnly;
    const bool chosen =
        forSaving ? terminal.ChooseOutputFile(record) : terminal.ChooseInputFile(record);
    shown_ = Drain(out);
    std::fclose(in);
    return chosen;
  }

  static std::string Drain(std::FILE* out) {
    std::string text;
    std::rewind(out);
    for (int c; (c = std::fgetc(out)) != EOF;)
      text += static_cast<char>(c);
    std::fclose(out);
    return text;
  }

  test::TempFolder folder_;
  const std::string dir_ = folder_.path().string();
  char name_[kPathCapacity];
  std::string shown_;
};

TEST_F(TerminalTest, ShowsTheTitleInUtf8AndTheProposalOrTheFolder) {
  Choose("", false, "", dir_);
  EXPECT_NE(shown_.find(test::readable::kOpenTitle), std::string::npos) << shown_;
  EXPECT_NE(shown_.find(dir_), std::string::npos) << shown_;
  Choose("", true, "/some/where/report.txt", "");
  EXPECT_NE(shown_.find(test::readable::kSaveTitle), std::string::npos) << shown_;
  EXPECT_NE(shown_.find("/some/where/report.txt"), std::string::npos) << shown_;
}

TEST_F(TerminalTest, EmptyAnswersAndTheEndOfInput) {
  const std::string save = folder_.Child("Save00.dat");
  test::WriteBytes(save, "x");
  EXPECT_FALSE(Choose("\n", false, "", dir_)) << "nothing proposed: cancel";
  EXPECT_TRUE(Choose("\n", false, save, "")) << "accepts the proposal";
  EXPECT_EQ(std::string(name_), save);
  EXPECT_FALSE(Choose("", false, save, "")) << "end of input cancels";
}

TEST_F(TerminalTest, RelativeNamesAreTakenFromTheDialogsFolder) {
  std::filesystem::create_directory(folder_.path() / "sub");
  test::WriteBytes(folder_.Child("sub/game.dat"), "x");
  EXPECT_TRUE(Choose("sub/game.dat\n", false, "", dir_));
  EXPECT_EQ(std::string(name_), dir_ + "/sub/game.dat");

  test::WorkingFolder inside(folder_.path() / "sub");
  EXPECT_TRUE(Choose("out\n", true, "", ""));
  EXPECT_EQ(std::string(name_), dir_ + "/sub/out") << "no folder: the working folder";
}

TEST_F(TerminalTest, TheOpenPromptAcceptsOnlyAnExistingFile) {
  test::WriteBytes(folder_.Child("there.dat"), "x");
  EXPECT_TRUE(Choose("missing.dat\n.\nthere.dat\n", false, "", dir_));
  EXPECT_EQ(std::string(name_), dir_ + "/there.dat");
  EXPECT_NE(shown_.find("missing.dat: no such file"), std::string::npos) << shown_;
  EXPECT_NE(shown_.find("is a folder"), std::string::npos) << shown_;
  EXPECT_FALSE(Choose("missing.dat\n", false, "", dir_)) << "then the input ends";
}

TEST_F(TerminalTest, TheSavePromptAsksBeforeReplacing) {
  test::WriteBytes(folder_.Child("old.txt"), "x");
  EXPECT_TRUE(Choose("old.txt\nno\nold.txt\nYes\n", true, "", dir_));
  EXPECT_EQ(std::string(name_), dir_ + "/old.txt");
  EXPECT_TRUE(Choose("old.txt\n\nnew.txt\n", true, "", dir_)) << "anything but y asks again";
  EXPECT_EQ(std::string(name_), dir_ + "/new.txt");
  EXPECT_TRUE(Choose("old.txt\ny\n", true, "", dir_));
  EXPECT_FALSE(Choose("old.txt\n", true, "", dir_)) << "no answer: cancel";
}

TEST_F(TerminalTest, ANameLongerThanTheBufferIsRefused) {
  test::WriteBytes(folder_.Child("ok.dat"), "x");
  EXPECT_TRUE(Choose(std::string(5000, 'a') + "\nok.dat\n", false, "", dir_));
  EXPECT_EQ(std::string(name_), dir_ + "/ok.dat");
  EXPECT_NE(shown_.find("too long"), std::string::npos) << shown_;
}

TEST(TerminalMessages, WarningAndQuestion) {
  struct Case {
    std::string input;
    unsigned style;
    int pressed;
  } const cases[] = {
      {"", kMbOk | kMbIconWarning, kIdOk},          {"y\n", kMbYesNo | kMbIconWarning, kIdYes},
      {"YES\n", kMbYesNo | kMbIconWarning, kIdYes}, {"n\n", kMbYesNo | kMbIconWarning, kIdNo},
      {"", kMbYesNo | kMbIconWarning, kIdNo},
  };
  for (const Case& c : cases) {
    std::string input = c.input.empty() ? std::string("\n") : c.input;
    std::FILE* in =
        c.input.empty() ? std::fopen("/dev/null", "r") : fmemopen(input.data(), input.size(), "r");
    std::FILE* out = std::tmpfile();
    TerminalUserInterface terminal(in, out);
    EXPECT_EQ(terminal.ShowMessage(kNotSaveFileText, kOpenTitle, c.style), c.pressed) << c.input;
    std::rewind(out);
    char line[512] = {};
    std::fread(line, 1, sizeof line - 1, out);
    EXPECT_NE(std::string(line).find(std::string(test::readable::kOpenTitle) + ": " +
                                     test::readable::kNotSaveFile),
              std::string::npos)
        << line;
    std::fclose(in);
    std::fclose(out);
  }
}

}  // namespace
}  // namespace zorep::platform
