// What the fuzz targets share: one temporary folder per process, files in it
// written and read back with plain POSIX calls (not through the code under
// test), a check that ends the run on the first broken promise, and a watch
// on file descriptors.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace zorep::fuzz {

// Ends the run with a message: libFuzzer saves the input that got here.
[[noreturn]] inline void Fail(const char* file, int line, const char* what) {
  std::fprintf(stderr, "\n%s:%d: check failed: %s\n", file, line, what);
  std::fflush(stderr);
  __builtin_trap();
}

#define ZOREP_FUZZ_CHECK(condition)                        \
  do {                                                     \
    if (!(condition)) {                                    \
      ::zorep::fuzz::Fail(__FILE__, __LINE__, #condition); \
    }                                                      \
  } while (false)

// A folder made once per process (under $TMPDIR, or /tmp) and removed, with
// the files and folders named through Child() and Folder(), at a normal
// exit.  A run that ends on a finding leaves it behind: scripts/fuzz.sh
// points $TMPDIR into a folder of its own, which it removes at its end.
class TempFolder {
 public:
  static TempFolder& Get() {
    static TempFolder folder;
    return folder;
  }

  const std::string& path() const { return path_; }

  // A path in the folder; at most kMaxChildren distinct names per process.
  std::string Child(const char* name) {
    std::string child = path_ + "/" + name;
    bool known = false;
    for (int i = 0; i < childCount_; ++i) {
      known = known || children_[i] == child;
    }
    if (!known) {
      ZOREP_FUZZ_CHECK(childCount_ < kMaxChildren);
      children_[childCount_++] = child;
    }
    return child;
  }

  // A sub-folder, made on the first call.
  std::string Folder(const char* name) {
    std::string folder = path_ + "/" + name;
    bool known = false;
    for (int i = 0; i < folderCount_; ++i) {
      known = known || folders_[i] == folder;
    }
    if (!known) {
      ZOREP_FUZZ_CHECK(folderCount_ < kMaxChildren);
      ZOREP_FUZZ_CHECK(mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST);
      folders_[folderCount_++] = folder;
    }
    return folder;
  }

 private:
  static constexpr int kMaxChildren = 8;

  TempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = (base != nullptr && base[0] != '\0') ? base : "/tmp";
    pattern += "/zorep-fuzz-XXXXXX";
    char buffer[4096];
    ZOREP_FUZZ_CHECK(pattern.size() < sizeof buffer);
    std::memcpy(buffer, pattern.c_str(), pattern.size() + 1);
    ZOREP_FUZZ_CHECK(mkdtemp(buffer) != nullptr);
    path_ = buffer;
  }

  // Run at a normal exit, which is how libFuzzer ends a run without findings.
  ~TempFolder() {
    for (int i = 0; i < childCount_; ++i) {
      unlink(children_[i].c_str());
    }
    for (int i = folderCount_ - 1; i >= 0; --i) {
      rmdir(folders_[i].c_str());
    }
    rmdir(path_.c_str());
  }

  std::string path_;
  std::string children_[kMaxChildren];
  int childCount_ = 0;
  std::string folders_[kMaxChildren];
  int folderCount_ = 0;
};

// Replaces the file at `path` by `size` bytes of `data`.
inline void WriteWholeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ZOREP_FUZZ_CHECK(descriptor >= 0);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t put = write(descriptor, data + done, size - done);
    if (put < 0 && errno == EINTR) {
      continue;
    }
    ZOREP_FUZZ_CHECK(put > 0);
    done += static_cast<std::size_t>(put);
  }
  ZOREP_FUZZ_CHECK(close(descriptor) == 0);
}

// Reads up to `capacity` bytes of the file at `path`; returns how many there
// were, or capacity + 1 when the file is longer.
inline std::size_t ReadWholeFile(const std::string& path, char* buffer, std::size_t capacity) {
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ZOREP_FUZZ_CHECK(descriptor >= 0);
  std::size_t done = 0;
  for (;;) {
    char extra;
    const bool full = done == capacity;
    const ssize_t got =
        full ? read(descriptor, &extra, 1) : read(descriptor, buffer + done, capacity - done);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    ZOREP_FUZZ_CHECK(got >= 0);
    if (got == 0) {
      break;
    }
    if (full) {
      done = capacity + 1;
      break;
    }
    done += static_cast<std::size_t>(got);
  }
  ZOREP_FUZZ_CHECK(close(descriptor) == 0);
  return done;
}

// The lowest free file descriptor.
inline int LowestFreeDescriptor() {
  const int descriptor = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ZOREP_FUZZ_CHECK(descriptor >= 0);
  close(descriptor);
  return descriptor;
}

// Whether any open descriptor of the process names a file in `folder`.
inline bool AnyDescriptorIn(const std::string& folder) {
  DIR* listing = opendir("/proc/self/fd");
  ZOREP_FUZZ_CHECK(listing != nullptr);
  const std::string inside = folder + "/";
  bool found = false;
  while (const dirent* entry = readdir(listing)) {
    const std::string link = std::string("/proc/self/fd/") + entry->d_name;
    char target[4096];
    const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    if (length > 0 && std::string(target, static_cast<std::size_t>(length)).rfind(inside, 0) == 0) {
      std::fprintf(stderr, "descriptor %s is still open on %.*s\n", entry->d_name,
                   static_cast<int>(length), target);
      found = true;
    }
  }
  closedir(listing);
  return found;
}

// Checks after each input that the code under test closed every file it
// opened: none of the process's descriptors may name a file in the
// temporary folder.  The full look at /proc/self/fd is taken only when the
// lowest free descriptor has risen, as it does after a leak; libFuzzer's own
// descriptors (the symbolizer's pipes, say) just raise the bar.
class DescriptorWatch {
 public:
  DescriptorWatch() : bar_(LowestFreeDescriptor()) {}

  void Check() {
    const int lowest = LowestFreeDescriptor();
    if (lowest > bar_) {
      ZOREP_FUZZ_CHECK(!AnyDescriptorIn(TempFolder::Get().path()));
      bar_ = lowest;
    }
  }

 private:
  int bar_;
};

}  // namespace zorep::fuzz
