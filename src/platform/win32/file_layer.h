// What the Win32 files of the platform layer share: how a system error
// becomes a cause, the handle inside a File, and the opening of a file on a
// disk.
// Only for src/platform/win32/.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/failure.h"
#include "platform/platform.h"
#include "platform/win32/system_calls.h"

namespace zorep::platform::win32 {

inline HANDLE HandleOf(File file) {
  return reinterpret_cast<HANDLE>(file.handle);
}

// The File of `handle`, with `error` telling why it is not open where it
// is not.
inline File FileOf(HANDLE handle, FileError error = FileError::kNone) {
  return File{reinterpret_cast<std::intptr_t>(handle), error};
}

inline FileError ErrorOf(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_NAME:
    case ERROR_NO_UNICODE_TRANSLATION:  // a name that no file can have
      return FileError::kMissing;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return FileError::kNoAccess;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:  // another program holds the old file
    case ERROR_ALREADY_EXISTS:             // another program made the file meanwhile
    case ERROR_FILE_EXISTS:
      return FileError::kInUse;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return FileError::kNoSpace;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INSUFFICIENT_BUFFER:  // a name too long for the buffers
      return FileError::kNameTooLong;
    default:
      return FileError::kOther;
  }
}

inline bool FailedWithLastError(FileError& cause) {
  return Failed(cause, ErrorOf(GetLastError()));
}

// A function of kernel32 that older systems lack, or nullptr.

// Only files on a disk are files here: a pipe, a console or a device would
// make a read wait or mean nothing.  `path` is already in the system's form.
// INVALID_HANDLE_VALUE, with `cause` telling why, when it cannot be opened.
HANDLE OpenDiskFileWide(const wchar_t* path, DWORD access, DWORD share, DWORD disposition,
                        DWORD flags, FileError& cause);

}  // namespace zorep::platform::win32
