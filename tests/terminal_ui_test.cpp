// The terminal prompts that stand in for the dialogs on Linux.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "support/expected_texts.h"
#include "support/test_support.h"
#include "ui/terminal/terminal_ui.h"
#include "ui/terminal/terminal_words.h"

namespace zorep::terminal {
namespace {

using platform::FileError;

// A file of the test's own, read and written through its descriptor as the
// terminal reads and writes standard input and error.
class Stream {
 public:
  // The bytes are flushed out of the stdio buffer so that `read` on the descriptor can see them.
  // The descriptor is then rewound so the terminal's first read starts at byte 0. Afterwards only
  // the descriptor is used, never the stdio position.
  explicit Stream(const std::string& bytes = "") : file_(std::tmpfile()) {
    std::fwrite(bytes.data(), 1, bytes.size(), file_);
    std::fflush(file_);
    lseek(fileno(file_), 0, SEEK_SET);
  }
  ~Stream() { std::fclose(file_); }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  // The returned descriptor still belongs to this Stream and is closed with it. Its offset is
  // shared: the terminal's reads and writes move the same position that `Rest` later reads from.
  platform::File File() const { return {fileno(file_), platform::FileError::kNone}; }
  // What is left to read from where the stream stands, or all of it.
  std::string Rest(bool fromStart = false) const {
    if (fromStart) {
      lseek(fileno(file_), 0, SEEK_SET);
    }
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(fileno(file_), buffer, sizeof buffer)) > 0;)
      text.append(buffer, static_cast<std::size_t>(got));
    return text;
  }

 private:
  std::FILE* file_;
};

// One terminal fed with `input`; what it shows is collected.
class Terminal {
 public:
  // The streams are declared before `terminal_`, so they are built first and `terminal_` gets live
  // descriptors. Members are destroyed in reverse order, so `terminal_` goes before either file
  // closes.
  explicit Terminal(const std::string& input, Language language = Language::kEnglish)
      : in_(input), terminal_(in_.File(), out_.File(), language) {}

  // The open or save prompt with `proposal` and the dialog's `folder`.
  bool Choose(bool forSaving, const std::string& proposal, const std::string& folder) {
    // The proposal is copied without a terminator, so the zeroed buffer supplies it. This requires
    // the proposal to be shorter than `kPathCapacity` bytes.
    std::memset(name, 0, sizeof name);
    proposal.copy(name, proposal.size());
    // Saving selects the report dialog and opening selects the save-file dialog. The chosen name
    // comes back in `name`. An empty `folder` passes "" as the dialog's folder.
    return terminal_.ChooseFile({forSaving ? FileDialog::kSaveReport : FileDialog::kOpenSave, name,
                                 kPathCapacity, folder.c_str()});
  }

  TerminalUserInterface& ui() { return terminal_; }

  // Rewinds first, because the terminal's writes leave the output offset at the end.
  std::string Shown() const { return out_.Rest(true); }
  // The input that the terminal has not read.
  std::string Unread() const { return in_.Rest(); }

  // Public, so that tests can read the chosen name after `Choose`.
  char name[kPathCapacity];

 private:
  Stream in_;
  Stream out_;
  TerminalUserInterface terminal_;
};

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class TerminalTest : public ::testing::Test {
 protected:
  // Declared before `dir_`, whose initializer reads it, so it is constructed first.
  test::TempFolder folder_;
  const std::string dir_ = folder_.path().string();
};

