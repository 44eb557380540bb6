// The POSIX platform layer's replacement of a file: a new file put in the
// old one's place, or the old file written in place behind a copy that
// proves itself, with what killed runs left taken care of first.
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/text.h"
#include "platform/copy_header.h"
#include "platform/platform.h"
#include "platform/posix/file_layer.h"
#include "platform/posix/system_calls.h"
#include "platform/replacement_steps.h"
#include "platform/temporary_name.h"

namespace zorep::platform {

using posix::CopyName;
using posix::DescriptorOf;
using posix::FailedWithErrno;
using posix::FolderPrefixLength;
using posix::HasNoRecordLock;
using posix::kNoDescriptor;
using posix::Retried;
using posix::SameFile;
using posix::TakeIfFree;

namespace {

// ---------------------------------------------------------------------------
// Signals.  While a replacement has made something, a signal that ends the
// process first undoes it - removes the new file, or writes the old bytes
// back from the copy and removes the copy - and the process then ends as
// the signal would have ended it.  A signal that the process ignores stays
// ignored (SIGXFSZ ignored makes a write past the file size limit fail, as
// on a full disk).  SIGKILL, and the signals of a fault of the program
// itself (SIGSEGV, SIGABRT, SIGBUS...), leave what was made to the next
// replacement of the same destination.

constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGPIPE,   SIGALRM,
                                  SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};

int RenameAt(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
  const int result = renameat2(fromFolder, from, toFolder, to, flags);
  if (result == 0 || flags == 0 || (errno != EINVAL && errno != ENOSYS)) {
    return result;
  }
  return renameat(fromFolder, from, toFolder, to);  // a file system without RENAME_NOREPLACE
}

int UnlinkAt(int folder, const char* name) {
  return unlinkat(folder, name, 0);
}

int CreateAt(int folder, const char* name, int flags, mode_t mode) {
  return openat(folder, name, flags, mode);
}

SystemCalls systemCalls = {::write, ::fsync, RenameAt, UnlinkAt, CreateAt, ::fchmod, ::fchown};

// What a signal must undo.  Written only while the signals are held back.
volatile std::sig_atomic_t newFilePending = 0;  // remove the new file
volatile std::sig_atomic_t copyPending = 0;     // kRemoveCopy, or kWriteBackCopy first
constexpr std::sig_atomic_t kRemoveCopy = 1;
constexpr std::sig_atomic_t kWriteBackCopy = 2;
int pendingFolder = -1;
char pendingName[kTemporaryNameLength + 1];
int pendingCopyFolder = -1;
char pendingCopyName[kTemporaryNameLength + 1];
int pendingOld = -1;
int pendingCopy = -1;

// The ending signals held back for the object's lifetime.
class SignalsHeldBack {
 public:
  SignalsHeldBack() {
    sigset_t ending;
    sigemptyset(&ending);
    for (int signal : kEndingSignals) {
      sigaddset(&ending, signal);
    }
    sigprocmask(SIG_BLOCK, &ending, &previous_);
  }
  ~SignalsHeldBack() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeldBack(const SignalsHeldBack&) = delete;
  SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;

