// The export run with a scripted user.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/platform.h"
#include "run/export_run.h"
#include "support/expected_texts.h"
#include "support/test_support.h"

namespace zorep {
namespace {

using test::ScriptedUser;
using test::Sep;

namespace readable = test::readable;

template <std::size_t Count>
std::vector<std::string> Parts(const char* const (&parts)[Count]) {
  return {std::begin(parts), std::end(parts)};
}

std::vector<std::string> Utf8(const std::vector<std::string>& parts) {
  std::vector<std::string> decoded;
  for (const std::string& part : parts)
    decoded.push_back(test::Cp932ToUtf8(part));
  return decoded;
}

// What each dialog is set up with, whatever the run's names.
struct DialogSetup {
  bool forSaving;
  std::vector<std::string> filter;
  unsigned filterIndex;
  unsigned flags;
  std::string title;
};
const DialogSetup kOpenDialog = {false, Parts(readable::kOpenFilter), 0, 0x1004,
                                 readable::kOpenTitle};
const DialogSetup kSaveDialog = {true, Parts(readable::kSaveFilter), 1, 6, readable::kSaveTitle};

void ExpectDialog(const test::SeenDialog& seen, const DialogSetup& setup) {
  EXPECT_EQ(seen.forSaving, setup.forSaving);
  EXPECT_EQ(Utf8(seen.filterParts), setup.filter);
  EXPECT_EQ(seen.filterIndex, setup.filterIndex);
  EXPECT_EQ(seen.flags, setup.flags);
  EXPECT_EQ(seen.maxFile, 4096u);
  EXPECT_EQ(test::Cp932ToUtf8(seen.title), setup.title);
}

// The message boxes' styles: the icon that fits, and in front of every
// window, as a box without an owner window must be.
constexpr unsigned kInFront = 0x10000 | 0x40000;   // MB_SETFOREGROUND | MB_TOPMOST
constexpr unsigned kWarningBox = 0x30 | kInFront;  // MB_ICONWARNING
constexpr unsigned kErrorBox = 0x10 | kInFront;    // MB_ICONERROR
constexpr unsigned kQuestionBox =
    0x4 | 0x20 | 0x100 | kInFront;  // MB_YESNO, MB_ICONQUESTION, No by default

void ExpectMessage(const test::SeenMessage& seen, const std::string& text,
                   const std::string& caption, unsigned style) {
  EXPECT_EQ(test::Cp932ToUtf8(seen.text), text);
  EXPECT_EQ(test::Cp932ToUtf8(seen.caption), caption);
  EXPECT_EQ(seen.style, style);
}

class ExportRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(ZOREP_SAMPLE_SAVE, save_);
    test::WriteBytes(notSave_, std::string(3000, 'K'));
  }

  int Run(ScriptedUser& user) {
    int progress = -1;
    EXPECT_EQ(ExportRun(user, progress), 1);
    return progress;
  }

  // The names in the working folder besides the two inputs.
  std::vector<std::string> NewFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
      const std::string name = entry.path().filename().string();
      if (name != "game.dat" && name != "other.dat")
        names.push_back(name);
    }
    return names;
  }

  std::string Working() const {
    char folder[kPathCapacity];
    platform::ReadWorkingFolder(folder, sizeof folder);
    return folder;
  }

  test::TempFolder folder_;
  test::WorkingFolder inside_{folder_.path()};
  test::NoGameRegistry noGame_;
  const std::string save_ = folder_.Child("game.dat");
  const std::string notSave_ = folder_.Child("other.dat");
  const std::string report_ = folder_.Child("report.txt");
  const std::string settings_ = folder_.Child("zorep.ini");
};

TEST_F(ExportRunTest, CancellingTheOpenDialogChangesNothing) {
  ScriptedUser user({""});
  EXPECT_EQ(Run(user), kNothingRead);
  ASSERT_EQ(user.dialogs.size(), 1u);
  EXPECT_TRUE(user.messages.empty());
  EXPECT_TRUE(NewFiles().empty());

  ExpectDialog(user.dialogs[0], kOpenDialog);
  EXPECT_EQ(user.dialogs[0].file, "");
  EXPECT_EQ(user.dialogs[0].initialFolder, Working());
}

TEST_F(ExportRunTest, AFileWithoutTheSignatureGetsTheWarningOnly) {
  ScriptedUser user({notSave_, report_});
  EXPECT_EQ(Run(user), kNothingRead);
  ASSERT_EQ(user.dialogs.size(), 1u) << "no save dialog after the warning";
  ASSERT_EQ(user.messages.size(), 1u);
  ExpectMessage(user.messages[0], readable::kNotSaveFile, readable::kOpenTitle, kWarningBox);
  EXPECT_TRUE(NewFiles().empty());
}

