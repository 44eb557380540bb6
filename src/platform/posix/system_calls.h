// The system calls of the POSIX file layer that can fail for reasons a test
// cannot bring about on demand (a full disk, a signal in the middle of a
// write).  The layer makes them through this table, so that a test can put
// a failing call in the place of one and restore it afterwards.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace zorep::platform {

struct SystemCalls {
  ssize_t (*write)(int descriptor, const void* bytes, std::size_t count);
  int (*fsync)(int descriptor);
  int (*rename)(const char* from, const char* to);
};

// The table in use; it starts out holding the system's own calls.
SystemCalls& FileSystemCalls();

}  // namespace zorep::platform
