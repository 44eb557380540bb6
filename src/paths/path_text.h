// Small operations on path texts: NUL-terminated narrow texts in buffers of
// kPathCapacity bytes, an empty one having every byte zero.
#pragma once

#include <cstddef>
#include <cstring>

#include "paths/text.h"
#include "platform/platform.h"

namespace zorep {

inline void ClearPath(char* path) {
  std::memset(path, 0, kPathCapacity);
}

inline bool IsEmptyPath(const char* path) {
  return path[0] == '\0';
}

// Appends `text` to `path`; false, with `path` unchanged, when the result
// and its terminator would not fit in kPathCapacity bytes.
inline bool AppendToPath(char* path, const char* text) {
  std::size_t used = std::strlen(path);
  return AppendText(path, kPathCapacity, used, text);
}

// Appends the system's separator and then `name`, byte for byte: a path that
// already ends in a separator gets a second one.
inline bool AppendPathPart(char* path, const char* name) {
  const char separator[2] = {platform::kPathSeparator, '\0'};
  const std::size_t used = std::strlen(path);
  if (!AppendToPath(path, separator)) {
    return false;
  }
  if (!AppendToPath(path, name)) {
    path[used] = '\0';
    return false;
  }
  return true;
}

}  // namespace zorep
