// The platform layer on Linux and other POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/text.h"
#include "platform/platform.h"
#include "platform/posix/system_calls.h"

namespace zorep::platform {
namespace {

constexpr std::intptr_t kNoDescriptor = -1;

SystemCalls systemCalls = {::write, ::fsync, ::rename};

FileError lastError = FileError::kNone;

FileError ErrorOf(int number) {
  switch (number) {
    case ENOENT:
    case ENOTDIR:
      return FileError::kMissing;
    case EACCES:
    case EPERM:
    case EROFS:
      return FileError::kNoAccess;
    case EWOULDBLOCK:
    case ETXTBSY:
    case EBUSY:
      return FileError::kInUse;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return FileError::kNoSpace;
    case EISDIR:
    case ENXIO:
    case ELOOP:
      return FileError::kNotRegularFile;
    case ENAMETOOLONG:
      return FileError::kNameTooLong;
    default:
      return FileError::kOther;
  }
}

// Notes why the call that just failed did so; returns false for chaining.
bool Failed(FileError error) {
  lastError = error;
  return false;
}

bool FailedWithErrno() {
  return Failed(ErrorOf(errno));
}

int DescriptorOf(File file) {
  return static_cast<int>(file.handle);
}

// The one place where a call interrupted by a signal is tried again.
template <typename Call>
auto Retried(Call call) {
  for (;;) {
    const auto result = call();
    if (!(result < 0 && errno == EINTR)) {
      return result;
    }
  }
}

// POSIX has no share modes.  A file counts as held by another program when
// that program holds a flock on it or a POSIX record lock (classic fcntl or
// open-file-description) on any part of it.  zorep takes an exclusive flock
// of its own, so that two zorep processes never hold one file at once.
bool TakeIfFree(int descriptor) {
  if (Retried([&] { return flock(descriptor, LOCK_EX | LOCK_NB); }) != 0) {
    return FailedWithErrno();
  }
  struct flock probe = {};
  probe.l_type = F_WRLCK;  // conflicts with every lock, shared or not
  probe.l_whence = SEEK_SET;
  probe.l_start = 0;
  probe.l_len = 0;  // the whole file
  if (fcntl(descriptor, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK) {
    return Failed(FileError::kInUse);
  }
  return true;
}

// Opens `path` without blocking (on a FIFO, a device); only a regular file
// is kept open.
int OpenRegularFile(const char* path, int flags) {
  const int descriptor =
      Retried([&] { return open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
  if (descriptor < 0) {
    FailedWithErrno();
    return -1;
  }
  struct stat status;
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    Failed(FileError::kNotRegularFile);
    close(descriptor);
    return -1;
  }
  return descriptor;
}

// As OpenRegularFile, and only a file that nobody holds is kept open.
int OpenUnheldFile(const char* path, int flags) {
  const int descriptor = OpenRegularFile(path, flags);
  if (descriptor < 0) {
    return -1;
  }
  if (!TakeIfFree(descriptor)) {
    close(descriptor);
    return -1;
  }
  // Reads and writes of a regular file never block anyway; the flag only
  // kept the open itself from waiting on a FIFO.
  fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  return descriptor;
}

// Moves `count` bytes with `step(done)`, a read or a write of what is left,
// until all of them moved or the system moves none; returns how many moved.
template <typename Step>
std::uint32_t Transfer(std::uint32_t count, Step step) {
  std::uint32_t done = 0;
  while (done < count) {
    const ssize_t moved = Retried([&] { return step(done); });
    if (moved < 0) {
      FailedWithErrno();
      break;
    }
    if (moved == 0) {
      break;
    }
    done += static_cast<std::uint32_t>(moved);
  }
  return done;
}

bool CopyName(char* buffer, std::size_t capacity, const char* text, std::size_t length) {
  return TextBuilder(buffer, capacity).Append(text, length).Fits() ||
         Failed(FileError::kNameTooLong);
}

// The length of the folder part of `path` with its last separator: 3 for
// "/a/b" ("/a/"), 1 for "/b", 0 for a name in the working folder.
std::size_t FolderPrefixLength(const char* path) {
  return static_cast<std::size_t>(FolderPartLength(path) + 1);
}

// Puts `name` after the folder prefix of `path`, in `path` itself.
bool ReplaceLastPart(char* path, const char* name, std::size_t length) {
  std::size_t prefix = FolderPrefixLength(path);
  return AppendBytes(path, kPathCapacity, prefix, name, length) || Failed(FileError::kNameTooLong);
}

// Follows the symbolic links at `path` into `target`, the name of the file
// that a write through `path` would reach (which need not exist yet).
bool FollowLinks(const char* path, char* target) {
  if (!CopyName(target, kPathCapacity, path, std::strlen(path))) {
    return false;
  }
  constexpr int kMostLinks = 40;  // as many as the kernel follows in a path
  for (int hops = 0; hops <= kMostLinks; ++hops) {
    struct stat status;
    if (lstat(target, &status) != 0 || !S_ISLNK(status.st_mode)) {
      return true;
    }
    char link[kPathCapacity];
    const ssize_t length = readlink(target, link, sizeof link);
    if (length < 0) {
      return FailedWithErrno();
    }
    if (static_cast<std::size_t>(length) >= sizeof link) {
      return Failed(FileError::kNameTooLong);
    }
    // An absolute link replaces the name; a relative one counts from the
    // folder that holds the link.
    const bool done = link[0] == '/'
                          ? CopyName(target, kPathCapacity, link, static_cast<std::size_t>(length))
                          : ReplaceLastPart(target, link, static_cast<std::size_t>(length));
    if (!done) {
      return false;
    }
  }
  return Failed(FileError::kNotRegularFile);
}

// ---------------------------------------------------------------------------
// Signals.  While a new file exists, a signal that ends the process first
// removes it; the process then ends as the signal would have ended it.

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ, SIGPIPE};
constexpr std::size_t kEndingSignalCount = sizeof kEndingSignals / sizeof kEndingSignals[0];

char pendingTemporary[kPathCapacity];
volatile std::sig_atomic_t pendingArmed = 0;
struct sigaction previousActions[kEndingSignalCount];

extern "C" void RemovePendingAndEnd(int signal) {
  if (pendingArmed != 0) {
    unlink(pendingTemporary);
    pendingArmed = 0;
  }
  std::signal(signal, SIG_DFL);
  raise(signal);  // delivered as soon as this handler returns
}

// Called before the new file exists: a signal from then on is caught, and
// removes the new file once Armed() has named it.
void CatchEndingSignals() {
  pendingArmed = 0;
  struct sigaction action = {};
  action.sa_handler = RemovePendingAndEnd;
  sigemptyset(&action.sa_mask);
  for (int signal : kEndingSignals) {
    sigaddset(&action.sa_mask, signal);
  }
  for (std::size_t i = 0; i < kEndingSignalCount; ++i) {
    sigaction(kEndingSignals[i], &action, &previousActions[i]);
  }
}

void Armed(const char* temporary) {
  std::memcpy(pendingTemporary, temporary, std::strlen(temporary) + 1);
  pendingArmed = 1;
}

void DisarmSignals() {
  for (std::size_t i = 0; i < kEndingSignalCount; ++i) {
    sigaction(kEndingSignals[i], &previousActions[i], nullptr);
  }
  pendingArmed = 0;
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

FileError LastFileError() {
  return lastError;
}

bool IsOpen(File file) {
  return file.handle >= 0;
}

File OpenForReading(const char* path) {
  return File{OpenUnheldFile(path, O_RDONLY)};
}

File OpenSharedForReading(const char* path) {
  const int descriptor = OpenRegularFile(path, O_RDONLY);
  if (descriptor >= 0) {
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  }
  return File{descriptor};
}

File CreateForWriting(const char* path) {
  // The file is emptied only once it is known to be free.
  const int descriptor = OpenUnheldFile(path, O_WRONLY | O_CREAT);
  if (descriptor >= 0 && ftruncate(descriptor, 0) != 0) {
    FailedWithErrno();
    close(descriptor);
    return File{kNoDescriptor};
  }
  return File{descriptor};
}

void SeekFromStart(File file, std::uint32_t offset) {
  lseek(DescriptorOf(file), static_cast<off_t>(offset), SEEK_SET);
}

std::uint32_t ReadBytes(File file, void* buffer, std::uint32_t count) {
  return Transfer(count, [&](std::uint32_t done) {
    return read(DescriptorOf(file), static_cast<char*>(buffer) + done, count - done);
  });
}

std::uint32_t WriteBytes(File file, const void* bytes, std::uint32_t count) {
  return Transfer(count, [&](std::uint32_t done) {
    return systemCalls.write(DescriptorOf(file), static_cast<const char*>(bytes) + done,
                             count - done);
  });
}

File OpenStandardStream(StandardStream which) {
  return File{which == StandardStream::kOutput ? STDOUT_FILENO : STDERR_FILENO};
}

bool WriteText(File file, const char* text, std::size_t length) {
  for (std::size_t done = 0; done < length;) {
    const std::size_t left = length - done;
    const auto count = static_cast<std::uint32_t>(left < (1U << 30) ? left : (1U << 30));
    if (WriteBytes(file, text + done, count) != count) {
      return false;
    }
    done += count;
  }
  return true;
}

void CloseFile(File file) {
  if (IsOpen(file)) {
    close(DescriptorOf(file));
  }
}

bool RemoveFile(const char* path) {
  return unlink(path) == 0 || FailedWithErrno();
}

bool BeginReplacement(const char* path, LinkUse links, Replacement& replacement) {
  replacement.file = File{kNoDescriptor};
  replacement.held = File{kNoDescriptor};
  replacement.temporary[0] = '\0';
  char* const destination = replacement.destination;
  if (links == LinkUse::kReplaceTarget
          ? !FollowLinks(path, destination)
          : !CopyName(destination, kPathCapacity, path, std::strlen(path))) {
    return false;
  }

  // What stands at the destination now: nothing, a link of our own to
  // replace, or a regular file that nobody holds.
  mode_t mode = NewFileMode();
  struct stat status;
  if (lstat(destination, &status) == 0) {
    if (S_ISLNK(status.st_mode)) {
      // Only a link that kReplaceLink leaves in place: replaced, not followed.
    } else if (!S_ISREG(status.st_mode)) {
      return Failed(FileError::kNotRegularFile);
    } else {
      const int held = OpenUnheldFile(destination, O_RDONLY);
      if (held < 0) {
        return false;
      }
      replacement.held = File{held};
      mode = status.st_mode & 07777;
    }
  } else if (errno != ENOENT) {
    return FailedWithErrno();
  }

  // The new file: created exclusively (never through a link) in the
  // destination's folder, so that the rename stays on one file system.
  constexpr char kTemporaryName[] = ".zorep-XXXXXX";
  std::memcpy(replacement.temporary, destination, std::strlen(destination) + 1);
  int descriptor = -1;
  if (ReplaceLastPart(replacement.temporary, kTemporaryName, sizeof kTemporaryName - 1)) {
    CatchEndingSignals();
    descriptor = Retried([&] { return mkostemp(replacement.temporary, O_CLOEXEC); });
    if (descriptor < 0) {
      FailedWithErrno();
      DisarmSignals();
    }
  }
  if (descriptor < 0) {
    CloseFile(replacement.held);
    replacement.held = File{kNoDescriptor};
    replacement.temporary[0] = '\0';
    return false;
  }
  Armed(replacement.temporary);
  fchmod(descriptor, mode);
  replacement.file = File{descriptor};
  return true;
}

bool CommitReplacement(Replacement& replacement) {
  const int descriptor = DescriptorOf(replacement.file);
  const bool durable =
      Retried([&] { return systemCalls.fsync(descriptor); }) == 0 || FailedWithErrno();
  const bool closed = close(descriptor) == 0 || FailedWithErrno();
  replacement.file = File{kNoDescriptor};
  if (!durable || !closed ||
      !(systemCalls.rename(replacement.temporary, replacement.destination) == 0 ||
        FailedWithErrno())) {
    AbandonReplacement(replacement);
    return false;
  }
  DisarmSignals();
  CloseFile(replacement.held);
  replacement.held = File{kNoDescriptor};
  // The rename itself reaches the disk with its folder.
  char folder[kPathCapacity] = ".";
  const std::size_t prefix = FolderPrefixLength(replacement.destination);
  if (prefix > 0) {
    std::memcpy(folder, replacement.destination, prefix);
    folder[prefix] = '\0';
  }
  const int folderDescriptor = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderDescriptor >= 0) {
    Retried([&] { return fsync(folderDescriptor); });
    close(folderDescriptor);
  }
  return true;
}

void AbandonReplacement(Replacement& replacement) {
  CloseFile(replacement.file);
  replacement.file = File{kNoDescriptor};
  if (replacement.temporary[0] != '\0') {
    unlink(replacement.temporary);
    replacement.temporary[0] = '\0';
  }
  DisarmSignals();
  CloseFile(replacement.held);
  replacement.held = File{kNoDescriptor};
}

bool ReadWorkingFolder(char* buffer, std::size_t capacity) {
  if (capacity == 0) {
    return false;
  }
  if (getcwd(buffer, capacity) == nullptr) {
    buffer[0] = '\0';
    return false;
  }
  return true;
}

bool HasAttributes(const char* path) {
  struct stat status;
  return stat(path, &status) == 0;
}

bool ReadUserStateFolder(char* buffer, std::size_t capacity) {
  if (capacity == 0) {
    return false;
  }
  const char* const state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') {
    return CopyText(buffer, capacity, state);
  }
  const char* const home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') {
    buffer[0] = '\0';
    return false;
  }
  return TextBuilder(buffer, capacity).Append(home).Append("/.local/state").Fits();
}

bool CreateFolders(const char* path) {
  char partial[kPathCapacity];
  if (!CopyText(partial, sizeof partial, path)) {
    return Failed(FileError::kNameTooLong);
  }
  // Each parent in turn, from the root down; one that exists already is
  // left as it is.
  for (char* separator = partial + 1;; ++separator) {
    const bool last = *separator == '\0';
    if (last || *separator == '/') {
      *separator = '\0';
      if (mkdir(partial, 0700) != 0 && errno != EEXIST) {
        return FailedWithErrno();
      }
      if (last) {
        break;
      }
      *separator = '/';
    }
  }
  return IsFolder(path) || Failed(FileError::kNotRegularFile);
}

bool IsFolder(const char* path) {
  struct stat status;
  return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

void ListFolder(const char* path, bool (*take)(void* state, const char* name), void* state) {
  const int descriptor =
      Retried([&] { return open(path, O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC); });
  if (descriptor < 0) {
    return;
  }
  DIR* folder = fdopendir(descriptor);
  if (folder == nullptr) {
    close(descriptor);
    return;
  }
  while (const dirent* entry = readdir(folder)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0 &&
        !take(state, entry->d_name)) {
      break;
    }
  }
  closedir(folder);
}

bool SameFolder(const char* a, const char* b) {
  struct stat first;
  struct stat second;
  return stat(a, &first) == 0 && S_ISDIR(first.st_mode) && stat(b, &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Names are the file system's bytes: nothing to convert, only to fit.
bool NameToNarrow(const char* name, char* text, std::size_t capacity) {
  return CopyText(text, capacity, name);
}

bool NarrowToName(const char* text, char* name, std::size_t capacity) {
  return CopyText(name, capacity, text);
}

bool ReadMachineString(const char*, const char*, char* buffer, std::size_t capacity) {
  if (capacity > 0) {
    buffer[0] = '\0';
  }
  return false;
}

InputKind StandardInputKind() {
  struct stat status;
  if (fstat(STDIN_FILENO, &status) != 0) {
    return InputKind::kOther;  // closed
  }
  if (isatty(STDIN_FILENO) != 0) {
    return InputKind::kTerminal;
  }
  if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)) {
    return InputKind::kPipe;
  }
  return S_ISREG(status.st_mode) ? InputKind::kFile : InputKind::kOther;
}

bool IsExecutableFile(const char* path) {
  struct stat status;
  return stat(path, &status) == 0 && S_ISREG(status.st_mode) && access(path, X_OK) == 0;
}

bool RunProgram(const char* const* argv, char* output, std::size_t capacity, std::size_t& length,
                int& exitStatus) {
  length = 0;
  exitStatus = -1;
  if (capacity > 0) {
    output[0] = '\0';
  }
  // Both ends of the pipe above the standard streams (one of which may be
  // closed, and so free), so that the child's own streams never land on one.
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    return false;
  }
  for (int& end : ends) {
    if (end <= STDERR_FILENO) {
      const int moved = fcntl(end, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
      close(end);
      end = moved;
    }
  }
  if (ends[0] < 0 || ends[1] < 0) {
    for (int end : ends) {
      if (end >= 0) {
        close(end);
      }
    }
    return false;
  }
  // A parent that ignored SIGCHLD would leave no exit status to wait for.
  std::signal(SIGCHLD, SIG_DFL);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = -1;
  const int failure =
      posix_spawnp(&child, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(ends[1]);
  if (failure != 0) {
    close(ends[0]);
    return false;
  }
  constexpr std::size_t kMostRead = std::size_t{1} << 20;
  std::size_t kept = 0;
  char spill[512] = {};
  while (length < kMostRead) {
    const bool room = kept + 1 < capacity;
    char* const into = room ? output + kept : spill;
    const std::size_t wanted = room ? capacity - 1 - kept : sizeof spill;
    const ssize_t count = Retried([&] { return read(ends[0], into, wanted); });
    if (count <= 0) {
      break;
    }
    if (room) {
      kept += static_cast<std::size_t>(count);
    }
    length += static_cast<std::size_t>(count);
  }
  close(ends[0]);
  if (capacity > 0) {
    output[kept] = '\0';
  }
  int status = 0;
  if (Retried([&] { return waitpid(child, &status, 0); }) == child) {
    exitStatus = WIFEXITED(status)     ? WEXITSTATUS(status)
                 : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                       : -1;
  }
  return true;
}

const char* UserLanguageName() {
  return nullptr;
}

void PrepareProcess() {}

void EndProcess(int status) {
  std::fflush(nullptr);
  std::exit(status);
}

}  // namespace zorep::platform
