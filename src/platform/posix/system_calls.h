// The system calls of the POSIX file layer that can fail for reasons a test
// cannot bring about on demand (a full disk, a failing sync of a folder, a
// signal in the middle of a write or of the creation of a file).  The layer
// makes them through this table, so that a test can put a failing call in
// the place of one and restore it afterwards.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace zorep::platform {

struct SystemCalls {
  ssize_t (*write)(int descriptor, const void* bytes, std::size_t count);
  // Of files and of folders alike.
  int (*fsync)(int descriptor);
  // renameat2: `flags` 0, or RENAME_NOREPLACE where nothing may be replaced.
  int (*rename)(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags);
  int (*unlink)(int folder, const char* name);
  // Creates the new file and the copy of a replacement (openat with O_CREAT).
  int (*create)(int folder, const char* name, int flags, mode_t mode);
  int (*fchmod)(int descriptor, mode_t mode);
  int (*fchown)(int descriptor, uid_t owner, gid_t group);
};

// The table in use; it starts out holding the system's own calls.
SystemCalls& FileSystemCalls();

}  // namespace zorep::platform
