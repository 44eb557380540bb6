// What an export leaves behind when the system fails it halfway: a full
// disk, a failing sync or rename, a signal in the middle of the report or
// of the creation of the new file, a run killed outright, a file held by
// another program, a link or a FIFO where a file should be.  In every case
// the old report and the old zorep.ini keep their bytes and no new file is
// left beside them, or the next run removes it.  And what a replacement
// keeps of the file it replaces: owner, group, mode, read-only protection,
// hard links.  Tests that need root (to own files as another user, or to
// let another user plant a link) say SKIPPED without it.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "paths/settings/remembered_paths.h"
#include "platform/platform.h"
#include "platform/posix/system_calls.h"
#include "report/stage_report.h"
#include "run/direct_export.h"
#include "run/export_run.h"
#include "support/test_support.h"

namespace zorep {
namespace {

using platform::FileError;
using test::ScriptedUser;
using test::Told;
using Tolds = std::vector<Told>;

constexpr char kOldReport[] = "the report of an earlier run";

// The fault of a row: the n-th write (of at most a report line) fails with
// `error` (or moves nothing when `error` is 0), raises `signal` before it is
// made, or takes a record lock on `locked` from a descriptor of its own; or
// the sync, the rename, the removal, fchmod or the creation of a file fails,
// or raises `signal`.
struct Fault {
  static inline int writesLeft = 0;
  static inline int error = 0;
  static inline int signal = 0;
  static inline std::string locked;
  static inline int lockHolder = -1;
  static inline bool everyLater = false;  // every write from the n-th on fails

  static ssize_t Write(int descriptor, const void* bytes, std::size_t count) {
    if (--writesLeft < 0 && everyLater) {
      errno = error;
      return -1;
    }
    if (writesLeft == 0) {
      if (signal != 0) {
        raise(signal);
      } else if (!locked.empty()) {
        lockHolder = open(locked.c_str(), O_RDONLY | O_CLOEXEC);
        struct flock range = {};
        range.l_type = F_RDLCK;
        range.l_whence = SEEK_SET;
        fcntl(lockHolder, F_OFD_SETLK, &range);
      } else if (error == 0) {
        return 0;
      } else {
        errno = error;
        return -1;
      }
    }
    // The file takes at most a line of the report per call, as a write may
    // move fewer bytes than it was given: the layer writes the rest, and
    // the n-th call falls in the middle of the report.
    return write(descriptor, bytes, std::min<std::size_t>(count, kReportLineLength));
  }
  static void ReleaseLock() {
    if (lockHolder >= 0) {
      close(lockHolder);
    }
    lockHolder = -1;
    locked.clear();
  }
  static int FolderSyncFails(int descriptor) {
    struct stat status;
    if (fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
      errno = error;
      return -1;
    }
    return fsync(descriptor);
  }
  static int FailingUnlink(int, const char*) {
    errno = EPERM;
    return -1;
  }
  static int FailingFchmod(int, mode_t) {
    errno = EROFS;
    return -1;
  }
  static int CreateThenSignal(int folder, const char* name, int flags, mode_t mode) {
    const int descriptor = openat(folder, name, flags, mode);
    raise(signal);  // while the file has no name on record
    return descriptor;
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

// Puts a failing system call in place for one test and the real one back.
class FaultySystemCalls {
 public:
  FaultySystemCalls() : saved_(platform::FileSystemCalls()) {}
  ~FaultySystemCalls() {
    platform::FileSystemCalls() = saved_;
    Fault::ReleaseLock();
    Fault::everyLater = false;
  }

 private:
  platform::SystemCalls saved_;
};

class PosixFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(ZOREP_SAMPLE_SAVE, save_);
    test::WriteBytes(report_, kOldReport);
    test::WriteBytes(settings_, oldSettings_);
  }

  int Run(ScriptedUser& user) { return ExportRun(user).progress; }

  // Everything in the folder is as SetUp left it.
  void ExpectUntouched() {
    EXPECT_EQ(test::ReadBytes(report_), kOldReport);
    EXPECT_EQ(test::ReadBytes(settings_), oldSettings_);
    EXPECT_EQ(Listing(folder_.path()), kThree);
  }

