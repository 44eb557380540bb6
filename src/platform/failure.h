// How the platform layer notes why an operation failed, the same on every
// system: each operation has a cause of its own (a File's, a
// Replacement's, a local one), and the first failure noted in it stays.
// Only for src/platform/.
#pragma once

#include "platform/platform.h"

namespace zorep::platform {

// Notes in `cause` that a call failed for `error`, unless it already names
// an earlier failure of the same operation; returns false for chaining.
inline bool Failed(FileError& cause, FileError error) {
  if (cause == FileError::kNone) {
    cause = error;
  }
  return false;
}

}  // namespace zorep::platform
