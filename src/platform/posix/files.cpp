// The POSIX platform layer's files: opening, reading, writing, the standard
// streams.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

#include "platform/platform.h"
#include "platform/posix/file_layer.h"
#include "platform/posix/system_calls.h"

namespace zorep::platform {

FileError posix::lastError = FileError::kNone;

using posix::DescriptorOf;
using posix::Failed;
using posix::FailedWithErrno;
using posix::kNoDescriptor;
using posix::lastError;
using posix::OpenRegularFile;
using posix::OpenUnheldFile;
using posix::Transfer;

FileError LastFileError() {
  return lastError;
}

bool IsOpen(File file) {
  return file.handle >= 0;
}

File OpenForReading(const char* path) {
  lastError = FileError::kNone;
  return File{OpenUnheldFile(path, O_RDONLY)};
}

File OpenSharedForReading(const char* path) {
  lastError = FileError::kNone;
  const int descriptor = OpenRegularFile(path, O_RDONLY);
  if (descriptor >= 0) {
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  }
  return File{descriptor};
}

File CreateForWriting(const char* path) {
  lastError = FileError::kNone;
  // The file is emptied only once it is known to be free.
  const int descriptor = OpenUnheldFile(path, O_WRONLY | O_CREAT);
  if (descriptor >= 0 && ftruncate(descriptor, 0) != 0) {
    FailedWithErrno();
    close(descriptor);
    return File{kNoDescriptor};
  }
  return File{descriptor};
}

void SeekFromStart(File file, std::uint32_t offset) {
  lseek(DescriptorOf(file), static_cast<off_t>(offset), SEEK_SET);
}

std::uint32_t ReadBytes(File file, void* buffer, std::uint32_t count) {
  const FileError before = lastError;
  lastError = FileError::kNone;
  const std::uint32_t done = Transfer(count, false, [&](std::uint32_t done) {
    return read(DescriptorOf(file), static_cast<char*>(buffer) + done, count - done);
  });
  if (done == count) {
    lastError = before;
  }
  return done;
}

std::uint32_t WriteBytes(File file, const void* bytes, std::uint32_t count) {
  const FileError before = lastError;
  lastError = FileError::kNone;
  const std::uint32_t done = Transfer(count, true, [&](std::uint32_t done) {
    return FileSystemCalls().write(DescriptorOf(file), static_cast<const char*>(bytes) + done,
                                   count - done);
  });
  if (done == count) {
    lastError = before;
  }
  return done;
}

File OpenStandardStream(StandardStream which) {
  switch (which) {
    case StandardStream::kInput:
      return File{STDIN_FILENO};
    case StandardStream::kOutput:
      return File{STDOUT_FILENO};
    case StandardStream::kError:
      break;
  }
  return File{STDERR_FILENO};
}

bool WriteText(File file, const char* text, std::size_t length) {
  for (std::size_t done = 0; done < length;) {
    const std::size_t left = length - done;
    const auto count = static_cast<std::uint32_t>(left < (1U << 30) ? left : (1U << 30));
    if (WriteBytes(file, text + done, count) != count) {
      return false;
    }
    done += count;
  }
  return true;
}

bool IsConsole(File) {
  return false;
}

void CloseFile(File file) {
  if (IsOpen(file)) {
    close(DescriptorOf(file));
  }
}

bool RemoveFile(const char* path) {
  lastError = FileError::kNone;
  return unlink(path) == 0 || FailedWithErrno();
}

}  // namespace zorep::platform