  // The names in `folder`, in byte order.
  static std::vector<std::string> Listing(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // How many names in `folder` are zorep's temporary ones.
  static int Leftovers(const std::filesystem::path& folder) {
    int count = 0;
    for (const std::string& name : Listing(folder)) {
      count += name.rfind(".zorep-", 0) == 0 ? 1 : 0;
    }
    return count;
  }

  // The report of the sample save, as every run writes it.
  static std::string SampleReport() {
    return test::ReadBytes(ZOREP_SOURCE_DIR "/examples/sample-report.txt");
  }

  const std::vector<std::string> kThree = {"game.dat", "report.txt", "zorep.ini"};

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
    Told shown;
  } const rows[] = {
      {"disk full at the first line",
       [] {
         Fault::writesLeft = 1, Fault::error = ENOSPC, Fault::signal = 0;
         platform::FileSystemCalls().write = Fault::Write;
       },
       Told{Message::kWriteFailed, FileError::kNoSpace, report_, ""}},
      {"disk full at line 40",
       [] {
         Fault::writesLeft = 40, Fault::error = ENOSPC, Fault::signal = 0;
         platform::FileSystemCalls().write = Fault::Write;
       },
       Told{Message::kWriteFailed, FileError::kNoSpace, report_, ""}},
      {"input/output error",
       [] {
         Fault::writesLeft = 3, Fault::error = EIO, Fault::signal = 0;
         platform::FileSystemCalls().write = Fault::Write;
       },
       Told{Message::kWriteFailed, FileError::kOther, report_, ""}},
      {"a write that moves nothing",
       [] {
         Fault::writesLeft = 5, Fault::error = 0, Fault::signal = 0;
         platform::FileSystemCalls().write = Fault::Write;
       },
       Told{Message::kWriteFailed, FileError::kNoSpace, report_, ""}},
      {"the sync fails", [] { platform::FileSystemCalls().fsync = Fault::FailingSync; },
       Told{Message::kWriteFailed, FileError::kOther, report_, ""}},
      {"the rename fails", [] { platform::FileSystemCalls().rename = Fault::FailingRename; },
       Told{Message::kWriteFailed, FileError::kOther, report_, ""}},
      {"fchmod fails", [] { platform::FileSystemCalls().fchmod = Fault::FailingFchmod; },
       Told{Message::kCannotCreate, FileError::kNoAccess, report_, ""}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fault);
    FaultySystemCalls faulty;
    row.arrange();
    ScriptedUser user({save_, report_});
    EXPECT_EQ(Run(user), kSaveRead);
    EXPECT_EQ(user.told, Tolds{row.shown});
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

// Another program holding the save, the report or zorep.ini, by either kind
// of lock Linux offers.  A reader's shared lock on the save (another export
// of it, `flock -s`) lets the export through; a writer's exclusive lock
// keeps it out.  Any lock on the report refuses its replacement, and a
// writer's lock on zorep.ini has it read as missing and not replaced.
TEST_F(PosixFaultsTest, LockedFilesAreLeftAlone) {
  enum Lock { kFlock, kRecordLock };
  enum File { kSave, kReport, kSettings };
  struct Row {
    const char* what;
    Lock lock;
    bool exclusive;  // a writer's lock, else a reader's
    File file;
  } const rows[] = {
      {"a reader's flock on the save", kFlock, false, kSave},
      {"a reader's record lock on the save", kRecordLock, false, kSave},
      {"a writer's flock on the save", kFlock, true, kSave},
      {"a writer's record lock on the save", kRecordLock, true, kSave},
      {"a reader's flock on the report", kFlock, false, kReport},
      {"a reader's record lock on the report", kRecordLock, false, kReport},
      {"a writer's flock on zorep.ini", kFlock, true, kSettings},
      {"a writer's record lock on zorep.ini", kRecordLock, true, kSettings},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The lock belongs to another process: a child that holds it until told.
    int toChild[2];
    int fromChild[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(fromChild), 0);
    const std::string locked = row.file == kSave     ? save_
                               : row.file == kReport ? report_
                                                     : settings_;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Only this end of each pipe: the child ends when the test closes its own.
      close(toChild[1]);
      close(fromChild[0]);
      const int descriptor = open(locked.c_str(), O_RDWR);
      if (row.lock == kFlock) {
        flock(descriptor, row.exclusive ? LOCK_EX : LOCK_SH);
      } else {
        struct flock range = {};
        range.l_type = row.exclusive ? F_WRLCK : F_RDLCK;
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

    const std::string other = folder_.Child("other.txt");
    if (row.file == kSave && !row.exclusive) {
      ScriptedUser reader({save_, other});
      EXPECT_EQ(Run(reader), kReportWritten);
      EXPECT_TRUE(reader.told.empty());
      EXPECT_EQ(test::ReadBytes(settings_), save_ + "\r\n" + other + "\r\n");
      std::filesystem::remove(other);
      test::WriteBytes(settings_, oldSettings_);  // as the next row expects it
    } else if (row.file == kSave) {
      ScriptedUser reader({save_});
      EXPECT_EQ(Run(reader), kNothingRead);
      EXPECT_EQ(reader.told, (Tolds{{Message::kCannotOpenSave, FileError::kInUse, save_, ""}}));
    } else if (row.file == kReport) {
      ScriptedUser user({save_, report_});
      EXPECT_EQ(Run(user), kSaveRead);
      EXPECT_EQ(user.told, (Tolds{{Message::kCannotCreate, FileError::kInUse, report_, ""}}));
    } else {
      // The settings file is read as missing and not replaced at the end.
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
  EXPECT_EQ(Listing(folder_.path()),
            (std::vector<std::string>{"elsewhere.txt", "game.dat", "planted", "report.txt",
                                      "zorep.ini"}));

  // A link that leads nowhere: nothing is made through it.
  const std::string dangling = folder_.Child("dangling.txt");
  std::filesystem::create_symlink("nowhere.txt", dangling);
  ScriptedUser nowhere({save_, dangling});
  EXPECT_EQ(Run(nowhere), kSaveRead);
  EXPECT_EQ(nowhere.told, (Tolds{{Message::kCannotCreate, FileError::kMissing, dangling, ""}}));
  EXPECT_FALSE(std::filesystem::exists(folder_.Child("nowhere.txt")));
}

// No file that is not a regular one makes a run wait or read without end.
TEST_F(PosixFaultsTest, FifosAndDevicesNeverBlock) {
  const std::string fifo = folder_.Child("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Row {
    const char* what;
    std::string save;
    Told message;
  } const rows[] = {
      {"a FIFO as the save", fifo,
       Told{Message::kCannotOpenSave, FileError::kNotRegularFile, fifo, ""}},
      {"/dev/zero as the save", "/dev/zero",
       Told{Message::kCannotOpenSave, FileError::kNotRegularFile, "/dev/zero", ""}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ScriptedUser user({row.save, report_});
    EXPECT_EQ(Run(user), kNothingRead);
    EXPECT_EQ(user.told, Tolds{row.message});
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
    EXPECT_EQ(user.told, (Tolds{{Message::kCannotCreate, FileError::kNotRegularFile, chosen, ""}}));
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

// The value of the extended attribute `name` of `path`; "(none)" without one.
std::string Attribute(const std::string& path, const char* name) {
  char value[256];
  const ssize_t size = getxattr(path.c_str(), name, value, sizeof value);
  return size < 0 ? "(none)" : std::string(value, static_cast<std::size_t>(size));
}

// A POSIX ACL as the kernel keeps it in system.posix_acl_access: version 2,
// then (tag, permissions, id) entries in the order of their tags.
std::string AclOf(std::initializer_list<std::array<std::uint32_t, 3>> entries) {
  std::string bytes;
  const auto put = [&](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
      bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
  };
  put(2, 4);
  for (const auto& entry : entries) {
    put(entry[0], 2);
    put(entry[1], 2);
    put(entry[2], 4);
  }
  return bytes;
}

// The new report takes the old one's ACL and extended attributes: the
// user named in the ACL keeps the access, the mask stays the group's bits
// (the owning group gains nothing); and it takes nothing from its folder's
// default ACL that the old file did not have.
TEST_F(PosixFaultsTest, AnAclAndExtendedAttributesAreKept) {
  constexpr std::uint32_t kAll = 0xFFFFFFFF;
  constexpr std::uint32_t kNobody = 65534;
  const std::string acl = AclOf(
      {{0x01, 6, kAll}, {0x02, 6, kNobody}, {0x04, 4, kAll}, {0x10, 6, kAll}, {0x20, 0, kAll}});
  if (setxattr(report_.c_str(), "user.zorep-note", "kept", 4, 0) != 0 ||
      setxattr(report_.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
    GTEST_SKIP() << "the file system keeps no ACLs or user attributes";
  }
  struct stat before;
  ASSERT_EQ(stat(report_.c_str(), &before), 0);
  EXPECT_EQ(before.st_mode & 0777, 0660u) << "the mask in the group's bits";
  ScriptedUser user({save_, report_});
  EXPECT_EQ(Run(user), kReportWritten);
  EXPECT_EQ(test::ReadBytes(report_), SampleReport());
  struct stat after;
  ASSERT_EQ(stat(report_.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino) << "a new file";
  EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
  EXPECT_EQ(Attribute(report_, "system.posix_acl_access"), acl);
  EXPECT_EQ(Attribute(report_, "user.zorep-note"), "kept");
  EXPECT_EQ(Listing(folder_.path()), kThree);

  const std::string inheriting = folder_.Child("inheriting");
  std::filesystem::create_directory(inheriting);
  const std::string defaults = AclOf(
      {{0x01, 7, kAll}, {0x02, 7, kNobody}, {0x04, 5, kAll}, {0x10, 7, kAll}, {0x20, 5, kAll}});
  ASSERT_EQ(
      setxattr(inheriting.c_str(), "system.posix_acl_default", defaults.data(), defaults.size(), 0),
      0);
  const std::string plain = inheriting + "/plain.txt";
  test::WriteBytes(plain + ".made", "");
  std::filesystem::rename(plain + ".made", plain);
  ASSERT_EQ(removexattr(plain.c_str(), "system.posix_acl_access"), 0);
  ASSERT_EQ(chmod(plain.c_str(), 0640), 0);
  ScriptedUser second({save_, plain});
  EXPECT_EQ(Run(second), kReportWritten);
  EXPECT_EQ(Attribute(plain, "system.posix_acl_access"), "(none)");
  struct stat status;
  ASSERT_EQ(stat(plain.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

// ---------------------------------------------------------------------------
// What cannot be undone is said as it is.

// The unfinished file cannot be removed (a folder that takes new files but
// lets none go, as an append-only one): the message says it stays, and the
// next run removes it.
TEST_F(PosixFaultsTest, AnUnfinishedFileThatCannotBeRemovedIsSaidToStay) {
  {
    FaultySystemCalls faulty;
    Fault::writesLeft = 30, Fault::error = ENOSPC, Fault::signal = 0;
    platform::FileSystemCalls().write = Fault::Write;
    platform::FileSystemCalls().unlink = Fault::FailingUnlink;
    ScriptedUser user({save_, report_});
    EXPECT_EQ(Run(user), kSaveRead);
    EXPECT_EQ(user.told,
              (Tolds{{Message::kWriteFailedLeftover, FileError::kNoSpace, report_, ""}}));
  }
  EXPECT_EQ(test::ReadBytes(report_), kOldReport);
  EXPECT_EQ(Leftovers(folder_.path()), 1);
  ScriptedUser next({save_, report_});
  EXPECT_EQ(Run(next), kReportWritten);
  EXPECT_EQ(test::ReadBytes(report_), SampleReport());
  EXPECT_EQ(Listing(folder_.path()), kThree);
}

// The report took the old one's place, but the sync of its folder failed:
// the message says so with its cause, and zorep.ini is not changed.
TEST_F(PosixFaultsTest, AFailedSyncOfTheFolderIsSaid) {
  FaultySystemCalls faulty;
  Fault::error = ENOSPC;
  platform::FileSystemCalls().fsync = Fault::FolderSyncFails;
  ScriptedUser user({save_, report_});
  EXPECT_EQ(Run(user), kSaveRead);
  EXPECT_EQ(user.told, (Tolds{{Message::kWrittenUnconfirmed, FileError::kNoSpace, report_, ""}}));
  EXPECT_TRUE(user.written.empty());
  EXPECT_EQ(test::ReadBytes(report_), SampleReport());
  EXPECT_EQ(test::ReadBytes(settings_), oldSettings_);
  EXPECT_EQ(Listing(folder_.path()), kThree);
}

// Another program locks the report while the new one is written: the lock
// is seen just before the new file would take the old one's place.
TEST_F(PosixFaultsTest, ALockTakenDuringTheWriteKeepsTheOldReport) {
  FaultySystemCalls faulty;
  Fault::writesLeft = 30, Fault::error = 0, Fault::signal = 0;
  Fault::locked = report_;
  platform::FileSystemCalls().write = Fault::Write;
  ScriptedUser user({save_, report_});
  EXPECT_EQ(Run(user), kSaveRead);
  EXPECT_EQ(user.told, (Tolds{{Message::kWriteFailed, FileError::kInUse, report_, ""}}));
  ExpectUntouched();
}

// ---------------------------------------------------------------------------
// What the replacement keeps.

// A read-only report or zorep.ini is not replaced, whatever the user
// answered and whoever runs zorep (root may write a mode-0444 file; its
// mode still says read-only).
TEST_F(PosixFaultsTest, AReadOnlyFileIsNotReplaced) {
  for (const mode_t mode : {0444, 0400, 0555}) {
    SCOPED_TRACE(mode);
    chmod(report_.c_str(), mode);
    ScriptedUser user({save_, report_}, test::Reply::kYes);
    EXPECT_EQ(Run(user), kSaveRead);
    EXPECT_EQ(user.told, (Tolds{{Message::kCannotCreate, FileError::kReadOnly, report_, ""}}));
    struct stat status;
    ASSERT_EQ(stat(report_.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, mode);
    ExpectUntouched();
  }

  chmod(report_.c_str(), 0644);
  chmod(settings_.c_str(), 0444);
  const std::string other = folder_.Child("other.txt");
  ScriptedUser writer({save_, other});
  EXPECT_EQ(Run(writer), kReportWritten);
  EXPECT_EQ(test::ReadBytes(settings_), oldSettings_) << "zorep.ini is left as it is";
  std::filesystem::remove(other);
  ExpectUntouched();
}

// A report with a second hard link is written in place, so both names see
// the new report; a failure in the middle puts the old bytes back under
// both.  zorep.ini is zorep's own: a hard link there is split, never
// written through.
TEST_F(PosixFaultsTest, AHardLinkedReportIsWrittenInPlace) {
  const std::string link = folder_.Child("link.txt");
  ASSERT_EQ(::link(report_.c_str(), link.c_str()), 0);
  struct stat before;
  ASSERT_EQ(stat(report_.c_str(), &before), 0);
  const std::vector<std::string> four = {"game.dat", "link.txt", "report.txt", "zorep.ini"};
  struct Row {
    const char* what;
    int writesLeft;  // the copy of the old report is the first write
    Told shown;
  } const rows[] = {
      {"the copy cannot be made", 1,
       Told{Message::kCannotCreate, FileError::kNoSpace, report_, ""}},
      {"disk full in the middle of the report", 20,
       Told{Message::kWriteFailed, FileError::kNoSpace, report_, ""}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    FaultySystemCalls faulty;
    Fault::writesLeft = row.writesLeft, Fault::error = ENOSPC, Fault::signal = 0;
    platform::FileSystemCalls().write = Fault::Write;
    ScriptedUser user({save_, report_});
    EXPECT_EQ(Run(user), kSaveRead);
    EXPECT_EQ(user.told, Tolds{row.shown});
    EXPECT_EQ(test::ReadBytes(report_), kOldReport);
    EXPECT_EQ(test::ReadBytes(link), kOldReport);
    EXPECT_EQ(Listing(folder_.path()), four);
  }

  ScriptedUser user({save_, report_});
  EXPECT_EQ(Run(user), kReportWritten);
  struct stat after;
  ASSERT_EQ(stat(report_.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, written in place";
  EXPECT_EQ(after.st_nlink, 2u);
  EXPECT_EQ(test::ReadBytes(report_), SampleReport());
  EXPECT_EQ(test::ReadBytes(link), SampleReport());
  EXPECT_EQ(Listing(folder_.path()), four);

  // zorep.ini's other link keeps what it held.
  const std::string settingsLink = folder_.Child("settings-link");
  ASSERT_EQ(::link(settings_.c_str(), settingsLink.c_str()), 0);
  ScriptedUser again({save_, link});
  EXPECT_EQ(Run(again), kReportWritten);
  EXPECT_EQ(test::ReadBytes(settingsLink), oldSettings_);
  EXPECT_EQ(test::ReadBytes(settings_), save_ + "\r\n" + link + "\r\n");
}

// ---------------------------------------------------------------------------
// Signals and runs killed outright.

// A run killed in the middle of the report: by a signal that zorep catches
// (nothing is left), or by one that no process can catch or that a fault of
// the program raises (the new file stays, complete or not, until the next
// run of the same report removes it).  Written in place, the copy of the
// old report stays, and the next run writes it back before anything else.
TEST_F(PosixFaultsTest, ARunKilledMidwayLeavesNothingTheNextRunKeeps) {
  struct Row {
    const char* what;
    int signal;
    bool caught;
  } const rows[] = {
    {"SIGKILL", SIGKILL, false},
    {"SIGQUIT", SIGQUIT, true},
    {"SIGUSR1", SIGUSR1, true},
    {"SIGABRT", SIGABRT, false},
  // AddressSanitizer takes a SIGSEGV for its own report and ends the
  // process by SIGABRT, the row above.
#if !defined(__SANITIZE_ADDRESS__)
    {"SIGSEGV", SIGSEGV, false},
#endif
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const auto killedMidway = [&] {
      const rlimit noCore = {0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      Fault::writesLeft = 20, Fault::error = 0, Fault::signal = row.signal;
      platform::FileSystemCalls().write = Fault::Write;
      ScriptedUser user({save_, report_});
      Run(user);
      _exit(0);  // not reached
    };
    EXPECT_EXIT(killedMidway(), ::testing::KilledBySignal(row.signal), "");
    EXPECT_EQ(test::ReadBytes(report_), kOldReport);
    EXPECT_EQ(Leftovers(folder_.path()), row.caught ? 0 : 1);

    ScriptedUser next({save_, report_});
    EXPECT_EQ(Run(next), kReportWritten);
    EXPECT_EQ(test::ReadBytes(report_), SampleReport());
    EXPECT_EQ(Listing(folder_.path()), kThree);
    test::WriteBytes(report_, kOldReport);
    test::WriteBytes(settings_, oldSettings_);
  }

  // Written in place: the copy stays, and the next run puts it back even
  // when that run fails itself (here on a full disk).
  const std::string link = folder_.Child("link.txt");
  ASSERT_EQ(::link(report_.c_str(), link.c_str()), 0);
  const auto killedInPlace = [&] {
    Fault::writesLeft = 20, Fault::error = 0, Fault::signal = SIGKILL;
    platform::FileSystemCalls().write = Fault::Write;
    ScriptedUser user({save_, report_});
    Run(user);
    _exit(0);
  };
  EXPECT_EXIT(killedInPlace(), ::testing::KilledBySignal(SIGKILL), "");
  EXPECT_NE(test::ReadBytes(report_), kOldReport) << "the run was killed while writing in place";
  EXPECT_EQ(Leftovers(folder_.path()), 1);
  {
    FaultySystemCalls faulty;
    Fault::writesLeft = 2, Fault::error = ENOSPC, Fault::signal = 0;  // the write-back is first
    platform::FileSystemCalls().write = Fault::Write;
    ScriptedUser failing({save_, report_});
    EXPECT_EQ(Run(failing), kSaveRead);
  }
  EXPECT_EQ(test::ReadBytes(report_), kOldReport);
  EXPECT_EQ(test::ReadBytes(link), kOldReport);
  EXPECT_EQ(Listing(folder_.path()),
            (std::vector<std::string>{"game.dat", "link.txt", "report.txt", "zorep.ini"}));
}

// A signal that arrives while the new file is being created waits until
// the file is on record, and then removes it.
TEST_F(PosixFaultsTest, ASignalWhileTheNewFileIsMadeLeavesNothing) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    const auto signalledWhileMaking = [&] {
      Fault::signal = signal;
      platform::FileSystemCalls().create = Fault::CreateThenSignal;
      ScriptedUser user({save_, report_});
      Run(user);
      _exit(0);  // not reached
    };
    EXPECT_EXIT(signalledWhileMaking(), ::testing::KilledBySignal(signal), "");
    ExpectUntouched();
  }
}

// Runs `run` in a child process with `signal` ignored, as nohup or a shell
// leaves it; the child's exit status, or -1 when a signal ended it.
int RunIgnoring(int signal, const std::function<int()>& run) {
  const pid_t child = fork();
  if (child == 0) {
    std::signal(signal, SIG_IGN);
    _exit(run());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A signal that the process ignores stays ignored while the report is
// written: SIGHUP changes nothing, and the file size limit with SIGXFSZ
// ignored is a failed write, said as a full disk.
TEST_F(PosixFaultsTest, IgnoredSignalsStayIgnored) {
  EXPECT_EQ(RunIgnoring(SIGHUP,
                        [&] {
                          Fault::writesLeft = 20, Fault::error = 0, Fault::signal = SIGHUP;
                          platform::FileSystemCalls().write = Fault::Write;
                          ScriptedUser user({save_, report_});
                          return Run(user);
                        }),
            kReportWritten);
  EXPECT_EQ(test::ReadBytes(report_), SampleReport());
  EXPECT_EQ(Listing(folder_.path()), kThree);

  test::WriteBytes(report_, kOldReport);
  test::WriteBytes(settings_, oldSettings_);
  const Told fullDisk = Told{Message::kWriteFailed, FileError::kNoSpace, report_, ""};
  EXPECT_EQ(RunIgnoring(SIGXFSZ,
                        [&] {
                          const rlimit limit = {1024, 1024};
                          setrlimit(RLIMIT_FSIZE, &limit);
                          ScriptedUser user({save_, report_});
                          const int progress = Run(user);
                          return progress == kSaveRead && user.told == Tolds{fullDisk}
                                     ? 0
                                     : 10 + progress;
                        }),
            0);
  ExpectUntouched();
}

// ---------------------------------------------------------------------------
// Names at the limit.

// A report name of 4,095 bytes, the most a name may have, is replaced; so
// is zorep.ini in a working folder whose name leaves just room for it.
TEST_F(PosixFaultsTest, NamesAtTheLimitAreReplaced) {
  const auto deepFolder = [&](std::size_t length) {
    std::string folder = folder_.path().string();
    while (folder.size() + 201 < length) {
      folder += "/" + std::string(200, 'd');
    }
    folder += "/" + std::string(length - folder.size() - 1, 'e');
    std::filesystem::create_directories(folder);
    EXPECT_EQ(folder.size(), length);
    return folder;
  };
  const std::string deep = deepFolder(kPathCapacity - 1 - 6);
  const std::string report = deep + "/r.txt";
  ASSERT_EQ(report.size(), kPathCapacity - 1);
  test::WriteBytes(report, kOldReport);
  ScriptedUser user({save_, report});
  EXPECT_EQ(Run(user), kReportWritten);
  EXPECT_EQ(test::ReadBytes(report), SampleReport());
  EXPECT_EQ(Listing(deep), (std::vector<std::string>{"r.txt"}));
  EXPECT_EQ(test::ReadBytes(settings_), save_ + "\r\n" + report + "\r\n");

  const std::string working = deepFolder(kPathCapacity - 1 - 10);
  test::WriteBytes(working + "/zorep.ini", oldSettings_);
  test::WorkingFolder inside(working);
  ScriptedUser there({save_, report_});
  EXPECT_EQ(Run(there), kReportWritten);
  EXPECT_EQ(test::ReadBytes(working + "/zorep.ini"), save_ + "\r\n" + report_ + "\r\n");
  EXPECT_EQ(Listing(working), (std::vector<std::string>{"zorep.ini"}));
}

// ---------------------------------------------------------------------------
// Rows that need root: files of another user, a link planted by one.

constexpr uid_t kOtherUser = 65534;  // nobody
constexpr gid_t kOtherGroup = 65534;

bool IsRoot() {
  return geteuid() == 0;
}

// Runs `run` in a child process as the unprivileged user kOtherUser; its
// exit status, or -1 when a signal ended it.
int RunAsOtherUser(const std::function<int()>& run) {
  const pid_t child = fork();
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setresgid(kOtherGroup, kOtherGroup, kOtherGroup) != 0 ||
        setresuid(kOtherUser, kOtherUser, kOtherUser) != 0) {
      _exit(99);
    }
    _exit(run());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The new report keeps the old one's owner and group, in a setgid folder
// too, and its setuid and setgid bits with them.
TEST_F(PosixFaultsTest, OwnerGroupAndModeAreKeptAsRoot) {
  if (!IsRoot()) {
    GTEST_SKIP() << "needs root to give the report another owner";
  }
  struct Row {
    const char* what;
    uid_t owner;
    gid_t group;
    mode_t mode;
    bool setgidFolder;
  } const rows[] = {
      {"another user's report", kOtherUser, kOtherGroup, 0640, false},
      {"another user's report in a setgid folder", kOtherUser, 0, 0644, true},
      {"a setuid and setgid report of another user", kOtherUser, kOtherGroup, 06777, false},
      {"root's setuid report", 0, 0, 04755, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    test::WriteBytes(report_, kOldReport);
    ASSERT_EQ(chmod(folder_.path().c_str(), row.setgidFolder ? 02755 : 0755), 0);
    ASSERT_EQ(chown(folder_.path().c_str(), 0, row.setgidFolder ? kOtherGroup : 0), 0);
    ASSERT_EQ(chown(report_.c_str(), row.owner, row.group), 0);
    ASSERT_EQ(chmod(report_.c_str(), row.mode), 0);
    ScriptedUser user({save_, report_});
    EXPECT_EQ(Run(user), kReportWritten);
    struct stat status;
    ASSERT_EQ(stat(report_.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, row.owner);
    EXPECT_EQ(status.st_gid, row.group);
    EXPECT_EQ(status.st_mode & 07777, row.mode);
    EXPECT_EQ(status.st_nlink, 1u);
    EXPECT_EQ(test::ReadBytes(report_), SampleReport());
    EXPECT_EQ(Listing(folder_.path()), kThree);
  }
}

// An unprivileged user replaces a report in a folder where it may not
// create files, and one of root's that it may write: both written in
// place, the copy of the first in the user's state folder (never in a
// temporary folder that a reboot empties), and nothing left.
TEST_F(PosixFaultsTest, AFolderWithoutCreateRightsIsWrittenInPlaceAsRoot) {
  if (!IsRoot()) {
    GTEST_SKIP() << "needs root to run a part as another user";
  }
  const test::TempFolder temporary;
  ASSERT_EQ(chmod(temporary.path().c_str(), 01777), 0);
  ASSERT_EQ(chmod(folder_.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(save_.c_str(), 0644), 0);
  ASSERT_EQ(chown(report_.c_str(), kOtherUser, kOtherGroup), 0);
  ASSERT_EQ(chown(settings_.c_str(), kOtherUser, kOtherGroup), 0);
  const std::string shared = folder_.Child("shared");
  std::filesystem::create_directory(shared);
  ASSERT_EQ(chmod(shared.c_str(), 0777), 0);
  const std::string roots = shared + "/root.txt";
  test::WriteBytes(roots, kOldReport);
  ASSERT_EQ(chmod(roots.c_str(), 0666), 0);

  const std::string copies = temporary.path().string();
  EXPECT_EQ(RunAsOtherUser([&] {
              setenv("XDG_STATE_HOME", copies.c_str(), 1);
              ScriptedUser user({save_, report_});
              ScriptedUser second({save_, roots});
              return Run(user) * 10 + Run(second);
            }),
            kReportWritten * 10 + kReportWritten);
  EXPECT_EQ(test::ReadBytes(report_), SampleReport());
  EXPECT_EQ(test::ReadBytes(settings_), save_ + "\r\n" + roots + "\r\n") << "in place too";
  EXPECT_EQ(test::ReadBytes(roots), SampleReport());
  struct stat status;
  ASSERT_EQ(stat(roots.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 0u) << "still root's";
  EXPECT_EQ(Listing(folder_.path()),
            (std::vector<std::string>{"game.dat", "report.txt", "shared", "zorep.ini"}));
  EXPECT_EQ(Listing(shared), (std::vector<std::string>{"root.txt"}));
  EXPECT_EQ(Listing(temporary.path()), (std::vector<std::string>{"zorep"}));
  EXPECT_TRUE(Listing(temporary.path() / "zorep").empty());
}

// A kernel setting of /proc/sys/fs set to 1 for the object's lifetime, as
// most systems have it, and put back afterwards: protected_symlinks or
// protected_regular.
class KernelSetting {
 public:
  explicit KernelSetting(const char* name) : path_(std::string("/proc/sys/fs/") + name) {
    std::ifstream(path_) >> previous_;
    std::ofstream(path_) << "1\n";
  }
  ~KernelSetting() { std::ofstream(path_) << previous_ << "\n"; }
  bool On() const {
    int now = 0;
    std::ifstream(path_) >> now;
    return now == 1;
  }

 private:
  std::string path_;
  int previous_ = 0;
};

// In a sticky folder that everyone may write, another user plants the
// report's name as a link to a file of root's.  The kernel refuses to
// follow it for root; zorep asks before replacing (the name is there),
// follows nothing, and says it could not create the report.
TEST_F(PosixFaultsTest, AnotherUsersLinkIsFollowedOnlyAsTheKernelAllowsAsRoot) {
  if (!IsRoot()) {
    GTEST_SKIP() << "needs root to plant a link as another user";
  }
  const KernelSetting protectedSymlinks("protected_symlinks");
  if (!protectedSymlinks.On()) {
    GTEST_SKIP() << "fs.protected_symlinks cannot be set here";
  }
  const std::string sticky = folder_.Child("sticky");
  std::filesystem::create_directory(sticky);
  ASSERT_EQ(chmod(sticky.c_str(), 01777), 0);
  ASSERT_EQ(chmod(folder_.path().c_str(), 0755), 0);
  const std::string victim = folder_.Child("victim");
  test::WriteBytes(victim, "root's own\n");
  ASSERT_EQ(chmod(victim.c_str(), 0600), 0);
  const std::string planted = sticky + "/report.txt";
  ASSERT_EQ(RunAsOtherUser([&] { return symlink(victim.c_str(), planted.c_str()) == 0 ? 0 : 1; }),
            0);

  EXPECT_TRUE(platform::PathExists(planted.c_str())) << "so the replace question is asked";
  ScriptedUser user({save_, planted}, test::Reply::kYes);
  EXPECT_EQ(Run(user), kSaveRead);
  EXPECT_EQ(user.told, (Tolds{{Message::kCannotCreate, FileError::kNoAccess, planted, ""}}));
  EXPECT_EQ(test::ReadBytes(victim), "root's own\n");
  EXPECT_TRUE(std::filesystem::is_symlink(planted));
  EXPECT_EQ(Listing(sticky), (std::vector<std::string>{"report.txt"}));
}

// With fs.protected_regular, the kernel refuses a write that opens another
// user's file in a sticky folder that everyone may write, root's included.
// zorep opens the old file without O_CREAT, so it keeps that rule itself:
// the planted file is neither written nor replaced.
TEST_F(PosixFaultsTest, AFilePlantedInAStickyFolderIsLeftAloneAsRoot) {
  if (!IsRoot()) {
    GTEST_SKIP() << "needs root to plant a file as another user";
  }
  const KernelSetting protectedRegular("protected_regular");
  if (!protectedRegular.On()) {
    GTEST_SKIP() << "fs.protected_regular cannot be set here";
  }
  const std::string sticky = folder_.Child("sticky");
  std::filesystem::create_directory(sticky);
  ASSERT_EQ(chmod(sticky.c_str(), 01777), 0);
  ASSERT_EQ(chmod(folder_.path().c_str(), 0755), 0);
  const std::string planted = sticky + "/report.txt";
  ASSERT_EQ(RunAsOtherUser([&] {
              const int descriptor = open(planted.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
              return descriptor >= 0 && write(descriptor, "planted\n", 8) == 8 ? 0 : 1;
            }),
            0);
  ASSERT_EQ(chmod(planted.c_str(), 0666), 0);
  const int plainWrite = open(planted.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  EXPECT_LT(plainWrite, 0) << "the kernel refuses a plain write to it";

  ScriptedUser user({save_, planted}, test::Reply::kYes);
  EXPECT_EQ(Run(user), kSaveRead);
  EXPECT_EQ(user.told, (Tolds{{Message::kCannotCreate, FileError::kNoAccess, planted, ""}}));
  EXPECT_EQ(test::ReadBytes(planted), "planted\n");
  struct stat status;
  ASSERT_EQ(stat(planted.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, kOtherUser);
  EXPECT_EQ(Listing(sticky), (std::vector<std::string>{"report.txt"}));
}

// Another user keeps creating and removing a link at the report's name, to
// a file that does not exist yet in a folder only root may enter, while
// root exports again and again.  Whatever each run meets at the name, the
// kernel decides what a link leads to: no file is ever made through it.
TEST_F(PosixFaultsTest, ARacingPlanterNeverGetsAFileMadeThroughItsLinkAsRoot) {
  if (!IsRoot()) {
    GTEST_SKIP() << "needs root to plant links as another user";
  }
  const KernelSetting protectedSymlinks("protected_symlinks");
  if (!protectedSymlinks.On()) {
    GTEST_SKIP() << "fs.protected_symlinks cannot be set here";
  }
  const std::string sticky = folder_.Child("sticky");
  const std::string closed = folder_.Child("closed");
  std::filesystem::create_directory(sticky);
  std::filesystem::create_directory(closed);
  ASSERT_EQ(chmod(sticky.c_str(), 01777), 0);
  ASSERT_EQ(chmod(closed.c_str(), 0700), 0);
  ASSERT_EQ(chmod(folder_.path().c_str(), 0755), 0);
  const std::string victim = closed + "/victim";
  const std::string planted = sticky + "/report.txt";
  const pid_t planter = fork();
  ASSERT_GE(planter, 0);
  if (planter == 0) {
    if (setgroups(0, nullptr) != 0 || setresgid(kOtherGroup, kOtherGroup, kOtherGroup) != 0 ||
        setresuid(kOtherUser, kOtherUser, kOtherUser) != 0) {
      _exit(99);
    }
    for (;;) {
      (void)!symlink(victim.c_str(), planted.c_str());
      unlink(planted.c_str());
    }
  }
  int written = 0;
  int refused = 0;
  for (int run = 0; run < 300; ++run) {
    ScriptedUser user({save_, planted}, test::Reply::kYes);
    if (Run(user) == kReportWritten) {
      ++written;
      std::filesystem::remove(planted);  // root's report, which the planter cannot remove
    } else {
      ++refused;
    }
  }
  kill(planter, SIGKILL);
  waitpid(planter, nullptr, 0);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(victim)));
  EXPECT_TRUE(Listing(closed).empty());
  EXPECT_EQ(written + refused, 300);
  std::filesystem::remove(planted);
  EXPECT_TRUE(Listing(sticky).empty());
}

// A report that only its owner may write (mode 0200) is replaced, with its
// mode; a folder that may be written and searched but not read (0300) takes
// the report.  As root the rows run as another user, whom the modes bind.
TEST_F(PosixFaultsTest, AWriteOnlyReportAndAWriteOnlyFolderTakeTheReport) {
  const std::string dropBox = folder_.Child("drop-box");
  std::filesystem::create_directory(dropBox);
  const std::string dropped = dropBox + "/report.txt";
  ASSERT_EQ(chmod(report_.c_str(), 0200), 0);
  ASSERT_EQ(chmod(dropBox.c_str(), 0300), 0);
  const auto exportBoth = [&] {
    ScriptedUser user({save_, report_});
    ScriptedUser second({save_, dropped});
    return Run(user) * 10 + Run(second);
  };
  if (IsRoot()) {
    ASSERT_EQ(chmod(folder_.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(save_.c_str(), 0644), 0);
    for (const std::string& name : {folder_.path().string(), dropBox, report_, settings_}) {
      ASSERT_EQ(chown(name.c_str(), kOtherUser, kOtherGroup), 0);
    }
    EXPECT_EQ(RunAsOtherUser(exportBoth), kReportWritten * 10 + kReportWritten);
  } else {
    EXPECT_EQ(exportBoth(), kReportWritten * 10 + kReportWritten);
  }
  struct stat status;
  ASSERT_EQ(stat(report_.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0200u);
  ASSERT_EQ(chmod(report_.c_str(), 0600), 0);
  ASSERT_EQ(chmod(dropBox.c_str(), 0700), 0);
  EXPECT_EQ(test::ReadBytes(report_), SampleReport());
  EXPECT_EQ(test::ReadBytes(dropped), SampleReport());
  EXPECT_EQ(Listing(dropBox), (std::vector<std::string>{"report.txt"}));
  EXPECT_EQ(Listing(folder_.path()),
            (std::vector<std::string>{"drop-box", "game.dat", "report.txt", "zorep.ini"}));
}

// ---------------------------------------------------------------------------
// Copies of a report written in place, and what a later run does with them.

// The copies (`.bak`) in `folder`.
std::vector<std::string> Copies(const std::filesystem::path& folder) {
  std::vector<std::string> copies;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(".zorep-", 0) == 0 && name.size() > 4 &&
        name.compare(name.size() - 4, 4, ".bak") == 0) {
      copies.push_back(entry.path().string());
    }
  }
  return copies;
}

// A run killed by SIGKILL at each step of writing a hard-linked report in
// place - the copy's header, the copy's bytes, the report's first, middle
// and last lines - then a run that fails on a full disk, then one that
// succeeds: after each of them the report holds the old bytes or the new,
// never a torn mix, under both names.
TEST_F(PosixFaultsTest, AReportKilledAtEveryStepInPlaceIsNeverLeftTorn) {
  const std::string link = folder_.Child("link.txt");
  ASSERT_EQ(::link(report_.c_str(), link.c_str()), 0);
  const std::vector<std::string> four = {"game.dat", "link.txt", "report.txt", "zorep.ini"};
  for (const int killedAt : {1, 2, 3, 20, 66}) {
    SCOPED_TRACE(killedAt);
    const auto killed = [&] {
      Fault::writesLeft = killedAt, Fault::error = 0, Fault::signal = SIGKILL;
      platform::FileSystemCalls().write = Fault::Write;
      ScriptedUser user({save_, report_});
      Run(user);
      _exit(0);
    };
    EXPECT_EXIT(killed(), ::testing::KilledBySignal(SIGKILL), "");
    {
      FaultySystemCalls faulty;
      Fault::writesLeft = 2, Fault::error = ENOSPC, Fault::signal = 0;
      platform::FileSystemCalls().write = Fault::Write;
      ScriptedUser failing({save_, report_});
      EXPECT_EQ(Run(failing), kSaveRead);
    }
    EXPECT_EQ(test::ReadBytes(report_), kOldReport);
    EXPECT_EQ(test::ReadBytes(link), kOldReport);
    EXPECT_EQ(Listing(folder_.path()), four);
    ScriptedUser next({save_, report_});
    EXPECT_EQ(Run(next), kReportWritten);
    EXPECT_TRUE(next.told.empty());
    EXPECT_EQ(test::ReadBytes(link), SampleReport());
    EXPECT_EQ(Listing(folder_.path()), four);
    test::WriteBytes(report_, kOldReport);
    test::WriteBytes(settings_, oldSettings_);
  }
}

// A copy that a killed run left, made unfit: emptied, cut short, one byte
// changed, or its report removed and another file made under that name
// (which may get the same inode number).  The next run never writes it
// back: the report gets the new bytes, the copy stays with what it held,
// and the user is told its name.
TEST_F(PosixFaultsTest, ACopyThatDoesNotProveItselfIsKeptAndSaid) {
  struct Row {
    const char* what;
    void (*spoil)(const std::string& copy, const std::string& report, const std::string& link);
  } const rows[] = {
      {"empty", [](const std::string& copy, const std::string&,
                   const std::string&) { std::filesystem::resize_file(copy, 0); }},
      {"cut short", [](const std::string& copy, const std::string&,
                       const std::string&) { std::filesystem::resize_file(copy, 70); }},
      {"one byte changed",
       [](const std::string& copy, const std::string&, const std::string&) {
         std::string bytes = test::ReadBytes(copy);
         bytes[bytes.size() - 1] ^= 1;
         test::WriteBytes(copy, bytes);
       }},
      {"another file under the report's name",
       [](const std::string&, const std::string& report, const std::string& link) {
         std::filesystem::remove(report);
         std::filesystem::remove(link);
         test::WriteBytes(report, "another file");
         ASSERT_EQ(::link(report.c_str(), link.c_str()), 0);
       }},
  };
  const std::string link = folder_.Child("link.txt");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    test::WriteBytes(report_, kOldReport);
    std::filesystem::remove(link);
    ASSERT_EQ(::link(report_.c_str(), link.c_str()), 0);
    const auto killedInPlace = [&] {
      Fault::writesLeft = 20, Fault::error = 0, Fault::signal = SIGKILL;
      platform::FileSystemCalls().write = Fault::Write;
      ScriptedUser user({save_, report_});
      Run(user);
      _exit(0);
    };
    EXPECT_EXIT(killedInPlace(), ::testing::KilledBySignal(SIGKILL), "");
    const std::vector<std::string> copies = Copies(folder_.path());
    ASSERT_EQ(copies.size(), 1u);
    row.spoil(copies[0], report_, link);
    const std::string spoiled = test::ReadBytes(copies[0]);

    ScriptedUser next({save_, report_});
    EXPECT_EQ(Run(next), kReportWritten);
    EXPECT_EQ(next.told, (Tolds{{Message::kCopyKept, FileError::kNone, report_, copies[0]}}));
    EXPECT_EQ(test::ReadBytes(report_), SampleReport());
    EXPECT_EQ(test::ReadBytes(link), SampleReport());
    EXPECT_EQ(test::ReadBytes(copies[0]), spoiled) << "never written, never removed";
    EXPECT_EQ(Copies(folder_.path()), copies);

    // The export for scripts writes the report too, and names the copy.
    ExportFailure failure;
    EXPECT_TRUE(ExportWithoutDialogs(save_.c_str(), report_.c_str(), ReportFormat::kCsv, failure));
    ASSERT_NE(failure.kept, nullptr);
    EXPECT_EQ(std::string(failure.kept), copies[0]);
    EXPECT_EQ(test::ReadBytes(copies[0]), spoiled);
    std::filesystem::remove(copies[0]);
    test::WriteBytes(settings_, oldSettings_);
  }
}

// The write in place fails, and so does the write-back of the old bytes:
// the message says that the report is incomplete and names its copy, which
// stays; the next run writes it back before anything else.
TEST_F(PosixFaultsTest, AFailedWriteAndAFailedUndoSayTheReportIsIncomplete) {
  const std::string link = folder_.Child("link.txt");
  ASSERT_EQ(::link(report_.c_str(), link.c_str()), 0);
  {
    FaultySystemCalls faulty;
    Fault::writesLeft = 20, Fault::error = ENOSPC, Fault::signal = 0;
    Fault::everyLater = true;
    platform::FileSystemCalls().write = Fault::Write;
    ScriptedUser user({save_, report_});
    EXPECT_EQ(Run(user), kSaveRead);
    const std::vector<std::string> copies = Copies(folder_.path());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(user.told,
              (Tolds{{Message::kWriteFailedIncomplete, FileError::kNoSpace, report_, copies[0]}}));
    EXPECT_NE(test::ReadBytes(report_), kOldReport) << "torn, as the message says";
  }
  ScriptedUser failing({save_, report_});
  {
    FaultySystemCalls faulty;
    Fault::writesLeft = 2, Fault::error = ENOSPC, Fault::signal = 0;
    platform::FileSystemCalls().write = Fault::Write;
    EXPECT_EQ(Run(failing), kSaveRead);
  }
  EXPECT_EQ(test::ReadBytes(report_), kOldReport) << "written back first";
  EXPECT_EQ(test::ReadBytes(link), kOldReport);
  EXPECT_EQ(Listing(folder_.path()),
            (std::vector<std::string>{"game.dat", "link.txt", "report.txt", "zorep.ini"}));
}

}  // namespace
}  // namespace zorep