TEST_F(TerminalTest, TitlesProposalsAndFoldersInTheUsersLanguage) {
  struct Case {
    Language language;
    const char* title;
    const char* proposed;
    const char* folder;
  } const cases[] = {
      {Language::kJapanese, "ザンテロス データ出力プログラム - 入力ファイル選択\n",
       "提案: ", "フォルダー: "},
      {Language::kEnglish, "Zanteros data export - choose the save file\n",
       "Proposed: ", "Folder: "},
  };
  // The input is empty, so each prompt meets the end of input at once. Only what is printed before
  // the first answer is checked: the title, and the folder or proposal line. Both cases open the
  // save-file dialog.
  for (const Case& c : cases) {
    Terminal withFolder("", c.language);
    withFolder.Choose(false, "", dir_);
    EXPECT_TRUE(Has(withFolder.Shown(), c.title)) << withFolder.Shown();
    EXPECT_TRUE(Has(withFolder.Shown(), c.folder + dir_ + "\n")) << withFolder.Shown();
    Terminal withProposal("", c.language);
    withProposal.Choose(false, "/some/where/Save00.dat", "");
    EXPECT_TRUE(Has(withProposal.Shown(), c.proposed + std::string("/some/where/Save00.dat\n")))
        << withProposal.Shown();
  }
}

TEST_F(TerminalTest, EmptyAnswersAndTheEndOfInput) {
  // The file must exist because the open prompt only accepts an existing file, and the second
  // block accepts this proposal.
  const std::string save = folder_.Child("Save00.dat");
  test::WriteBytes(save, "x");
  {
    // An empty line with nothing proposed gives no name at all, so the prompt cancels.
    Terminal terminal("\n");
    EXPECT_FALSE(terminal.Choose(false, "", dir_)) << "nothing proposed: cancel";
  }
  {
    Terminal terminal("  \n");
    EXPECT_TRUE(terminal.Choose(false, save, "")) << "blanks only accept the proposal";
    EXPECT_EQ(std::string(terminal.name), save);
  }
  // The same proposal as the block above, but with no line to read, so `Choose` returns false.
  Terminal terminal("");
  EXPECT_FALSE(terminal.Choose(false, save, "")) << "end of input cancels";
}