 private:
  sigset_t previous_;
};

extern "C" void UndoAndEnd(int signal) {
  static char buffer[16384];
  if (newFilePending != 0) {
    unlinkat(pendingFolder, pendingName, 0);
    newFilePending = 0;
  }
  FileError ignored = FileError::kNone;
  if (copyPending == kWriteBackCopy &&
      !steps::WriteBack(File{pendingCopy, FileError::kNone}, File{pendingOld, FileError::kNone},
                        buffer, sizeof buffer, ignored)) {
    copyPending = 0;  // the copy stays, for the next replacement to write back
  }
  if (copyPending != 0) {
    unlinkat(pendingCopyFolder, pendingCopyName, 0);
    copyPending = 0;
  }
  struct sigaction ending = {};
  ending.sa_handler = SIG_DFL;
  sigemptyset(&ending.sa_mask);
  sigaction(signal, &ending, nullptr);
  raise(signal);  // held back until the handler returns, then it ends the process
}

// From the first replacement of the process on, each ending signal that
// the process does not ignore is caught.  With nothing to undo, the handler
// ends the process as the signal's own action would, so the handler stays.
void CatchEndingSignals() {
  static bool caught = false;
  if (caught) {
    return;
  }
  caught = true;
  struct sigaction action = {};
  action.sa_handler = UndoAndEnd;
  sigemptyset(&action.sa_mask);
  for (int signal : kEndingSignals) {
    sigaddset(&action.sa_mask, signal);
  }
  for (int signal : kEndingSignals) {
    struct sigaction previous = {};
    if (sigaction(signal, nullptr, &previous) == 0 &&
        !((previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_IGN)) {
      sigaction(signal, &action, nullptr);
    }
  }
}

// The permissions a new file gets from the process's file mode mask.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

SystemCalls& FileSystemCalls() {
  return systemCalls;
}
namespace {

std::uint32_t RandomNumber() {
  std::uint32_t value = 0;
  if (getrandom(&value, sizeof value, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof value)) {
    return value;
  }
  // Without the system's random source: the clock and the process, which
  // the exclusive creation makes as safe, if more often taken.
  static std::uint32_t count = 0;
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (static_cast<std::uint32_t>(now.tv_nsec) * 2654435761U) ^
         static_cast<std::uint32_t>(getpid()) ^ (++count * 40503U);
}

// The destination `name` in `folder`, as the temporary names identify it:
// the folder's device and number, and the name.
bool IdentifyDestination(int folder, const char* name, std::uint64_t& identity, FileError& cause) {
  struct stat status;
  if (fstat(folder, &status) != 0) {
    return FailedWithErrno(cause);
  }
  identity = AddToIdentity(kIdentityStart, &status.st_dev, sizeof status.st_dev);
  identity = AddToIdentity(identity, &status.st_ino, sizeof status.st_ino);
  identity = AddToIdentity(identity, name, std::strlen(name));
  return true;
}

// What a file just made is: a new file, or a copy (made under the name of
// a new file, and renamed to its copy name once whole and durable).
enum class Made { kNewFile, kCopy };

// Notes the file just made, for the signal handler to undo.
void NoteMade(Made kind, int folder, const char* name, int descriptor) {
  if (kind == Made::kNewFile) {
    pendingFolder = folder;
    std::memcpy(pendingName, name, kTemporaryNameLength + 1);
    newFilePending = 1;
  } else {
    pendingCopyFolder = folder;
    std::memcpy(pendingCopyName, name, kTemporaryNameLength + 1);
    pendingCopy = descriptor;
    copyPending = kRemoveCopy;
  }
}

// Creates a file for the destination `identity` in `folder` under the
// name of a new file, its name into `name` (kTemporaryNameLength + 1
// bytes), held under a flock and noted for the signal handler as `kind`.
// The ending signals wait from before its creation until it is noted.  -1,
// with `cause` telling why, when that fails.
int CreateTemporary(int folder, std::uint64_t identity, Made kind, char* name, FileError& cause) {
  constexpr int kAttempts = 64;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    FormatTemporaryName(name, identity, RandomNumber(), TemporaryKind::kNewFile);
    SignalsHeldBack heldBack;
    const int descriptor = Retried([&] {
      return systemCalls.create(folder, name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                0600);
    });
    if (descriptor < 0) {
      if (errno == EEXIST) {
        continue;
      }
      FailedWithErrno(cause);
      break;
    }
    // Another run's sweep may take a new file before it is locked: it is
    // ours only once locked and still under its name.
    struct stat made;
    struct stat named;
    if (flock(descriptor, LOCK_EX | LOCK_NB) == 0 && fstat(descriptor, &made) == 0 &&
        fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(made, named)) {
      NoteMade(kind, folder, name, descriptor);
      return descriptor;
    }
    close(descriptor);
  }
  Failed(cause, FileError::kInUse);  // unless it names why: every name tried is another run's
  name[0] = '\0';
  return -1;
}

// The user's own folder for copies whose file's folder takes no new
// files, into `path`: $XDG_STATE_HOME/zorep, or ~/.local/state/zorep.  A
// folder that a reboot empties (/tmp) would lose them.
bool StateFolderPath(char* path, std::size_t capacity) {
  char state[kPathCapacity];
  return ReadUserStateFolder(state, sizeof state) &&
         TextBuilder(path, capacity).Append(state).Append("/zorep").Fits();
}

// Opens the state folder for copies, made first when `make`; -1 when there
// is none.
int OpenStateFolder(bool make) {
  char path[kPathCapacity];
  if (!StateFolderPath(path, sizeof path) || (make && !CreateFolders(path))) {
    return -1;
  }
  return Retried([&] { return open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
}

// Notes the copy `name` as kept for the user: its whole path, beside the
// destination or in the state folder.
void NoteKept(Replacement& replacement, bool inStateFolder, const char* name) {
  char folder[kPathCapacity] = "";
  if (inStateFolder) {
    StateFolderPath(folder, sizeof folder);
  } else {
    CopyText(folder, sizeof folder, replacement.state.folderPath);
  }
  TextBuilder kept(replacement.kept, sizeof replacement.kept);
  kept.Append(folder);
  if (inStateFolder) {
    kept.Append("/");
  }
  kept.Append(name);
}

// What a sweep of one folder looks for.
struct SweepScope {
  Replacement* replacement;  // the destination's, whose `kept` names a copy left as it is
  int old;                   // the old file, held; -1 when there is none
  uid_t owner;               // the old file's owner
  bool stateFolder;          // the state folder, where a new file is an unfinished copy
};

// Removes the new files of the destination in `folder` that no living run
// holds (unfinished copies among them), and writes back into the old file
// each copy of it that no living run holds and that proves itself a whole
// copy of that very file, then removes the copy.  Any other copy is kept as
// it is and named in the replacement's `kept`.  Only what a run of this
// process's user made is touched: a regular file of one link, this user's
// (or, a new file, the destination owner's, which it may have been given).
// False when a copy could not be written back or removed: it stays for a
// later run.
bool Sweep(int folder, const SweepScope& scope) {
  const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* const entries = listing < 0 ? nullptr : fdopendir(listing);
  if (entries == nullptr) {
    if (listing >= 0) {
      close(listing);
    }
    return true;  // a folder that cannot be read holds nothing of ours to find
  }
  const std::uint64_t identity = scope.replacement->state.identity;
  bool wroteBack = false;
  bool swept = true;
  while (const dirent* entry = readdir(entries)) {
    const bool newFile = IsTemporaryNameOf(entry->d_name, identity, TemporaryKind::kNewFile);
    if (!newFile && !IsTemporaryNameOf(entry->d_name, identity, TemporaryKind::kCopy)) {
      continue;
    }
    char name[kTemporaryNameLength + 1];
    std::memcpy(name, entry->d_name, sizeof name);
    const int descriptor = Retried([&] {
      return openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    });
    if (descriptor < 0) {
      continue;
    }
    struct stat status;
    struct stat named;
    const bool leftover =
        flock(descriptor, LOCK_EX | LOCK_NB) == 0 && fstat(descriptor, &status) == 0 &&
        S_ISREG(status.st_mode) && status.st_nlink == 1 &&
        (status.st_uid == geteuid() ||
         (newFile && !scope.stateFolder && status.st_uid == scope.owner)) &&
        fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(status, named);
    if (leftover && newFile) {
      systemCalls.unlink(folder, name);  // or it stays for a later run
    } else if (leftover && scope.old >= 0 &&
               steps::CopyProvesItself(File{descriptor, FileError::kNone},
                                       File{scope.old, FileError::kNone})) {
      // The old bytes of a file that a killed run was writing in place.
      if (steps::WriteBack(File{descriptor, FileError::kNone}, File{scope.old, FileError::kNone},
                           scope.replacement->error) &&
          systemCalls.unlink(folder, name) == 0) {
        wroteBack = true;
      } else {
        swept = FailedWithErrno(scope.replacement->error);
      }
    } else if (leftover) {
      // Not a whole copy of this file: never written anywhere, and said.
      NoteKept(*scope.replacement, scope.stateFolder, name);
    }
    close(descriptor);
  }
  closedir(entries);
  // The copy is gone for good before the old file changes again.
  if (wroteBack && swept && Retried([&] { return systemCalls.fsync(folder); }) != 0) {
    swept = FailedWithErrno(scope.replacement->error);
  }
  return swept;
}

// What killed runs left for the destination: in its folder, and copies in
// the state folder.
bool SweepLeftovers(Replacement& replacement, uid_t owner) {
  const int folder = static_cast<int>(replacement.state.folder);
  SweepScope scope = {&replacement,
                      replacement.state.existed ? DescriptorOf(replacement.state.held) : -1, owner,
                      false};
  if (!Sweep(folder, scope)) {
    return false;
  }
  const int state = OpenStateFolder(false);
  if (state < 0) {
    return true;
  }
  struct stat a;
  struct stat b;
  const bool same = fstat(state, &a) == 0 && fstat(folder, &b) == 0 && SameFile(a, b);
  scope.stateFolder = true;
  const bool swept = same || Sweep(state, scope);
  close(state);
  return swept;
}

}  // namespace

void steps::Clear(Replacement& replacement) {
  replacement.file = File{kNoDescriptor, FileError::kNone};
  replacement.state.held = File{kNoDescriptor, FileError::kNone};
  replacement.state.copy = File{kNoDescriptor, FileError::kNone};
  replacement.state.folder = kNoDescriptor;
  replacement.state.copyFolder = kNoDescriptor;
  replacement.state.identity = 0;
  replacement.state.existed = false;
  replacement.state.inPlace = false;
  replacement.state.link = false;
  replacement.state.folderUnreadable = false;
  replacement.state.destination[0] = '\0';
  replacement.state.temporary[0] = '\0';
  replacement.state.copyName[0] = '\0';
  replacement.state.folderPath[0] = '\0';
}

void steps::Finish(Replacement& replacement) {
  {
    SignalsHeldBack heldBack;
    newFilePending = 0;
    copyPending = 0;
  }
  if (replacement.file.handle != replacement.state.held.handle) {
    CloseFile(replacement.file);
  }
  CloseFile(replacement.state.held);
  CloseFile(replacement.state.copy);
  if (replacement.state.copyFolder != replacement.state.folder &&
      replacement.state.copyFolder >= 0) {
    close(static_cast<int>(replacement.state.copyFolder));
  }
  if (replacement.state.folder >= 0) {
    close(static_cast<int>(replacement.state.folder));
  }
  Clear(replacement);
}

bool steps::RemoveNewFile(Replacement& replacement) {
  CloseFile(replacement.file);
  replacement.file = File{kNoDescriptor, FileError::kNone};
  return systemCalls.unlink(static_cast<int>(replacement.state.folder),
                            replacement.state.temporary) == 0 ||
         errno == ENOENT;
}

bool steps::RemoveCopy(const Replacement& replacement) {
  return systemCalls.unlink(static_cast<int>(replacement.state.copyFolder),
                            replacement.state.copyName) == 0 ||
         errno == ENOENT;
}

void steps::KeepCopy(Replacement& replacement) {
  NoteKept(replacement, replacement.state.copyFolder != replacement.state.folder,
           replacement.state.copyName);
}

void steps::Prepare() {
  CatchEndingSignals();
}

// The calls on an open file that a copy is made of.

std::int64_t steps::ReadAt(File file, std::uint64_t offset, void* buffer, std::uint32_t count) {
  return Retried(
      [&] { return pread(DescriptorOf(file), buffer, count, static_cast<off_t>(offset)); });
}

bool steps::WriteAll(File file, const void* bytes, std::uint32_t count, FileError& cause) {
  for (std::uint32_t done = 0; done < count;) {
    const ssize_t put = Retried([&] {
      return systemCalls.write(DescriptorOf(file), static_cast<const char*>(bytes) + done,
                               count - done);
    });
    if (put <= 0) {
      return put == 0 ? Failed(cause, FileError::kNoSpace) : FailedWithErrno(cause);
    }
    done += static_cast<std::uint32_t>(put);
  }
  return true;
}

bool steps::SeekTo(File file, std::uint64_t offset, FileError& cause) {
  return lseek(DescriptorOf(file), static_cast<off_t>(offset), SEEK_SET) >= 0 ||
         FailedWithErrno(cause);
}

bool steps::CutAt(File file, std::uint64_t length, FileError& cause) {
  return Retried([&] { return ftruncate(DescriptorOf(file), static_cast<off_t>(length)); }) == 0 ||
         FailedWithErrno(cause);
}

bool steps::Flush(File file, FileError& cause) {
  return Retried([&] { return systemCalls.fsync(DescriptorOf(file)); }) == 0 ||
         FailedWithErrno(cause);
}

std::int64_t steps::LengthOf(File file) {
  struct stat status;
  return fstat(DescriptorOf(file), &status) == 0 ? status.st_size : -1;
}

bool steps::IdentifyCopied(File file, CopyHeader& header, FileError& cause) {
  const int descriptor = DescriptorOf(file);
  struct stat status;
  if (fstat(descriptor, &status) != 0) {
    return FailedWithErrno(cause);
  }
  header = CopyHeader{};
  std::memcpy(header.mark, kCopyMark, sizeof header.mark);
  header.device = status.st_dev;
  header.inode = status.st_ino;
  struct statx extended = {};
  if (statx(descriptor, "", AT_EMPTY_PATH, STATX_BTIME, &extended) == 0 &&
      (extended.stx_mask & STATX_BTIME) != 0) {
    header.birth = static_cast<std::uint64_t>(extended.stx_btime.tv_sec) * 1000000000U +
                   extended.stx_btime.tv_nsec;
  }
  int generation = 0;
  if (ioctl(descriptor, FS_IOC_GETVERSION, &generation) == 0) {
    header.generation = static_cast<std::uint32_t>(generation);
  }
  return true;
}

namespace {

// What keeping an old file's identity on a new file came to.
enum class Kept { kYes, kNot, kFailed };

// The names of the extended attributes of `descriptor` into `names`, each
// ended by a NUL; their length, 0 for none (a file system that keeps none
// included), -1 when they cannot be read.
ssize_t AttributeNames(int descriptor, char* names, std::size_t capacity) {
  const ssize_t length = flistxattr(descriptor, names, capacity);
  if (length < 0 && (errno == ENOTSUP || errno == EOPNOTSUPP)) {
    return 0;
  }
  return length;
}

bool HasName(const char* names, ssize_t length, const char* name) {
  for (ssize_t at = 0; at < length; at += static_cast<ssize_t>(std::strlen(names + at)) + 1) {
    if (std::strcmp(names + at, name) == 0) {
      return true;
    }
  }
  return false;
}

// Gives the new file `made` exactly the extended attributes of `old`: its
// POSIX ACL (system.posix_acl_access) and security labels among them, and
// none that `made` got from its folder (an inherited default ACL).  False
// when one cannot be read, set or removed - a label this process may not
// give - and the old file is then written in place instead.
bool KeepAttributes(int old, int made) {
  static char oldNames[65536];
  static char madeNames[65536];
  static char value[65536];  // the most a value may hold on Linux
  const ssize_t oldLength = AttributeNames(old, oldNames, sizeof oldNames);
  const ssize_t madeLength = AttributeNames(made, madeNames, sizeof madeNames);
  if (oldLength < 0 || madeLength < 0) {
    return false;
  }
  for (ssize_t at = 0; at < madeLength;
       at += static_cast<ssize_t>(std::strlen(madeNames + at)) + 1) {
    if (!HasName(oldNames, oldLength, madeNames + at) && fremovexattr(made, madeNames + at) != 0) {
      return false;
    }
  }
  for (ssize_t at = 0; at < oldLength; at += static_cast<ssize_t>(std::strlen(oldNames + at)) + 1) {
    const ssize_t size = fgetxattr(old, oldNames + at, value, sizeof value);
    if (size < 0 || fsetxattr(made, oldNames + at, value, static_cast<std::size_t>(size), 0) != 0) {
      return false;
    }
  }
  return true;
}

// Gives the new file `made` the owner, group, permissions and extended
// attributes of the old file `oldFile`, found as `old`: setuid and setgid
// only with the owner and group they were set for.
Kept KeepIdentity(int made, int oldFile, const struct stat& old, FileError& cause) {
  struct stat status;
  if (fstat(made, &status) != 0) {
    FailedWithErrno(cause);
    return Kept::kFailed;
  }
  bool owned = status.st_uid == old.st_uid && status.st_gid == old.st_gid;
  if (!owned) {
    if (systemCalls.fchown(made, old.st_uid, old.st_gid) == 0) {
      owned = true;
    } else if (errno != EPERM && errno != EINVAL) {
      FailedWithErrno(cause);
      return Kept::kFailed;
    }
  }
  const mode_t mode = old.st_mode & (owned ? 07777 : 01777);
  if (systemCalls.fchmod(made, mode) != 0) {
    FailedWithErrno(cause);
    return Kept::kFailed;
  }
  // The ACL after the mode: its mask then stands in the group's bits, as
  // it did on the old file.
  if (!KeepAttributes(oldFile, made)) {
    return Kept::kNot;
  }
  if (fstat(made, &status) != 0) {
    FailedWithErrno(cause);
    return Kept::kFailed;
  }
  // The system drops a setgid bit that this process may not give.
  return owned && (status.st_mode & 07777) == mode ? Kept::kYes : Kept::kNot;
}

// Makes the names of `folder`, the destination's folder or the copy's,
// durable.  A destination's folder opened without the right to read it
// cannot be synced; the sync of the new file itself stands alone then.
bool SyncFolder(const Replacement& replacement, int folder) {
  if (replacement.state.folderUnreadable && folder == static_cast<int>(replacement.state.folder)) {
    return true;
  }
  return Retried([&] { return systemCalls.fsync(folder); }) == 0;
}

// Opens the folder of `target` and notes its last part as the destination.
bool OpenFolderOf(const char* target, Replacement& replacement) {
  const std::size_t prefix = FolderPrefixLength(target);
  const char* const name = target + prefix;
  if (name[0] == '\0') {
    return Failed(replacement.error,
                  FileError::kNotRegularFile);  // a name that ends in a separator
  }
  if (!CopyName(replacement.state.destination, sizeof replacement.state.destination, name,
                std::strlen(name), replacement.error)) {
    return false;
  }
  char folder[kPathCapacity] = ".";
  if (prefix > 0) {
    std::memcpy(folder, target, prefix);
    folder[prefix] = '\0';
  }
  int descriptor = Retried([&] { return open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (descriptor < 0 && errno == EACCES) {
    // A folder that may be searched and written but not read (a drop box,
    // mode 0300 or 1733) still takes the report; it cannot be listed nor
    // synced, so nothing is swept there and its sync is left out.
    descriptor = Retried([&] { return open(folder, O_PATH | O_DIRECTORY | O_CLOEXEC); });
    replacement.state.folderUnreadable = descriptor >= 0;
  }
  if (descriptor < 0) {
    return FailedWithErrno(replacement.error);
  }
  replacement.state.folder = descriptor;
  std::memcpy(replacement.state.folderPath, target, prefix);
  replacement.state.folderPath[prefix] = '\0';
  return true;
}

// The kernel's fs.protected_regular setting: 0 (off), 1 or 2.
int ProtectedRegular() {
  const int descriptor = open("/proc/sys/fs/protected_regular", O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    return 0;
  }
  char digit = '0';
  const bool read = Retried([&] { return ::read(descriptor, &digit, 1); }) == 1;
  close(descriptor);
  return read && digit >= '0' && digit <= '9' ? digit - '0' : 0;
}

// What fs.protected_regular makes the kernel refuse to a write that opens
// an existing file with O_CREAT: in a sticky folder that others may write,
// a file that is neither this user's nor the folder owner's.  The replacement
// opens the old file without O_CREAT, so it asks this of the folder itself.
bool ProtectedInStickyFolder(int folder, const struct stat& old) {
  struct stat status;
  if (fstat(folder, &status) != 0 || (status.st_mode & S_ISVTX) == 0 ||
      old.st_uid == status.st_uid || old.st_uid == geteuid()) {
    return false;
  }
  const int level = ProtectedRegular();
  return level >= 1 &&
         ((status.st_mode & S_IWOTH) != 0 || (level >= 2 && (status.st_mode & S_IWGRP) != 0));
}

// Opens the old file, found as `old`, for writing and holds it: the name
// itself, or with `throughLink` the file that the kernel reaches through the
// link at the name, for this process and at this moment.  A file that
// grants nobody the right to write is read-only; one that this process may
// write but not read is opened for writing alone.
bool HoldOldFile(Replacement& replacement, bool throughLink, struct stat& old) {
  const int folder = static_cast<int>(replacement.state.folder);
  const int flags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (throughLink ? 0 : O_NOFOLLOW);
  int descriptor =
      Retried([&] { return openat(folder, replacement.state.destination, O_RDWR | flags); });
  if (descriptor < 0 && errno == EACCES) {
    descriptor =
        Retried([&] { return openat(folder, replacement.state.destination, O_WRONLY | flags); });
  }
  if (descriptor < 0) {
    if (errno == ENOENT && throughLink) {
      return Failed(replacement.error, FileError::kMissing);  // never a file made through a link
    }
    return errno == EACCES || errno == EPERM || errno == EROFS
               ? Failed(replacement.error, FileError::kReadOnly)
               : FailedWithErrno(replacement.error);
  }
  replacement.state.held = File{descriptor, FileError::kNone};
  struct stat opened;
  if (fstat(descriptor, &opened) != 0) {
    return FailedWithErrno(replacement.error);
  }
  if (!S_ISREG(opened.st_mode)) {
    return Failed(replacement.error, FileError::kNotRegularFile);
  }
  if (!SameFile(opened, old)) {
    return Failed(replacement.error, FileError::kInUse);  // replaced by another program meanwhile
  }
  if ((opened.st_mode & 0222) == 0) {
    return Failed(replacement.error, FileError::kReadOnly);
  }
  if (!throughLink && ProtectedInStickyFolder(folder, opened)) {
    return Failed(replacement.error, FileError::kNoAccess);
  }
  if (!TakeIfFree(descriptor, posix::Hold::kExclusive, replacement.error)) {
    return false;
  }
  fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  old = opened;
  return true;
}

}  // namespace

// The old file written in place: first a whole copy of it, beside it, or
// in the user's state folder when its folder takes no new files.  The copy
// is written under the name of a new file, made durable, and only then
// given its copy name: a copy of that name is always whole.
bool steps::BeginInPlace(Replacement& replacement) {
  const int old = DescriptorOf(replacement.state.held);
  if ((fcntl(old, F_GETFL) & O_ACCMODE) != O_RDWR) {
    return Failed(replacement.error,
                  FileError::kNoAccess);  // a file that may not be read cannot be copied
  }
  const int folder = static_cast<int>(replacement.state.folder);
  int copy = CreateTemporary(folder, replacement.state.identity, Made::kCopy,
                             replacement.state.copyName, replacement.error);
  if (copy >= 0) {
    replacement.state.copyFolder = folder;
  } else {
    if (replacement.error != FileError::kNoAccess) {
      return false;
    }
    replacement.error = FileError::kNone;
    const int state = OpenStateFolder(true);
    if (state < 0) {
      return FailedWithErrno(replacement.error);
    }
    replacement.state.copyFolder = state;
    copy = CreateTemporary(state, replacement.state.identity, Made::kCopy,
                           replacement.state.copyName, replacement.error);
    if (copy < 0) {
      return false;
    }
  }
  replacement.state.copy = File{copy, FileError::kNone};
  const int copyFolder = static_cast<int>(replacement.state.copyFolder);
  if (!steps::WriteCopy(replacement.state.held, replacement.state.copy, replacement.error)) {
    return false;
  }
  char copyName[kTemporaryNameLength + 1];
  std::memcpy(copyName, replacement.state.copyName, sizeof copyName);
  std::memcpy(copyName + kTemporaryNameLength - 4, temporary_name::EndOf(TemporaryKind::kCopy), 5);
  if (systemCalls.rename(copyFolder, replacement.state.copyName, copyFolder, copyName,
                         RENAME_NOREPLACE) != 0) {
    return FailedWithErrno(replacement.error);
  }
  {
    SignalsHeldBack heldBack;
    std::memcpy(replacement.state.copyName, copyName, sizeof copyName);
    std::memcpy(pendingCopyName, copyName, sizeof copyName);
  }
  if (!(SyncFolder(replacement, copyFolder) || FailedWithErrno(replacement.error))) {
    return false;
  }
  // The last look for another program's lock before the old file changes.
  if (!HasNoRecordLock(old, posix::Hold::kExclusive, replacement.error) ||
      lseek(old, 0, SEEK_SET) != 0) {
    return false;
  }
  {
    SignalsHeldBack heldBack;
    pendingOld = old;
    copyPending = kWriteBackCopy;
  }
  replacement.state.inPlace = true;
  replacement.file = replacement.state.held;
  return true;
}

bool steps::CreateNewFile(Replacement& replacement) {
  const int made =
      CreateTemporary(static_cast<int>(replacement.state.folder), replacement.state.identity,
                      Made::kNewFile, replacement.state.temporary, replacement.error);
  replacement.file = File{made, FileError::kNone};
  return made >= 0;
}

bool steps::Begin(const char* path, LinkUse links, Replacement& replacement) {
  // Every step goes through the folder as the kernel opened it: no name is
  // ever looked up twice, and no link is read here.
  if (!OpenFolderOf(path, replacement)) {
    return false;
  }
  const int folder = static_cast<int>(replacement.state.folder);
  struct stat old = {};
  const bool present =
      fstatat(folder, replacement.state.destination, &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (!present && errno != ENOENT) {
    return FailedWithErrno(replacement.error);
  }
  replacement.state.link = present && S_ISLNK(old.st_mode);
  if (present && !replacement.state.link && !S_ISREG(old.st_mode)) {
    return Failed(replacement.error, FileError::kNotRegularFile);
  }
  // A link at a name the user chose: the file that the kernel reaches
  // through it for this process (a link the kernel refuses to follow, as
  // another user's in a sticky folder, is no access), written in place.
  const bool throughLink = replacement.state.link && links == LinkUse::kReplaceTarget;
  if (throughLink) {
    if (fstatat(folder, replacement.state.destination, &old, 0) != 0) {
      return FailedWithErrno(replacement.error);
    }
    if (!S_ISREG(old.st_mode)) {
      return Failed(replacement.error, FileError::kNotRegularFile);
    }
  }
  replacement.state.existed = present && (!replacement.state.link || throughLink);
  if (replacement.state.existed && !HoldOldFile(replacement, throughLink, old)) {
    return false;
  }
  if (!IdentifyDestination(folder, replacement.state.destination, replacement.state.identity,
                           replacement.error) ||
      !SweepLeftovers(replacement, replacement.state.existed ? old.st_uid : geteuid())) {
    return false;
  }
  if (throughLink) {
    return steps::BeginInPlace(replacement);
  }

  // A new file that keeps the old one's identity; else the old file written
  // in place, unless it is a file of zorep's own that another link shares.
  const bool mayWriteInPlace =
      replacement.state.existed && (links == LinkUse::kReplaceTarget || old.st_nlink == 1);
  if (!steps::OpenNewOrInPlace(replacement, mayWriteInPlace, old.st_nlink > 1)) {
    return false;
  }
  if (replacement.state.inPlace) {
    return true;
  }
  const int made = DescriptorOf(replacement.file);
  if (!replacement.state.existed) {
    return systemCalls.fchmod(made, NewFileMode()) == 0 || FailedWithErrno(replacement.error);
  }
  switch (KeepIdentity(made, DescriptorOf(replacement.state.held), old, replacement.error)) {
    case Kept::kYes:
      return true;
    case Kept::kFailed:
      return false;
    case Kept::kNot:
      break;
  }
  if (!mayWriteInPlace) {
    return true;  // without setuid and setgid, which were not set for its owner
  }
  // Written in place instead; the new file goes.
  CloseFile(replacement.file);
  replacement.file = File{kNoDescriptor, FileError::kNone};
  {
    SignalsHeldBack heldBack;
    newFilePending = 0;
  }
  if (systemCalls.unlink(folder, replacement.state.temporary) != 0) {
    return FailedWithErrno(replacement.error);
  }
  replacement.state.temporary[0] = '\0';
  return steps::BeginInPlace(replacement);
}

// Puts the new file in place.  False when it is not; `confirmed` tells
// whether the system confirmed that the step reached the disk.
bool steps::PutNewFileInPlace(Replacement& replacement, bool& confirmed) {
  const int made = DescriptorOf(replacement.file);
  const int folder = static_cast<int>(replacement.state.folder);
  if (Retried([&] { return systemCalls.fsync(made); }) != 0) {
    return FailedWithErrno(replacement.error);
  }
  // The last look for another program's lock before the old file goes.
  if (replacement.state.existed && !HasNoRecordLock(DescriptorOf(replacement.state.held),
                                                    posix::Hold::kExclusive, replacement.error)) {
    return false;
  }
  // Nothing may take the place of a file that was not there.
  const unsigned flags =
      replacement.state.existed || replacement.state.link ? 0U : RENAME_NOREPLACE;
  if (systemCalls.rename(folder, replacement.state.temporary, folder, replacement.state.destination,
                         flags) != 0) {
    return FailedWithErrno(replacement.error);
  }
  {
    SignalsHeldBack heldBack;
    newFilePending = 0;
  }
  replacement.state.temporary[0] = '\0';
  confirmed = close(made) == 0 || FailedWithErrno(replacement.error);
  replacement.file = File{kNoDescriptor, FileError::kNone};
  // The rename itself reaches the disk with its folder.
  confirmed = (SyncFolder(replacement, folder) || FailedWithErrno(replacement.error)) && confirmed;
  return true;
}

// Makes the content written in place durable and removes the copy.
bool steps::EndInPlace(Replacement& replacement, bool& confirmed) {
  const int old = DescriptorOf(replacement.state.held);
  const off_t end = lseek(old, 0, SEEK_CUR);
  if (end < 0 || Retried([&] { return ftruncate(old, end); }) != 0 ||
      Retried([&] { return systemCalls.fsync(old); }) != 0 ||
      systemCalls.unlink(static_cast<int>(replacement.state.copyFolder),
                         replacement.state.copyName) != 0) {
    return FailedWithErrno(replacement.error);
  }
  {
    SignalsHeldBack heldBack;
    copyPending = 0;
  }
  replacement.state.copyName[0] = '\0';
  // Until the removal is on the disk, a crash could bring the copy back.
  confirmed = SyncFolder(replacement, static_cast<int>(replacement.state.copyFolder)) ||
              FailedWithErrno(replacement.error);
  return true;
}

}  // namespace zorep::platform
