// What an export leaves behind when the system fails it halfway: a full
// disk, a failing sync or rename, a signal in the middle of the report, a
// file held by another program, a link or a FIFO where a file should be.
// In every case the old report and the old zorep.ini keep their bytes and
// no new file is left beside them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "paths/remembered_paths.h"
#include "platform/platform.h"
#include "platform/posix/system_calls.h"
#include "run/export_run.h"
#include "support/expected_texts.h"
#include "support/test_support.h"

namespace zorep {
namespace {

using test::ScriptedUser;
namespace readable = test::readable;

// A message about a file: its text, then the line that says why.
std::string WithCause(const char* text, const char* cause) {
  return std::string(text) + "\n" + cause;
}

constexpr char kOldReport[] = "the report of an earlier run";

// Puts a failing system call in place for one test and the real one back.
class FaultySystemCalls {
 public:
  FaultySystemCalls() : saved_(platform::FileSystemCalls()) {}
  ~FaultySystemCalls() { platform::FileSystemCalls() = saved_; }

 private:
  platform::SystemCalls saved_;
};

// The fault of a row: the n-th write fails with `error`, or raises `signal`
// before it is made; or the sync or the rename fails.
struct Fault {
  static inline int writesLeft = 0;
  static inline int error = 0;
  static inline int signal = 0;

  static ssize_t Write(int descriptor, const void* bytes, std::size_t count) {
    if (--writesLeft == 0) {
      if (signal != 0) {
        raise(signal);
      } else {
        errno = error;
        return -1;
      }
    }
    return write(descriptor, bytes, count);
  }
  static int FailingSync(int) {
    errno = EIO;
    return -1;
  }
  static int FailingRename(int, const char*, int, const char*, unsigned) {
    errno = EXDEV;
    return -1;
  }
};

class PosixFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(ZOREP_SAMPLE_SAVE, save_);
    test::WriteBytes(report_, kOldReport);
    test::WriteBytes(settings_, oldSettings_);
  }

  int Run(ScriptedUser& user) {
    int progress = -1;
    ExportRun(user, progress);
    return progress;
  }

  // Everything in the folder is as SetUp left it.
  void ExpectUntouched() {
    EXPECT_EQ(test::ReadBytes(report_), kOldReport);
    EXPECT_EQ(test::ReadBytes(settings_), oldSettings_);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"game.dat", "report.txt", "zorep.ini"}));
  }

  test::TempFolder folder_;
  test::WorkingFolder inside_{folder_.path()};
  test::NoGameRegistry noGame_;
  const std::string save_ = folder_.Child("game.dat");
  const std::string report_ = folder_.Child("report.txt");
  const std::string settings_ = folder_.Child("zorep.ini");
  const std::string oldSettings_ = save_ + "\r\n" + report_ + "\r\n";
};

TEST_F(PosixFaultsTest, AFailedReplacementKeepsTheOldReportAndSaysWhy) {
  struct Row {
    const char* fault;
    void (*arrange)();
    std::string shown;
  } const rows[] = {
      {"disk full at the first line",
       [] {
         Fault::writesLeft = 1, Fault::error = ENOSPC, Fault::signal = 0;
         platform::FileSystemCalls().write = Fault::Write;
       },
       WithCause(readable::kWriteFailed, readable::kNoSpaceCause)},
      {"disk full at line 40",
       [] {
         Fault::writesLeft = 40, Fault::error = ENOSPC, Fault::signal = 0;
         platform::FileSystemCalls().write = Fault::Write;
       },
       WithCause(readable::kWriteFailed, readable::kNoSpaceCause)},
      {"input/output error",
       [] {
         Fault::writesLeft = 3, Fault::error = EIO, Fault::signal = 0;
         platform::FileSystemCalls().write = Fault::Write;
       },
       readable::kWriteFailed},
      {"the sync fails", [] { platform::FileSystemCalls().fsync = Fault::FailingSync; },
       readable::kWriteFailed},
      {"the rename fails", [] { platform::FileSystemCalls().rename = Fault::FailingRename; },
       readable::kWriteFailed},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fault);
    FaultySystemCalls faulty;
    row.arrange();
    ScriptedUser user({save_, report_});
    EXPECT_EQ(Run(user), kSaveRead);
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(test::Cp932ToUtf8(user.messages[0].text), row.shown);
    EXPECT_TRUE(user.written.empty());
    ExpectUntouched();
  }
}