// The same file name sits in three folders, so the resolved path shows which folder a relative
// name was joined to. Each case gives at most one of a proposal and a folder.
TEST_F(TerminalTest, RelativeNamesAreTakenInTheFolderTheDialogShows) {
  std::filesystem::create_directories(folder_.path() / "save");
  std::filesystem::create_directories(folder_.path() / "start");
  test::WriteBytes(folder_.Child("save/Save01.dat"), "x");
  test::WriteBytes(folder_.Child("start/Save01.dat"), "x");
  test::WriteBytes(folder_.Child("Save01.dat"), "x");
  // The third case, with neither a proposal nor a folder, expects the name under `folder_`, which
  // is the folder handed to `WorkingFolder` here.
  test::WorkingFolder working(folder_.path());
  struct Case {
    const char* what;
    std::string proposal;
    std::string folder;
    std::string expected;
  } const cases[] = {
      {"the proposal's folder", folder_.Child("save/Save00.dat"), "", dir_ + "/save/Save01.dat"},
      {"the dialog's folder", "", dir_ + "/start", dir_ + "/start/Save01.dat"},
      {"the working folder", "", "", dir_ + "/Save01.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Terminal terminal("Save01.dat\n");
    EXPECT_TRUE(terminal.Choose(false, c.proposal, c.folder)) << terminal.Shown();
    // For example, the second case joins "Save01.dat" to `dir_` + "/start".
    EXPECT_EQ(std::string(terminal.name), c.expected);
  }
}

TEST_F(TerminalTest, PastedNamesAndTheHomeFolder) {
  std::filesystem::create_directories(folder_.path() / "my games");
  test::WriteBytes(folder_.Child("my games/x.dat"), "x");
  const char* home = std::getenv("HOME");
  // Copied now, because `setenv` below may change what `home` points at.
  const std::string savedHome = home != nullptr ? home : "";
  // Makes "~/" resolve inside the test folder. Only `EXPECT` macros sit between here and the
  // restore below, so a failure does not return before HOME is restored.
  setenv("HOME", dir_.c_str(), 1);
  // Four forms give one path: single quotes with a trailing blank, double quotes, "~" with an
  // escaped space and trailing blanks, and a quoted relative name joined to `dir_`.
  for (const std::string& typed :
       {"'" + dir_ + "/my games/x.dat' ", "\"" + dir_ + "/my games/x.dat\"",
        std::string("~/my\\ games/x.dat  "), std::string("'my games/x.dat'")}) {
    SCOPED_TRACE(typed);
    Terminal terminal(typed + "\n");
    EXPECT_TRUE(terminal.Choose(false, "", dir_)) << terminal.Shown();
    EXPECT_EQ(std::string(terminal.name), dir_ + "/my games/x.dat");
  }
  // If HOME was unset before, it is unset again rather than set to "".
  if (home != nullptr) {
    setenv("HOME", savedHome.c_str(), 1);
  } else {
    unsetenv("HOME");
  }
}

TEST_F(TerminalTest, TheOpenPromptAcceptsOnlyAnExistingFile) {
  test::WriteBytes(folder_.Child("there.dat"), "x");
  // "missing.dat" does not exist, and "." resolves to `dir_` itself, which is a folder. Each is
  // refused with its own message, and the prompt asks again until "there.dat" is taken.
  Terminal terminal("missing.dat\n.\nthere.dat\n");
  EXPECT_TRUE(terminal.Choose(false, "", dir_));
  EXPECT_EQ(std::string(terminal.name), dir_ + "/there.dat");
  EXPECT_TRUE(Has(terminal.Shown(), "missing.dat: no such file")) << terminal.Shown();
  EXPECT_TRUE(Has(terminal.Shown(), "is a folder")) << terminal.Shown();
  // After the refusal no line is left, so the prompt cancels instead of accepting anything.
  Terminal ending("missing.dat\n");
  EXPECT_FALSE(ending.Choose(false, "", dir_)) << "then the input ends";
}

// Both questions before a file is replaced read alike, and No to either
// brings the save prompt back (for the run's question, the run does that).
TEST_F(TerminalTest, TheReplaceQuestions) {
  // Choosing "old.txt" at the save prompt therefore raises the replace question in every case
  // below.
  test::WriteBytes(folder_.Child("old.txt"), "x");
  struct Case {
    const char* what;
    std::string input;
    bool chosen;
    std::string name;  // as chosen
  } const cases[] = {
      {"y", "old.txt\ny\n", true, "old.txt"},
      {"Yes", "old.txt\nYes\n", true, "old.txt"},
      {"no, then another name", "old.txt\nno\nnew.txt\n", true, "new.txt"},
      {"empty answer, then the same name and yes", "old.txt\n\nold.txt\nyes\n", true, "old.txt"},
      {"no answer: cancel", "old.txt\n", false, ""},
  };
  // "no" and an empty answer both count as No and bring the prompt back, so the next line is read
  // as a name. When the input ends at the question, the whole choice cancels.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Terminal terminal(c.input);
    EXPECT_EQ(terminal.Choose(true, "", dir_), c.chosen);
    if (c.chosen) {
      EXPECT_EQ(std::string(terminal.name), dir_ + "/" + c.name);
    }
    EXPECT_TRUE(Has(terminal.Shown(), dir_ + "/old.txt already exists.\nReplace it? [y/N]: "))
        << terminal.Shown();
  }

  struct Asked {
    Language language;
    const char* input;
    bool yes;
    const char* ending;  // the same words as the prompt's own question
  } const questions[] = {
      {Language::kEnglish, "y\n", true, "already exists.\nReplace it? [y/N]: "},
      {Language::kEnglish, "n\n", false, "already exists.\nReplace it? [y/N]: "},
      {Language::kEnglish, "", false, "already exists.\nReplace it? [y/N]: "},
      {Language::kJapanese, "yes\n", true, "既に存在します。\n上書きしますか？ [y/N]: "},
      {Language::kJapanese, "\n", false, "既に存在します。\n上書きしますか？ [y/N]: "},
  };
  // Each answer is put to `Ask` and, after "old.txt", to the prompt's own question. Both must
  // print the same ending. An empty line and the end of input both give No.
  for (const Asked& q : questions) {
    SCOPED_TRACE(q.input);
    Terminal terminal(q.input, q.language);
    EXPECT_EQ(terminal.ui().Ask(Question::kReplaceExtended, "report.txt"), q.yes);
    EXPECT_TRUE(Has(terminal.Shown(), q.ending)) << terminal.Shown();
    Terminal own(std::string("old.txt\n") + q.input, q.language);
    own.Choose(true, "", dir_);
    EXPECT_TRUE(Has(own.Shown(), q.ending)) << own.Shown();
  }
}