// A save that cannot be read (the running game may hold it) is reported with
// its cause instead of ending the run without a word.
TEST_F(ExportRunTest, AnInputThatCannotBeOpenedIsReported) {
  const platform::File held = platform::OpenForReading(save_.c_str());
  ScriptedUser user({save_, report_});
  EXPECT_EQ(Run(user), kNothingRead);
  platform::CloseFile(held);
  EXPECT_EQ(user.dialogs.size(), 1u);
  ASSERT_EQ(user.messages.size(), 1u);
  ExpectMessage(user.messages[0],
                std::string(readable::kCannotOpenSave) + "\n" + readable::kInUseCause,
                readable::kOpenTitle, kErrorBox);
  EXPECT_TRUE(NewFiles().empty());
}

// A name chosen in the open dialog that the buffer cannot hold is refused
// with its cause, never cut to another name.
TEST_F(ExportRunTest, AChosenSaveNameLongerThanTheBufferIsReported) {
  ScriptedUser user({folder_.Child(std::string(kPathCapacity, 's')), report_});
  EXPECT_EQ(Run(user), kNothingRead);
  EXPECT_EQ(user.dialogs.size(), 1u);
  ASSERT_EQ(user.messages.size(), 1u);
  ExpectMessage(user.messages[0],
                std::string(readable::kCannotOpenSave) + "\n" + readable::kNameTooLongCause,
                readable::kOpenTitle, kErrorBox);
  EXPECT_TRUE(NewFiles().empty());
}

TEST_F(ExportRunTest, CancellingTheSaveDialogWritesNothing) {
  ScriptedUser user({save_, ""});
  EXPECT_EQ(Run(user), kSaveRead);
  ASSERT_EQ(user.dialogs.size(), 2u);
  EXPECT_TRUE(NewFiles().empty());

  ExpectDialog(user.dialogs[1], kSaveDialog);
  EXPECT_EQ(user.dialogs[1].file, "");
  EXPECT_EQ(user.dialogs[1].initialFolder, Working());
}

TEST_F(ExportRunTest, ACompleteRunWritesTheReportAndRemembersBothNames) {
  ScriptedUser user({save_, folder_.Child("report")});
  EXPECT_EQ(Run(user), kReportWritten);
  EXPECT_TRUE(user.messages.empty());
  const std::string report = test::ReadBytes(report_);
  ASSERT_EQ(report.size(), 5278u);
  EXPECT_EQ(report.substr(0, 19), "2001/11/28 23:59:58");
  EXPECT_EQ(test::ReadBytes(settings_), save_ + "\r\n" + report_ + "\r\n");

  // The next run starts both dialogs from the remembered names.
  ScriptedUser next({save_, ""});
  EXPECT_EQ(Run(next), kSaveRead);
  ASSERT_EQ(next.dialogs.size(), 2u);
  EXPECT_EQ(next.dialogs[0].file, save_);
  EXPECT_EQ(next.dialogs[0].initialFolder, "");
  EXPECT_EQ(next.dialogs[1].file, report_);
  EXPECT_EQ(next.dialogs[1].initialFolder, "");
  EXPECT_EQ(test::ReadBytes(settings_), save_ + "\r\n" + report_ + "\r\n") << "cancelled: kept";
}

TEST_F(ExportRunTest, ARememberedNameWhoseFolderIsGoneIsForgotten) {
  const std::string gone = folder_.Child("gone" + Sep() + "report.txt");
  test::WriteBytes(settings_, save_ + "\r\n" + gone + "\r\n");
  ScriptedUser user({save_, ""});
  Run(user);
  ASSERT_EQ(user.dialogs.size(), 2u);
  EXPECT_EQ(user.dialogs[0].file, save_);
  EXPECT_EQ(user.dialogs[1].file, "");
  EXPECT_EQ(user.dialogs[1].initialFolder, Working());
}

TEST_F(ExportRunTest, TheExtensionIsAddedWhateverTheFilter) {
  for (const std::string chosen : {"report.csv", "report.TXT"}) {
    ScriptedUser user({save_, folder_.Child(chosen)});
    EXPECT_EQ(Run(user), kReportWritten);
  }
  EXPECT_EQ(test::ReadBytes(folder_.Child("report.csv.txt")).size(), 5278u);
  EXPECT_EQ(test::ReadBytes(folder_.Child("report.TXT")).size(), 5278u);
}

