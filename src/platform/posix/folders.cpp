// The POSIX platform layer's folders and names.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/text.h"
#include "platform/platform.h"
#include "platform/posix/file_layer.h"

namespace zorep::platform {

using posix::Retried;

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

bool PathExists(const char* path) {
  struct stat status;
  if (stat(path, &status) == 0) {
    return true;
  }
  // Missing, or a name no file can have; anything else is there, though
  // this process may not look at it (EACCES: a link the system refuses to
  // follow, a folder without search rights; ELOOP: links in a circle).
  return errno != ENOENT && errno != ENOTDIR && errno != ENAMETOOLONG && path[0] != '\0';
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
  // Zeroed: an empty name ends the walk below at its first step.
  char partial[kPathCapacity] = {};
  if (!CopyText(partial, sizeof partial, path)) {
    return false;
  }
  // Each parent in turn, from the root down; one that exists already is
  // left as it is.
  for (char* separator = partial + 1;; ++separator) {
    const bool last = *separator == '\0';
    if (last || *separator == '/') {
      *separator = '\0';
      if (mkdir(partial, 0700) != 0 && errno != EEXIST) {
        return false;
      }
      if (last) {
        break;
      }
      *separator = '/';
    }
  }
  return IsFolder(path);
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

bool SameFile(const char* a, const char* b) {
  struct stat first;
  struct stat second;
  return stat(a, &first) == 0 && stat(b, &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

bool SameFolder(const char* a, const char* b) {
  return IsFolder(a) && SameFile(a, b);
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

}  // namespace zorep::platform