TEST_F(TerminalTest, ANulByteIsRefusedAndTheNextAnswerStays) {
  test::WriteBytes(folder_.Child("ok.dat"), "x");
  for (const Language language : {Language::kEnglish, Language::kJapanese}) {
    // The length is given because an embedded NUL would end a C-string argument: "ok\0.dat\n" is 8
    // bytes and "ok.dat\n" is 7, so 15 in all. The first line is refused and the second is taken.
    Terminal terminal(std::string("ok\0.dat\nok.dat\n", 15), language);
    EXPECT_TRUE(terminal.Choose(false, "", dir_));
    EXPECT_EQ(std::string(terminal.name), dir_ + "/ok.dat");
    EXPECT_TRUE(Has(terminal.Shown(), language == Language::kEnglish ? "NUL byte" : "NUL 文字"))
        << terminal.Shown();
  }
  // A question asks again too: the "y" after the refused line is the answer.
  Terminal question(std::string("n\0\ny\n", 5));
  // The input is "n\0\n" (3 bytes) and "y\n" (2 bytes). Had the refused line counted as No, `Ask`
  // would return false.
  EXPECT_TRUE(question.ui().Ask(Question::kReplaceExtended, "report.txt"));
  EXPECT_TRUE(Has(question.Shown(), "NUL byte; type it again.\n[y/N]: ")) << question.Shown();
}

TEST_F(TerminalTest, OneLimitForEveryName) {
  // A name of 4095 bytes fills the 4096-byte buffer with its terminator.
  const std::string longest = "/" + std::string(4094, 'a');
  // The name is absolute, so it is not joined to `dir_`. The save prompt takes a name that does
  // not exist without asking anything.
  Terminal fits(longest + "\n");
  EXPECT_TRUE(fits.Choose(true, "", dir_)) << fits.Shown();
  EXPECT_EQ(std::string(fits.name), longest);

  test::WriteBytes(folder_.Child("ok.dat"), "x");
  for (const std::string& tooLong :
       {longest + "a", std::string(5000, 'a'), std::string(4090, 'a')}) {
    SCOPED_TRACE(tooLong.size());
    Terminal refused(tooLong + "\nok.dat\n");
    EXPECT_TRUE(refused.Choose(false, "", dir_));
    EXPECT_EQ(std::string(refused.name), dir_ + "/ok.dat");
    EXPECT_TRUE(Has(refused.Shown(), "too long (4095 bytes at most)")) << refused.Shown();
  }
}

