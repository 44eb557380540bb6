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

using posix::DescriptorOf;
using posix::FailedWithErrno;
using posix::kNoDescriptor;
using posix::OpenRegularFile;
using posix::OpenUnheldFile;
using posix::Transfer;

// A handle counts as open only when it is non-negative, so a File left with a negative handle by a
// failed open is treated as closed.
bool IsOpen(File file) {
  return file.handle >= 0;
}

File OpenForReading(const char* path) {
  // The File starts with no descriptor and no error; the open call records any failure in
  // file.error, so the caller reads the cause from the returned File.
  File file{kNoDescriptor, FileError::kNone};
  file.handle = OpenUnheldFile(path, O_RDONLY, file.error);
  return file;
}

File OpenSharedForReading(const char* path) {
  File file{kNoDescriptor, FileError::kNone};
  const int descriptor = OpenRegularFile(path, O_RDONLY, file.error);
  if (descriptor >= 0) {
    // Clears O_NONBLOCK from the status flags, so that later reads wait as on an ordinary
    // descriptor; unlike OpenForReading, this path opens through OpenRegularFile rather than
    // OpenUnheldFile.
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  }
  file.handle = descriptor;
  return file;
}

File CreateForWriting(const char* path) {
  File file{kNoDescriptor, FileError::kNone};
  // The file is emptied only once it is known to be free.
  const int descriptor = OpenUnheldFile(path, O_WRONLY | O_CREAT, file.error);
  // If emptying fails, the errno cause goes into file.error and the descriptor is closed; the
  // returned File keeps kNoDescriptor because handle was never assigned.
  if (descriptor >= 0 && ftruncate(descriptor, 0) != 0) {
    FailedWithErrno(file.error);
    close(descriptor);
    return file;
  }
  file.handle = descriptor;
  return file;
}

void SeekFromStart(File file, std::uint32_t offset) {
  lseek(DescriptorOf(file), static_cast<off_t>(offset), SEEK_SET);
}

std::uint32_t ReadBytes(File file, void* buffer, std::uint32_t count) {
  // A by-value File has nowhere to keep a cause, so the error goes into a local and is dropped;
  // the caller sees failure only as a short count.
  FileError ignored = FileError::kNone;
  return Transfer(
      count, false,
      [&](std::uint32_t done) {
        // Each step asks only for what is still missing, at buffer + done: for count 100 with 60
        // done, it reads 40 into offset 60.
        return read(DescriptorOf(file), static_cast<char*>(buffer) + done, count - done);
      },
      ignored);
}

// File is taken by reference so that a failed write can be recorded in file.error.
std::uint32_t WriteBytes(File& file, const void* bytes, std::uint32_t count) {
  return Transfer(
      count, true,
      [&](std::uint32_t done) {
        return FileSystemCalls().write(DescriptorOf(file), static_cast<const char*>(bytes) + done,
                                       count - done);
      },
      file.error);
}

File OpenStandardStream(StandardStream which) {
  switch (which) {
    case StandardStream::kInput:
      return File{STDIN_FILENO, FileError::kNone};
    case StandardStream::kOutput:
      return File{STDOUT_FILENO, FileError::kNone};
    case StandardStream::kError:
      break;
  }
  return File{STDERR_FILENO, FileError::kNone};
}

bool WriteText(File& file, const char* text, std::size_t length) {
  for (std::size_t done = 0; done < length;) {
    const std::size_t left = length - done;
    // Chunks are capped at 2^30 so each fits in uint32_t; a length of 3·2^30+5 goes out as three
    // writes of 2^30 and one of 5.
    const auto count = static_cast<std::uint32_t>(left < (1U << 30) ? left : (1U << 30));
    // A short count ends the loop at once; the cause is already in file.error.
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
  // A File with a negative handle is left alone, so closing after a failed open does nothing.
  if (IsOpen(file)) {
    close(DescriptorOf(file));
  }
}

FileError RemoveFile(const char* path) {
  FileError cause = FileError::kNone;
  // cause stays kNone on success; on failure FailedWithErrno fills it from errno.
  if (unlink(path) != 0) {
    FailedWithErrno(cause);
  }
  return cause;
}

}  // namespace zorep::platform
