// The export run with a scripted user.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/platform.h"
#include "run/export_run.h"
#include "support/test_support.h"

namespace zorep {
namespace {

using platform::FileError;
using test::Asked;
using test::ScriptedUser;
using test::Sep;
using test::Told;
using Tolds = std::vector<Told>;

// The dialog the run opened, with the whole name buffer to fill.
void ExpectDialog(const test::SeenDialog& seen, FileDialog dialog) {
  EXPECT_EQ(seen.dialog, dialog);
  EXPECT_EQ(seen.maxFile, 4096u);
}

class ExportRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(ZOREP_SAMPLE_SAVE, save_);
    test::WriteBytes(notSave_, std::string(3000, 'K'));
  }

  int Run(ScriptedUser& user) {
    const RunResult result = ExportRun(user);
    EXPECT_EQ(result.status, 1);
    return result.progress;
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
  EXPECT_TRUE(user.told.empty());
  EXPECT_TRUE(NewFiles().empty());

  ExpectDialog(user.dialogs[0], FileDialog::kOpenSave);
  EXPECT_EQ(user.dialogs[0].file, "");
  EXPECT_EQ(user.dialogs[0].initialFolder, Working());
}

TEST_F(ExportRunTest, AFileWithoutTheSignatureGetsTheWarningOnly) {
  ScriptedUser user({notSave_, report_});
  EXPECT_EQ(Run(user), kNothingRead);
  ASSERT_EQ(user.dialogs.size(), 1u) << "no save dialog after the warning";
  EXPECT_EQ(user.told, (Tolds{{Message::kNotSaveFile, FileError::kNone, notSave_, ""}}));
  EXPECT_TRUE(NewFiles().empty());
}

// A save that cannot be read (the running game may be writing it) is
// reported with its cause instead of ending the run without a word.
TEST_F(ExportRunTest, AnInputThatCannotBeOpenedIsReported) {
  const platform::File held = platform::CreateForWriting(save_.c_str());
  ScriptedUser user({save_, report_});
  EXPECT_EQ(Run(user), kNothingRead);
  platform::CloseFile(held);
  EXPECT_EQ(user.dialogs.size(), 1u);
  EXPECT_EQ(user.told, (Tolds{{Message::kCannotOpenSave, FileError::kInUse, save_, ""}}));
  EXPECT_TRUE(NewFiles().empty());
}

// A name chosen in the open dialog that the buffer cannot hold is refused
// with its cause, never cut to another name.
TEST_F(ExportRunTest, AChosenSaveNameLongerThanTheBufferIsReported) {
  ScriptedUser user({folder_.Child(std::string(kPathCapacity, 's')), report_});
  EXPECT_EQ(Run(user), kNothingRead);
  EXPECT_EQ(user.dialogs.size(), 1u);
  EXPECT_EQ(user.told, (Tolds{{Message::kCannotOpenSave, FileError::kNameTooLong, "", ""}}))
      << "a chosen name that does not fit is not known";
  EXPECT_TRUE(NewFiles().empty());
}

TEST_F(ExportRunTest, CancellingTheSaveDialogWritesNothing) {
  ScriptedUser user({save_, ""});
  EXPECT_EQ(Run(user), kSaveRead);
  ASSERT_EQ(user.dialogs.size(), 2u);
  EXPECT_TRUE(NewFiles().empty());

  ExpectDialog(user.dialogs[1], FileDialog::kSaveReport);
  EXPECT_EQ(user.dialogs[1].file, "");
  EXPECT_EQ(user.dialogs[1].initialFolder, Working());
}

TEST_F(ExportRunTest, ACompleteRunWritesTheReportAndRemembersBothNames) {
  ScriptedUser user({save_, folder_.Child("report")});
  EXPECT_EQ(Run(user), kReportWritten);
  EXPECT_TRUE(user.told.empty());
  EXPECT_TRUE(user.asked.empty());
  EXPECT_EQ(user.written, std::vector<std::string>{report_ + " 5278"});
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
  EXPECT_EQ(no.asked, (std::vector<Asked>{{Question::kReplaceExtended, report_}}));
  EXPECT_TRUE(no.told.empty());
  EXPECT_EQ(test::ReadBytes(report_), "older report");
  EXPECT_FALSE(test::Exists(settings_));

  ScriptedUser yes({save_, folder_.Child("report")}, test::Reply::kYes);
  EXPECT_EQ(Run(yes), kReportWritten);
  EXPECT_EQ(yes.asked, (std::vector<Asked>{{Question::kReplaceExtended, report_}}));
  EXPECT_EQ(test::ReadBytes(report_).size(), 5278u);

  // Chosen with its ".txt", the dialog's own question was the only one.
  ScriptedUser direct({save_, report_});
  EXPECT_EQ(Run(direct), kReportWritten);
  EXPECT_TRUE(direct.asked.empty());
}

TEST_F(ExportRunTest, AReportThatCannotBeCreatedIsReportedWithItsCause) {
  const std::string nowhere = folder_.Child("missing" + Sep() + "report");
  const std::string noRoom = folder_.Child(std::string(4092 - folder_.Child("").size(), 'r'));
  const std::string folder = folder_.Child("a-folder.txt");
  std::filesystem::create_directory(folder);
  struct Case {
    const char* what;
    std::string chosen;
    FileError cause;
    std::string named;  // the file the message is about
  } const cases[] = {
      {"missing folder", nowhere, FileError::kMissing, nowhere + ".txt"},
      {"no room for .txt", noRoom, FileError::kNameTooLong, noRoom},
      {"a folder", folder, FileError::kNotRegularFile, folder},
      {"chosen name longer than the buffer", folder_.Child(std::string(kPathCapacity, 'r')),
       FileError::kNameTooLong, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedUser user({save_, c.chosen});
    EXPECT_EQ(Run(user), kSaveRead);
    EXPECT_EQ(user.told, (Tolds{{Message::kCannotCreate, c.cause, c.named, ""}}));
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
  ExpectDialog(user.dialogs[2], FileDialog::kSaveReport);
  EXPECT_EQ(user.dialogs[2].file, failed);
  EXPECT_EQ(user.dialogs[2].initialFolder, "");
  EXPECT_EQ(user.told, (Tolds{{Message::kCannotCreate, FileError::kMissing, failed, ""}}));
  EXPECT_EQ(test::ReadBytes(report_).size(), 5278u);
  EXPECT_EQ(test::ReadBytes(settings_), save_ + "\r\n" + report_ + "\r\n");

  ScriptedUser cancels({save_, failed, ""});
  EXPECT_EQ(Run(cancels), kSaveRead);
  EXPECT_EQ(cancels.dialogs.size(), 3u);
}

// The report is never written over the save (by whatever name: here a hard
// link ending in .txt) nor over another save file: a message names the
// file, and the save dialog comes back with the name as chosen.
TEST_F(ExportRunTest, ASaveIsNeverTheReport) {
  const std::string sample = test::ReadBytes(save_);
  const std::string linked = folder_.Child("linked.txt");
  std::filesystem::create_hard_link(save_, linked);
  const std::string second = folder_.Child("second.txt");
  std::filesystem::copy_file(save_, second);
  struct Case {
    std::string chosen;
    std::string named;  // the file the message is about
    Message message;
  } const cases[] = {
      {linked, linked, Message::kReportIsTheSave},
      {folder_.Child("linked"), linked, Message::kReportIsTheSave},
      {second, second, Message::kReportIsASave},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    ScriptedUser user({save_, c.chosen, ""}, test::Reply::kYes);
    EXPECT_EQ(Run(user), kSaveRead);
    EXPECT_EQ(user.told, (Tolds{{c.message, FileError::kNone, c.named, ""}}));
    EXPECT_TRUE(user.asked.empty()) << "no question about a file that is never replaced";
    ASSERT_EQ(user.dialogs.size(), 3u);
    EXPECT_EQ(user.dialogs[2].file, c.chosen) << "the dialog again, with the name as chosen";
    EXPECT_EQ(user.dialogs[2].initialFolder, "");
  }
  EXPECT_EQ(test::ReadBytes(save_), sample);
  EXPECT_EQ(test::ReadBytes(second), sample);
  EXPECT_FALSE(test::Exists(settings_));
}

// A save dropped on the program takes the open dialog's place: the save
// dialog comes first, and the dropped name is remembered as a chosen one.
TEST_F(ExportRunTest, ADroppedSaveTakesTheOpenDialogsPlace) {
  for (const std::string& dropped : {save_, std::string("game.dat")}) {
    SCOPED_TRACE(dropped);
    ScriptedUser user({report_});
    const RunResult result = ExportRun(user, {.droppedSave = dropped.c_str()});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.progress, kReportWritten);
    ASSERT_EQ(user.dialogs.size(), 1u);
    ExpectDialog(user.dialogs[0], FileDialog::kSaveReport);
    EXPECT_TRUE(user.told.empty());
    EXPECT_EQ(test::ReadBytes(report_).size(), 5278u);
    EXPECT_EQ(test::ReadBytes(settings_), save_ + "\r\n" + report_ + "\r\n")
        << "a relative name is taken in the working folder";
  }
}

TEST_F(ExportRunTest, ADroppedFileIsCheckedAsAChosenOne) {
  struct Case {
    std::string dropped;
    Told told;
  } const cases[] = {
      {notSave_, {Message::kNotSaveFile, FileError::kNone, notSave_, ""}},
      {folder_.Child("none.dat"),
       {Message::kCannotOpenSave, FileError::kMissing, folder_.Child("none.dat"), ""}},
      {std::string(kPathCapacity, 'd'),
       {Message::kCannotOpenSave, FileError::kNameTooLong, std::string(kPathCapacity, 'd'), ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dropped.substr(0, 64));
    ScriptedUser user({report_});
    EXPECT_EQ(ExportRun(user, {.droppedSave = c.dropped.c_str()}).progress, kNothingRead);
    EXPECT_TRUE(user.dialogs.empty()) << "no save dialog after the message";
    EXPECT_EQ(user.told, Tolds{c.told});
    EXPECT_TRUE(NewFiles().empty());
  }
}

}  // namespace
}  // namespace zorep
