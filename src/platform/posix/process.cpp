// The POSIX platform layer's process: its standard input, other programs,
// its start and its end.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"
#include "platform/posix/file_layer.h"

namespace zorep::platform {

using posix::Retried;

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

// Runs argv[0] looked up through PATH, with standard input and error on /dev/null, and keeps up to
// capacity-1 bytes of its output, always NUL-terminated when capacity is non-zero; length counts
// every byte read. It returns false only if the pipe or the spawn fails; a child that fails still
// gives true, with exitStatus telling how it ended.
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
  // O_CLOEXEC keeps both ends out of the child; the dup2 onto standard output yields a copy
  // without that flag, so only the write end reaches the child, as its output.
  if (pipe2(ends, O_CLOEXEC) != 0) {
    return false;
  }
  for (int& end : ends) {
    if (end <= STDERR_FILENO) {
      // F_DUPFD_CLOEXEC picks the lowest free descriptor of at least 3 and keeps close-on-exec.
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
  // The parent drops its write end, so read sees end of file once the child closes its output.
  close(ends[1]);
  if (failure != 0) {
    close(ends[0]);
    return false;
  }
  constexpr std::size_t kMostRead = std::size_t{1} << 20;
  std::size_t kept = 0;
  char spill[512] = {};
  // Reading stops at end of file, on an error, or once 1 MiB has been counted; after the buffer
  // fills, further bytes land in spill and are only counted. With capacity 10 and 25 bytes of
  // output, 9 are kept, length is 25 and output[9] is the terminator.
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
    // A normal exit gives its code; a signal gives 128 plus its number (SIGKILL, 9, gives 137);
    // anything else stays -1.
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

// Flushes every stdio output stream, then ends through exit, so exit handlers still run.
void EndProcess(int status) {
  std::fflush(nullptr);
  std::exit(status);
}

}  // namespace zorep::platform
