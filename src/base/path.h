// Path texts: NUL-terminated narrow texts in buffers of kPathCapacity bytes,
// an empty one having every byte zero; and the parts of a path.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "base/text.h"

namespace zorep {

// Every path text lives in a buffer of this many bytes, terminator included.
inline constexpr std::size_t kPathCapacity = 4096;

#if defined(_WIN32)
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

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
  const char separator[2] = {kPathSeparator, '\0'};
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

// Appends `name` as a name in the folder that `path` holds: a separator
// first unless the text already ends in one ("/a" and "b" give "/a/b"; "/"
// and "b" give "/b"; an empty text gives "/b").
inline TextBuilder& AppendPathName(TextBuilder& path, std::string_view name,
                                   char separator = kPathSeparator) {
  const std::string_view folder = path.View();
  if (folder.empty() || folder.back() != separator) {
    path.Append(separator);
  }
  return path.Append(name);
}

// Drops the separators at the end of `path`, '/' and the system's own, as
// the name of a folder needs none: "/a/b/" becomes "/a/b", "C:\" becomes
// "C:", and "/" becomes empty.
inline void DropTrailingSeparators(char* path) {
  std::size_t length = std::strlen(path);
  while (length > 0 && (path[length - 1] == '/' || path[length - 1] == kPathSeparator)) {
    path[--length] = '\0';
  }
}

// True when `path` names its file without the working folder: from the root
// ("/a"), and on Windows from a drive ("C:\a") or a share ("\\server\a").
inline bool IsAbsolutePath(const char* path) {
#if defined(_WIN32)
  const bool drive = ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                     path[1] == ':' && (path[2] == '\\' || path[2] == '/');
  return drive || path[0] == '\\' || path[0] == '/';
#else
  return path[0] == '/';
#endif
}

// The folder part of `path`: the length of the text before its last
// separator, or -1 when it has none.  A name in the root ("/a", "C:\a")
// gives the root without its separator: 0 for "/a", 2 for "C:\a".
inline std::ptrdiff_t FolderPartLength(const char* path, char separator = kPathSeparator) {
  const char* const last = std::strrchr(path, separator);
  return last == nullptr ? -1 : last - path;
}

// The folder part of `path` as a path of its own into `folder`, the root
// keeping its separator ("/" for "/a"); false when `path` has no folder
// part or it does not fit.
inline bool FolderOf(const char* path, char* folder, std::size_t capacity,
                     char separator = kPathSeparator) {
  const std::ptrdiff_t length = FolderPartLength(path, separator);
  if (length < 0) {
    return false;
  }
  const bool root = length == 0 || (length == 2 && path[1] == ':');
  return TextBuilder(folder, capacity)
      .Append(path, static_cast<std::size_t>(length) + (root ? 1 : 0))
      .Fits();
}

}  // namespace zorep