// The save dialog asked about the name as chosen; the name with ".txt" is
// another file, and replacing it needs a question of its own.
TEST_F(ExportRunTest, AnExistingFileOfTheExtendedNameIsReplacedOnlyOnYes) {
  test::WriteBytes(report_, "older report");
  ScriptedUser no({save_, folder_.Child("report")}, test::Reply::kNo);
  EXPECT_EQ(Run(no), kSaveRead);
  ASSERT_EQ(no.messages.size(), 1u);
  ExpectMessage(no.messages[0], readable::kReplaceExtended, readable::kSaveTitle, kQuestionBox);
  EXPECT_EQ(test::ReadBytes(report_), "older report");
  EXPECT_FALSE(test::Exists(settings_));

  ScriptedUser yes({save_, folder_.Child("report")}, test::Reply::kYes);
  EXPECT_EQ(Run(yes), kReportWritten);
  EXPECT_EQ(yes.messages.size(), 1u);
  EXPECT_EQ(test::ReadBytes(report_).size(), 5278u);

  // Chosen with its ".txt", the dialog's own question was the only one.
  ScriptedUser direct({save_, report_});
  EXPECT_EQ(Run(direct), kReportWritten);
  EXPECT_TRUE(direct.messages.empty());
}

TEST_F(ExportRunTest, AReportThatCannotBeCreatedIsReportedWithItsCause) {
  const std::string nowhere = folder_.Child("missing" + Sep() + "report");
  const std::string noRoom = folder_.Child(std::string(4092 - folder_.Child("").size(), 'r'));
  const std::string folder = folder_.Child("a-folder.txt");
  std::filesystem::create_directory(folder);
  struct Case {
    const char* what;
    std::string chosen;
    std::string cause;
  } const cases[] = {
      {"missing folder", nowhere, readable::kMissingCause},
      {"no room for .txt", noRoom, readable::kNameTooLongCause},
      {"a folder", folder, readable::kNotRegularFileCause},
      {"chosen name longer than the buffer", folder_.Child(std::string(kPathCapacity, 'r')),
       readable::kNameTooLongCause},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedUser user({save_, c.chosen});
    EXPECT_EQ(Run(user), kSaveRead);
    ASSERT_EQ(user.messages.size(), 1u);
    ExpectMessage(user.messages[0], std::string(readable::kCannotCreate) + "\n" + c.cause,
                  readable::kSaveTitle, kErrorBox);
    EXPECT_EQ(NewFiles(), std::vector<std::string>{"a-folder.txt"});
    EXPECT_TRUE(user.written.empty());
  }
}

#if !defined(_WIN32)
// A working folder so deep that "/zorep.ini" no longer fits after it: the run
// still exports, and remembers nothing rather than anything cut short.
TEST_F(ExportRunTest, AWorkingFolderWithoutRoomForTheSettingsFile) {
  std::filesystem::path deep = folder_.path();
  while (deep.string().size() < 4090 - 200) {
    deep /= std::string(200, 'd');
  }
  deep /= std::string(4090 - deep.string().size() - 1, 'e');
  ASSERT_EQ(deep.string().size(), 4090u);
  std::filesystem::create_directories(deep);
  test::WorkingFolder inDeep(deep);
  ScriptedUser user({save_, report_});
  EXPECT_EQ(Run(user), kReportWritten);
  EXPECT_EQ(user.dialogs[0].initialFolder, deep.string());
  EXPECT_EQ(test::ReadBytes(report_).size(), 5278u);
  EXPECT_TRUE(std::filesystem::is_empty(deep));
  EXPECT_FALSE(test::Exists(settings_));
}
#endif

TEST_F(ExportRunTest, TheGamesSaveIsProposedOnAFirstRun) {
  test::GameRegistry registry;
  const test::GameRegistry::Folder game = registry.MakeFolder("Kz_arc");
  registry.MakeFolder("Kz_arc/save");
  registry.SetString(game.windows);
  ScriptedUser user({""});
  Run(user);
  ASSERT_EQ(user.dialogs.size(), 1u);
  EXPECT_EQ(user.dialogs[0].file, game.local + Sep() + "save" + Sep() + "Save00.dat");
  EXPECT_EQ(user.dialogs[0].initialFolder, "");
}

struct ExtensionCase {
  std::string name;
  std::string extended;
};

