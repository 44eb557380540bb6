// What the POSIX files of the platform layer share: how a system error
// becomes a cause, the retry of an interrupted call, and the opening and
// holding of a regular file.  Only for src/platform/posix/.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "base/path.h"
#include "base/text.h"
#include "platform/failure.h"
#include "platform/platform.h"

namespace zorep::platform::posix {

constexpr std::intptr_t kNoDescriptor = -1;

inline FileError ErrorOf(int number) {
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
    case EEXIST:  // another program made the file meanwhile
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

inline bool FailedWithErrno(FileError& cause) {
  return Failed(cause, ErrorOf(errno));
}

inline int DescriptorOf(File file) {
  return static_cast<int>(file.handle);
}

// The one place where a call interrupted by a signal is tried again.
template <typename Call>
inline auto Retried(Call call) {
  for (;;) {
    const auto result = call();
    if (!(result < 0 && errno == EINTR)) {
      return result;
    }
  }
}

// How much of a file zorep holds: all of it (to write or replace it), or
// its bytes as they stand (to read them, beside other readers).
enum class Hold { kExclusive, kShared };

// False, noted as kInUse, when another program holds a POSIX record lock
// (classic fcntl or open-file-description) on any part of the file that
// conflicts with `hold`: any lock, or for a shared hold a write lock.
inline bool HasNoRecordLock(int descriptor, Hold hold, FileError& cause) {
  struct flock probe = {};
  // A write lock probed conflicts with every lock, a read lock only with
  // write locks.
  probe.l_type = hold == Hold::kShared ? F_RDLCK : F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = 0;
  probe.l_len = 0;  // the whole file
  if (fcntl(descriptor, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK) {
    return Failed(cause, FileError::kInUse);
  }
  return true;
}

// POSIX has no share modes.  A file counts as held by another program when
// that program holds a flock on it or a POSIX record lock on any part of
// it that conflicts with `hold`.  zorep takes a flock of its own, exclusive
// to write, so that two zorep processes never write one file at once, and
// shared to read, so that exports of one save never fail each other while
// a writer's exclusive lock still keeps them out.
inline bool TakeIfFree(int descriptor, Hold hold, FileError& cause) {
  const int operation = hold == Hold::kShared ? LOCK_SH : LOCK_EX;
  if (Retried([&] { return flock(descriptor, operation | LOCK_NB); }) != 0) {
    return FailedWithErrno(cause);
  }
  return HasNoRecordLock(descriptor, hold, cause);
}

// Opens `path` without blocking (on a FIFO, a device); only a regular file
// is kept open.
inline int OpenRegularFile(const char* path, int flags, FileError& cause) {
  const int descriptor =
      Retried([&] { return open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666); });
  if (descriptor < 0) {
    FailedWithErrno(cause);
    return -1;
  }
  struct stat status;
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    Failed(cause, FileError::kNotRegularFile);
    close(descriptor);
    return -1;
  }
  return descriptor;
}

// As OpenRegularFile, and only a file that nobody holds against `hold` is
// kept open: one opened only for reading is held shared.
inline int OpenUnheldFile(const char* path, int flags, FileError& cause) {
  const int descriptor = OpenRegularFile(path, flags, cause);
  if (descriptor < 0) {
    return -1;
  }
  if (!TakeIfFree(descriptor, (flags & O_ACCMODE) == O_RDONLY ? Hold::kShared : Hold::kExclusive,
                  cause)) {
    close(descriptor);
    return -1;
  }
  // Reads and writes of a regular file never block anyway; the flag only
  // kept the open itself from waiting on a FIFO.
  fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  return descriptor;
}

// Moves `count` bytes with `step(done)`, a read or a write of what is left,
// until all of them moved or the system moves none; returns how many moved,
// with the cause of a failure in `cause`.  A write that moves nothing
// without saying why stops at a full disk.
template <typename Step>
inline std::uint32_t Transfer(std::uint32_t count, bool writing, Step step, FileError& cause) {
  std::uint32_t done = 0;
  while (done < count) {
    const ssize_t moved = Retried([&] { return step(done); });
    if (moved < 0) {
      FailedWithErrno(cause);
      break;
    }
    if (moved == 0) {
      if (writing) {
        Failed(cause, FileError::kNoSpace);
      }
      break;
    }
    done += static_cast<std::uint32_t>(moved);
  }
  return done;
}

inline bool CopyName(char* buffer, std::size_t capacity, const char* text, std::size_t length,
                     FileError& cause) {
  return TextBuilder(buffer, capacity).Append(text, length).Fits() ||
         Failed(cause, FileError::kNameTooLong);
}

// The length of the folder part of `path` with its last separator: 3 for
// "/a/b" ("/a/"), 1 for "/b", 0 for a name in the working folder.
inline std::size_t FolderPrefixLength(const char* path) {
  return static_cast<std::size_t>(FolderPartLength(path) + 1);
}

inline bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace zorep::platform::posix
