// The platform layer on Linux and other POSIX systems.
#include <fcntl.h>
#include <iconv.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "platform/posix/terminal_ui.h"
#include "platform/posix/wine_registry.h"

namespace zorep::platform {
namespace {

constexpr std::intptr_t kNoDescriptor = -1;

// POSIX has no share modes; an exclusive advisory lock taken right after the
// open keeps two zorep processes (and any other program that locks) from
// holding the same file at once.
File LockedOrClosed(int descriptor) {
  if (descriptor < 0) {
    return File{kNoDescriptor};
  }
  if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    close(descriptor);
    return File{kNoDescriptor};
  }
  return File{descriptor};
}

bool IsRegularFile(int descriptor) {
  struct stat status;
  return fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
}

// Moves `count` bytes with `step(done)`, a read or a write of what is left,
// until all of them moved or the system moves none; returns how many moved.
template <typename Step>
std::uint32_t Transfer(std::uint32_t count, Step step) {
  std::uint32_t done = 0;
  while (done < count) {
    const ssize_t moved = step(done);
    if (moved < 0 && errno == EINTR) {
      continue;
    }
    if (moved <= 0) {
      break;
    }
    done += static_cast<std::uint32_t>(moved);
  }
  return done;
}

}  // namespace

bool IsOpen(File file) {
  return file.handle >= 0;
}

File OpenForReading(const char* path) {
  const int descriptor = open(path, O_RDONLY | O_CLOEXEC);
  if (descriptor >= 0 && !IsRegularFile(descriptor)) {  // a folder is not a file to read
    close(descriptor);
    return File{kNoDescriptor};
  }
  return LockedOrClosed(descriptor);
}

File CreateForWriting(const char* path) {
  // The file is emptied only once the lock is held, so that a file another
  // process holds keeps its contents.  Devices have nothing to empty.
  const File file = LockedOrClosed(open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
  if (IsOpen(file) && IsRegularFile(static_cast<int>(file.handle)) &&
      ftruncate(static_cast<int>(file.handle), 0) != 0) {
    CloseFile(file);
    return File{kNoDescriptor};
  }
  return file;
}

void SeekFromStart(File file, std::uint32_t offset) {
  lseek(static_cast<int>(file.handle), static_cast<off_t>(offset), SEEK_SET);
}

std::uint32_t ReadBytes(File file, void* buffer, std::uint32_t count) {
  return Transfer(count, [&](std::uint32_t done) {
    return read(static_cast<int>(file.handle), static_cast<char*>(buffer) + done, count - done);
  });
}

std::uint32_t WriteBytes(File file, const void* bytes, std::uint32_t count) {
  return Transfer(count, [&](std::uint32_t done) {
    return write(static_cast<int>(file.handle), static_cast<const char*>(bytes) + done,
                 count - done);
  });
}

void CloseFile(File file) {
  if (IsOpen(file)) {
    close(static_cast<int>(file.handle));
  }
}

bool RemoveFile(const char* path) {
  return unlink(path) == 0;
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

bool IsLeadByte(unsigned char) {
  return false;
}

std::size_t Cp932ToUtf8(const char* text, std::size_t length, char* out, std::size_t capacity) {
  if (capacity == 0) {
    return 0;
  }
  std::size_t written = 0;
  iconv_t converter = iconv_open("UTF-8", "CP932");
  // iconv_open reports failure as the handle (iconv_t)-1.
  if (converter != reinterpret_cast<iconv_t>(-1)) {  // NOLINT(performance-no-int-to-ptr)
    char* in = const_cast<char*>(text);
    std::size_t inLeft = length;
    char* next = out;
    std::size_t outLeft = capacity - 1;
    while (inLeft > 0 &&
           iconv(converter, &in, &inLeft, &next, &outLeft) == static_cast<size_t>(-1)) {
      if (errno != EILSEQ && errno != EINVAL) {
        break;  // no room left
      }
      ++in;  // a byte that is no character of the code page: show "?"
      --inLeft;
      if (outLeft == 0) {
        break;
      }
      *next++ = '?';
      --outLeft;
    }
    written = static_cast<std::size_t>(next - out);
    iconv_close(converter);
  }
  out[written] = '\0';
  return written;
}

// The registry is that of the Wine prefix in which the game is installed.
bool OpenMachineKey(const char* subkey, RegistryKey& key) {
  char prefix[kPathCapacity];
  return FindWinePrefix(prefix, sizeof prefix) && OpenWineMachineKey(prefix, subkey, key);
}

bool QueryPathValue(RegistryKey key, const char* name, char* buffer, std::size_t capacity) {
  char prefix[kPathCapacity];
  if (!FindWinePrefix(prefix, sizeof prefix)) {
    buffer[0] = '\0';
    return false;
  }
  return QueryWinePathValue(prefix, key, name, buffer, capacity);
}

void CloseKey(RegistryKey key) {
  CloseWineKey(key);
}

UserInterface& SystemUserInterface() {
  static TerminalUserInterface terminal(stdin, stderr);
  return terminal;
}

void EndProcess(int status) {
  std::fflush(nullptr);
  std::exit(status);
}

}  // namespace zorep::platform