// A name from zorep.ini or from a Wine prefix's registry may hold escape
// sequences (ESC ] 0 ; ... BEL retitles a terminal, ESC [ 2 J clears it):
// every name a prompt shows shows its control bytes as escapes.
TEST_F(TerminalTest, NamesShowTheirControlBytesAsEscapes) {
  // The literal is split because a hex escape goes on through hex digits, so "\x07b" would be one
  // escape and not BEL followed by 'b'.
  const std::string odd =
      "a\x1b]0;retitled\x07"
      "b\x1b[2J";
  // Here the backslashes are literal, so this is the text the terminal must print in place of the
  // control bytes.
  const std::string escaped = "a\\x1b]0;retitled\\x07b\\x1b[2J";
  // The folder and the file exist so that the rows "a folder typed" and "an existing file" reach
  // their messages. The other rows name paths that do not exist.
  std::filesystem::create_directories(folder_.path() / ("dir" + odd));
  test::WriteBytes(folder_.Child("file" + odd), "x");
  struct Row {
    const char* what;
    std::string input;
    // A plain function pointer takes only captureless lambdas, so `dir` and `odd` come in as
    // arguments.
    void (*act)(Terminal& terminal, const std::string& dir, const std::string& odd);
    std::string shown;
  } const rows[] = {
      {"the proposal", "",
       [](Terminal& t, const std::string& dir, const std::string& odd) {
         t.Choose(false, dir + "/save" + odd + ".dat", "");
       },
       "Proposed: " + dir_ + "/save" + escaped + ".dat\n"},
      {"the folder", "",
       [](Terminal& t, const std::string& dir, const std::string& odd) {
         t.Choose(false, "", dir + "/dir" + odd);
       },
       "Folder: " + dir_ + "/dir" + escaped + "\n"},
      {"a folder typed", "dir" + odd + "\n",
       [](Terminal& t, const std::string& dir, const std::string&) { t.Choose(false, "", dir); },
       dir_ + "/dir" + escaped + " is a folder"},
      {"no such file", "none" + odd + "\n",
       [](Terminal& t, const std::string& dir, const std::string&) { t.Choose(false, "", dir); },
       dir_ + "/none" + escaped + ": no such file"},
      {"an existing file", "file" + odd + "\nn\n",
       [](Terminal& t, const std::string& dir, const std::string&) { t.Choose(true, "", dir); },
       dir_ + "/file" + escaped + " already exists"},
      {"the report written", "",
       [](Terminal& t, const std::string& dir, const std::string& odd) {
         t.ui().ReportWritten((dir + "/file" + odd).c_str(), 5278);
       },
       "Wrote " + dir_ + "/file" + escaped + " (5278 bytes).\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Terminal terminal(row.input);
    row.act(terminal, dir_, odd);
    const std::string shown = terminal.Shown();
    EXPECT_TRUE(Has(shown, row.shown)) << shown;
    // The whole output is searched for raw ESC or BEL, not just the checked message, so prompts
    // and titles are covered too.
    EXPECT_EQ(shown.find_first_of("\x1b\x07"), std::string::npos) << "no control byte goes out raw";
  }
}

// An input that never ends a line (zorep </dev/zero) is read no further
// than 64 KiB for an answer: refused as too long, and then the end of the
// input, which cancels.  The end of the input in the middle of a line
// cancels too, even when the line names a file.
TEST_F(TerminalTest, AnEndlessLineAndAnUnendedOneCancel) {
  test::WriteBytes(folder_.Child("there.dat"), "x");
  // Counts occurrences, stepping one byte past each find, so overlapping ones count as well.
  const auto count = [](const std::string& text, const std::string& part) {
    std::size_t found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
      ++found;
    return found;
  };
  struct Row {
    const char* what;
    std::string input;
    std::size_t tooLong;  // how often the answer is refused as too long
  } const rows[] = {
      {"100 KiB of one line, then more", std::string(100 * 1024, 'a') + "\nthere.dat\n", 1},
      {"NUL bytes without end", std::string(200 * 1024, '\0'), 1},
      {"a name without its line end", "there.dat", 0},
  };
  // Each row expects a cancel, even the first, whose valid "there.dat" follows the overlong line.
  // The 200 KiB of NUL bytes is refused once as too long, not as a NUL byte. The same input put to
  // `Ask` gives No.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Terminal terminal(row.input);
    EXPECT_FALSE(terminal.Choose(false, "", dir_));
    EXPECT_EQ(count(terminal.Shown(), "too long"), row.tooLong) << terminal.Shown();
    Terminal asked(row.input);
    EXPECT_FALSE(asked.ui().Ask(Question::kReplaceExtended, "report.txt"));
  }

  // /dev/zero never reaches an end, which a Stream cannot imitate. Both calls must return false
  // rather than read forever.
  const int zero = open("/dev/zero", O_RDONLY);
  ASSERT_GE(zero, 0);
  Stream out;
  TerminalUserInterface endless({zero, platform::FileError::kNone}, out.File(), Language::kEnglish);
  // Zeroed, so nothing is proposed.
  char name[kPathCapacity] = {};
  EXPECT_FALSE(endless.ChooseFile({FileDialog::kOpenSave, name, kPathCapacity, dir_.c_str()}));
  EXPECT_FALSE(endless.Ask(Question::kReplaceExtended, "report.txt"));
  close(zero);
}