// A signal that ends the process in the middle of the report: the new file
// goes with it, and the process still ends by that signal.  The file size
// limit is the real one, not a stand-in.
TEST_F(PosixFaultsTest, ASignalDuringTheReportLeavesTheOldOne) {
  struct Row {
    const char* what;
    int signal;
    bool sizeLimit;
  } const rows[] = {
      {"SIGINT", SIGINT, false},   {"SIGTERM", SIGTERM, false}, {"SIGHUP", SIGHUP, false},
      {"SIGPIPE", SIGPIPE, false}, {"SIGXFSZ", SIGXFSZ, false}, {"RLIMIT_FSIZE", SIGXFSZ, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const auto runUntilTheSignal = [&] {
      if (row.sizeLimit) {
        const rlimit limit = {1024, 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
      } else {
        Fault::writesLeft = 20, Fault::error = 0, Fault::signal = row.signal;
        platform::FileSystemCalls().write = Fault::Write;
      }
      ScriptedUser user({save_, report_});
      Run(user);
      _exit(0);  // not reached: the signal ends the run
    };
    EXPECT_EXIT(runUntilTheSignal(), ::testing::KilledBySignal(row.signal), "");
    ExpectUntouched();
  }
}

// Another program holding the report or zorep.ini, by either kind of lock
// Linux offers: the report cannot be created and nothing is stored.
TEST_F(PosixFaultsTest, ALockedReportOrSettingsFileIsLeftAlone) {
  enum Lock { kFlock, kRecordLock };
  struct Row {
    const char* what;
    Lock lock;
    bool report;  // else zorep.ini
  } const rows[] = {
      {"flock on the report", kFlock, true},
      {"record lock on the report", kRecordLock, true},
      {"flock on zorep.ini", kFlock, false},
      {"record lock on zorep.ini", kRecordLock, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The lock belongs to another process: a child that holds it until told.
    int toChild[2];
    int fromChild[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(fromChild), 0);
    const std::string locked = row.report ? report_ : settings_;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Only this end of each pipe: the child ends when the test closes its own.
      close(toChild[1]);
      close(fromChild[0]);
      const int descriptor = open(locked.c_str(), O_RDWR);
      if (row.lock == kFlock) {
        flock(descriptor, LOCK_SH);
      } else {
        struct flock range = {};
        range.l_type = F_RDLCK;
        range.l_whence = SEEK_SET;
        range.l_start = 0;
        range.l_len = 4;
        fcntl(descriptor, F_SETLK, &range);
      }
      char byte = 'x';
      (void)!write(fromChild[1], &byte, 1);
      (void)!read(toChild[0], &byte, 1);
      _exit(0);
    }
    close(toChild[0]);
    close(fromChild[1]);
    char byte;
    EXPECT_EQ(read(fromChild[0], &byte, 1), 1);

    ScriptedUser user({save_, report_});
    if (row.report) {
      EXPECT_EQ(Run(user), kSaveRead);
      EXPECT_EQ(user.messages.size(), 1u);
      if (!user.messages.empty()) {
        EXPECT_EQ(test::Cp932ToUtf8(user.messages[0].text),
                  WithCause(readable::kCannotCreate, readable::kInUseCause));
      }
    } else {
      // The settings file is read as missing and not replaced at the end.
      const std::string other = folder_.Child("other.txt");
      ScriptedUser writer({save_, other});
      EXPECT_EQ(Run(writer), kReportWritten);
      EXPECT_EQ(writer.dialogs[0].file, "") << "nothing was loaded from it";
      EXPECT_EQ(writer.dialogs[1].file, "");
      std::filesystem::remove(other);
    }
    close(toChild[1]);  // lets the child end
    close(fromChild[0]);
    waitpid(child, nullptr, 0);
    ExpectUntouched();
  }
}

// The report name is the user's choice: through a link it replaces the
// file the link leads to, and the link stays.  zorep.ini is zorep's own: a
// link planted under its name is replaced, never followed.
TEST_F(PosixFaultsTest, LinksAtTheReportAndAtTheSettingsFile) {
  const std::string target = folder_.Child("elsewhere.txt");
  const std::string planted = folder_.Child("planted");
  test::WriteBytes(target, kOldReport);
  test::WriteBytes(planted, "somebody else's file");
  std::filesystem::remove(report_);
  std::filesystem::remove(settings_);
  std::filesystem::create_symlink("elsewhere.txt", report_);
  std::filesystem::create_symlink(planted, settings_);

  ScriptedUser user({save_, report_});
  EXPECT_EQ(Run(user), kReportWritten);
  EXPECT_TRUE(std::filesystem::is_symlink(report_));
  EXPECT_EQ(test::ReadBytes(target).size(), 5278u);
  EXPECT_FALSE(std::filesystem::is_symlink(settings_));
  EXPECT_EQ(test::ReadBytes(settings_), save_ + "\r\n" + report_ + "\r\n");
  EXPECT_EQ(test::ReadBytes(planted), "somebody else's file");
}

// No file that is not a regular one makes a run wait or read without end.
TEST_F(PosixFaultsTest, FifosAndDevicesNeverBlock) {
  const std::string fifo = folder_.Child("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Row {
    const char* what;
    std::string save;
    std::string message;
  } const rows[] = {
      {"a FIFO as the save", fifo,
       WithCause(readable::kCannotOpenSave, readable::kNotRegularFileCause)},
      {"/dev/zero as the save", "/dev/zero",
       WithCause(readable::kCannotOpenSave, readable::kNotRegularFileCause)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ScriptedUser user({row.save, report_});
    EXPECT_EQ(Run(user), kNothingRead);
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(test::Cp932ToUtf8(user.messages[0].text), row.message);
  }

  // As zorep.ini, a FIFO counts as no settings file and is not replaced.
  std::filesystem::remove(settings_);
  ASSERT_EQ(mkfifo(settings_.c_str(), 0600), 0);
  ScriptedUser user({save_, report_});
  EXPECT_EQ(Run(user), kReportWritten);
  EXPECT_EQ(user.dialogs[0].file, "");
  EXPECT_TRUE(std::filesystem::is_fifo(settings_));
}

// A report name that is a FIFO, a link to a device or a folder is not
// written, and stays what it was.
TEST_F(PosixFaultsTest, AReportNameThatIsNoRegularFileIsRefused) {
  const std::string fifo = folder_.Child("fifo.txt");
  const std::string device = folder_.Child("device.txt");
  const std::string folder = folder_.Child("folder.txt");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/null", device);
  std::filesystem::create_directory(folder);
  for (const std::string& chosen : {fifo, device, folder}) {
    SCOPED_TRACE(chosen);
    ScriptedUser user({save_, chosen});
    EXPECT_EQ(Run(user), kSaveRead);
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(test::Cp932ToUtf8(user.messages[0].text),
              WithCause(readable::kCannotCreate, readable::kNotRegularFileCause));
  }
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  EXPECT_TRUE(std::filesystem::is_symlink(device));
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(PosixFaultsTest, ANameWithALineBreakIsNotStored) {
  const std::string odd = folder_.Child("odd\rname.txt");
  ScriptedUser user({save_, odd});
  EXPECT_EQ(Run(user), kReportWritten);
  EXPECT_EQ(test::ReadBytes(odd).size(), 5278u);
  EXPECT_EQ(test::ReadBytes(settings_), oldSettings_);
}

// The new file gets the permissions of the one it replaces; a first report
// those of any new file.
TEST_F(PosixFaultsTest, TheReplacementKeepsTheOldPermissions) {
  chmod(report_.c_str(), 0640);
  ScriptedUser user({save_, report_});
  EXPECT_EQ(Run(user), kReportWritten);
  struct stat status;
  ASSERT_EQ(stat(report_.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

}  // namespace
}  // namespace zorep