TEST(EnsureTextExtension, Table) {
  const ExtensionCase cases[] = {
      {"report", "report.txt"},
      {"report.txt", "report.txt"},
      {"REPORT.TXT", "REPORT.TXT"},
      {"Report.Txt", "Report.Txt"},
      {"report.text", "report.text.txt"},
      {"mytxt", "mytxt.txt"},
      {"report.csv", "report.csv.txt"},
      // "．ｔｘｔ" in full-width characters is not ".txt".
      {"r\x81\x44\x82\x94\x82\x98\x82\x94", "r\x81\x44\x82\x94\x82\x98\x82\x94.txt"},
      {".txt", ".txt"},
      {"txt", "txt.txt"},
      {"a", "a.txt"},
      {"", ".txt"},
  };
  for (const ExtensionCase& c : cases) {
    char name[kPathCapacity] = {};
    c.name.copy(name, c.name.size());
    EXPECT_TRUE(EnsureTextExtension(name)) << c.name;
    EXPECT_EQ(std::string(name), c.extended) << c.name;
  }
}

TEST(EnsureTextExtension, NoRoomLeavesTheNameAlone) {
  for (const std::size_t length : {4091u, 4092u, 4095u}) {
    char name[kPathCapacity] = {};
    std::memset(name, 'n', length);
    const bool fits = length + 5 <= kPathCapacity;
    EXPECT_EQ(EnsureTextExtension(name), fits) << length;
    EXPECT_EQ(std::strlen(name), fits ? length + 4 : length) << length;
  }
}

// A report that cannot be created brings the save dialog back with the name
// that failed; another place then works, and Cancel ends the run.
TEST_F(ExportRunTest, AFailedReportBringsTheSaveDialogBack) {
  const std::string failed = folder_.Child("missing" + Sep() + "report.txt");
  ScriptedUser user({save_, failed, report_});
  EXPECT_EQ(Run(user), kReportWritten);
  ASSERT_EQ(user.dialogs.size(), 3u);
  ExpectDialog(user.dialogs[2], kSaveDialog);
  EXPECT_EQ(user.dialogs[2].file, failed);
  EXPECT_EQ(user.dialogs[2].initialFolder, "");
  ASSERT_EQ(user.messages.size(), 1u);
  ExpectMessage(user.messages[0],
                std::string(readable::kCannotCreate) + "\n" + readable::kMissingCause,
                readable::kSaveTitle, kErrorBox);
  EXPECT_EQ(test::ReadBytes(report_).size(), 5278u);
  EXPECT_EQ(test::ReadBytes(settings_), save_ + "\r\n" + report_ + "\r\n");

  ScriptedUser cancels({save_, failed, ""});
  EXPECT_EQ(Run(cancels), kSaveRead);
  EXPECT_EQ(cancels.dialogs.size(), 3u);
}

// A save dropped on the program takes the open dialog's place: the save
// dialog comes first, and the dropped name is remembered as a chosen one.
TEST_F(ExportRunTest, ADroppedSaveTakesTheOpenDialogsPlace) {
  for (const std::string& dropped : {save_, std::string("game.dat")}) {
    SCOPED_TRACE(dropped);
    ScriptedUser user({report_});
    int progress = -1;
    EXPECT_EQ(ExportRun(user, dropped.c_str(), progress), 1);
    EXPECT_EQ(progress, kReportWritten);
    ASSERT_EQ(user.dialogs.size(), 1u);
    ExpectDialog(user.dialogs[0], kSaveDialog);
    EXPECT_TRUE(user.messages.empty());
    EXPECT_EQ(test::ReadBytes(report_).size(), 5278u);
    EXPECT_EQ(test::ReadBytes(settings_), save_ + "\r\n" + report_ + "\r\n")
        << "a relative name is taken in the working folder";
  }
}

TEST_F(ExportRunTest, ADroppedFileIsCheckedAsAChosenOne) {
  struct Case {
    std::string dropped;
    std::string message;
    unsigned style;
  } const cases[] = {
      {notSave_, readable::kNotSaveFile, kWarningBox},
      {folder_.Child("none.dat"),
       std::string(readable::kCannotOpenSave) + "\n" + readable::kMissingCause, kErrorBox},
      {std::string(kPathCapacity, 'd'),
       std::string(readable::kCannotOpenSave) + "\n" + readable::kNameTooLongCause, kErrorBox},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dropped.substr(0, 64));
    ScriptedUser user({report_});
    int progress = -1;
    ExportRun(user, c.dropped.c_str(), progress);
    EXPECT_EQ(progress, kNothingRead);
    EXPECT_TRUE(user.dialogs.empty()) << "no save dialog after the message";
    ASSERT_EQ(user.messages.size(), 1u);
    ExpectMessage(user.messages[0], c.message, readable::kOpenTitle, c.style);
    EXPECT_TRUE(NewFiles().empty());
  }
}

}  // namespace
}  // namespace zorep