// Each answer is read to its line end and no further, so that what follows
// stays for whoever reads standard input next.
TEST_F(TerminalTest, NothingIsReadPastTheAnswer) {
  test::WriteBytes(folder_.Child("there.dat"), "x");
  struct Row {
    const char* what;
    std::string input;
    bool forSaving;
  } const rows[] = {
      {"a cancel", "\nREST\n", false},
      {"a name", "there.dat\nREST\n", false},
      {"a name refused, then one taken", "gone.dat\nthere.dat\nREST\n", false},
      {"a replace question", "there.dat\nyes\nREST\n", true},
  };
  // `Unread` reads on from the offset the terminal left on standard input. Any read past an
  // answer's line end would shorten or remove "REST\n".
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Terminal terminal(row.input);
    terminal.Choose(row.forSaving, "", dir_);
    EXPECT_EQ(terminal.Unread(), "REST\n");
  }
}

// In each case the output is a blank line and the title of the message's dialog, then the message.
// A cause line follows only when the cause has words. `kNone` and `kOther` add none.
TEST(TerminalMessages, TheRunsMessagesInTheUsersLanguage) {
  namespace readable = test::readable;
  struct Case {
    Language language;
    Message message;
    FileError cause;
    std::string shown;
  } const cases[] = {
      {Language::kJapanese, Message::kNotSaveFile, FileError::kNone,
       std::string("\n") + readable::kOpenTitle + "\n" + readable::kNotSaveFile + "\n"},
      {Language::kEnglish, Message::kNotSaveFile, FileError::kNone,
       "\nZanteros data export - choose the save file\nThis is not a Zanteros save file.\n"},
      {Language::kEnglish, Message::kCannotCreate, FileError::kNoSpace,
       "\nZanteros data export - choose the report file\nThe report file could not be "
       "created.\nThere is not enough space on the disk.\n"},
      {Language::kJapanese, Message::kWriteFailed, FileError::kInUse,
       std::string("\n") + readable::kSaveTitle + "\n" + readable::kWriteFailed + "\n" +
           readable::kInUseCause + "\n"},
      {Language::kEnglish, Message::kCannotOpenSave, FileError::kOther,
       "\nZanteros data export - choose the save file\nThe save file could not be opened.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    Terminal terminal("", c.language);
    terminal.ui().Tell({c.message, c.cause});
    EXPECT_EQ(terminal.Shown(), c.shown);
  }
}

// The output is a blank line, then one line naming the path and the byte count in the chosen
// language.
TEST(TerminalMessages, OneLineSaysWhereTheReportIs) {
  Terminal english("");
  english.ui().ReportWritten("/home/u/report.txt", 5278);
  EXPECT_EQ(english.Shown(), "\nWrote /home/u/report.txt (5278 bytes).\n");
  Terminal japanese("", Language::kJapanese);
  japanese.ui().ReportWritten("/home/u/report.txt", 5278);
  EXPECT_EQ(japanese.Shown(), "\n/home/u/report.txt に書き込みました (5278 バイト)。\n");
}

}  // namespace
}  // namespace zorep::terminal
