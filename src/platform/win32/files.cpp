// The Win32 platform layer's files: opening, reading, writing, removing,
// the standard streams and the console.
#include <windows.h>

#include <cstdint>
#include <iterator>

#include "platform/platform.h"
#include "platform/win32/file_layer.h"
#include "platform/win32/system_calls.h"
#include "platform/win32/wide_text.h"

namespace zorep::platform {

namespace {

// Every create, write, flush, rename, replace and delete of the platform layer goes through this
// table rather than the Win32 calls themselves, so that swapping an entry swaps that call
// everywhere.
SystemCalls systemCalls = {
    ::CreateFileW, ::WriteFile,    ::FlushFileBuffers, ::SetFileInformationByHandle,
    ::MoveFileExW, ::ReplaceFileW, ::DeleteFileW};

}  // namespace

// The one table of the process: an entry changed through this reference holds for every later
// call, including those of OpenDiskFileWide, WriteBytes and RemoveFile.
SystemCalls& FileSystemCalls() {
  return systemCalls;
}

using win32::FailedWithLastError;
using win32::FileOf;
using win32::HandleOf;
using win32::OpenDiskFileWide;

HANDLE win32::OpenDiskFileWide(const wchar_t* path, DWORD access, DWORD share, DWORD disposition,
                               DWORD flags, FileError& cause) {
  const HANDLE handle = FileSystemCalls().createFile(path, access, share, nullptr, disposition,
                                                     FILE_ATTRIBUTE_NORMAL | flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    FailedWithLastError(cause);
    return handle;
  }
  // The open succeeded, so the handle is closed here before failing; without this, a pipe or
  // device name would leak a handle.
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    Failed(cause, FileError::kNotRegularFile);
    return INVALID_HANDLE_VALUE;
  }
  return handle;
}

namespace {

// As OpenDiskFileWide, for a UTF-8 `path`: the File, with the cause of a
// failure.
File OpenDiskFile(const char* path, DWORD access, DWORD share, DWORD disposition) {
  FileError cause = FileError::kNone;
  wchar_t wide[kWidePathCapacity];
  // A name that does not convert or is too long leaves its reason in the thread's last error,
  // which becomes the File's cause.
  if (!ToSystemPath(path, wide, kWidePathCapacity)) {
    FailedWithLastError(cause);
    return FileOf(INVALID_HANDLE_VALUE, cause);
  }
  const HANDLE handle = OpenDiskFileWide(wide, access, share, disposition, 0, cause);
  return FileOf(handle, cause);
}

}  // namespace

bool IsOpen(File file) {
  return HandleOf(file) != INVALID_HANDLE_VALUE;
}

File OpenForReading(const char* path) {
  // Other readers are welcome (two exports of one save never fail each
  // other); a writer is not, nor is a file another program writes.
  return OpenDiskFile(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
}

File OpenSharedForReading(const char* path) {
  return OpenDiskFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
}

File CreateForWriting(const char* path) {
  return OpenDiskFile(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
}

void SeekFromStart(File file, std::uint32_t offset) {
  SetFilePointer(HandleOf(file), static_cast<LONG>(offset), nullptr, FILE_BEGIN);
}

std::uint32_t ReadBytes(File file, void* buffer, std::uint32_t count) {
  DWORD done = 0;
  // A failed read returns 0, as the end of the file does; the File is taken by value, so no cause
  // is kept for the caller.
  if (!ReadFile(HandleOf(file), buffer, count, &done, nullptr)) {
    return 0;
  }
  return done;
}

std::uint32_t WriteBytes(File& file, const void* bytes, std::uint32_t count) {
  DWORD done = 0;
  if (!FileSystemCalls().writeFile(HandleOf(file), bytes, count, &done, nullptr)) {
    FailedWithLastError(file.error);
    return 0;
  }
  // The bytes that did go are still counted, so the caller sees both the short count and kNoSpace.
  if (done < count) {
    Failed(file.error, FileError::kNoSpace);  // a short write without a cause: the disk is full
  }
  return done;
}

File OpenStandardStream(StandardStream which) {
  if (which == StandardStream::kInput) {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    return FileOf(input == nullptr ? INVALID_HANDLE_VALUE : input);
  }
  const DWORD id = which == StandardStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
  HANDLE handle = GetStdHandle(id);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    // A program of the graphical subsystem starts without a console: it
    // borrows that of the program that started it, if any.
    static int attached = -1;  // not tried yet
    // The attempt to borrow the parent's console is made once per process; a later stream reuses
    // its outcome, successful or not.
    if (attached < 0) {
      attached = AttachConsole(ATTACH_PARENT_PROCESS) != 0 ? 1 : 0;
    }
    handle = attached == 1 ? GetStdHandle(id) : nullptr;
    if (attached == 1 && (handle == nullptr || handle == INVALID_HANDLE_VALUE)) {
      // Attached, yet this stream has no handle: the console's screen is opened by name, directly
      // rather than through the table, and made the standard handle so later lookups find it.
      handle = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
      if (handle != INVALID_HANDLE_VALUE) {
        SetStdHandle(id, handle);
      }
    }
  }
  return FileOf(handle == nullptr ? INVALID_HANDLE_VALUE : handle);
}

bool WriteText(File& file, const char* text, std::size_t length) {
  const HANDLE handle = HandleOf(file);
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode) == 0) {  // a file or a pipe: the bytes themselves
    const auto count = static_cast<std::uint32_t>(length);
    // A length over 4 GiB would be cut by the cast; the comparison refuses it instead of writing
    // part of the text.
    return count == length && WriteBytes(file, text, count) == count;
  }
  if (length == 0) {
    return true;
  }
  static wchar_t wide[8192];
  // Text needing more than 8192 UTF-16 units makes the conversion fail (0), which is reported as
  // kOther.
  const int units = MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(length), wide,
                                        static_cast<int>(std::size(wide)));
  if (units <= 0) {
    return Failed(file.error, FileError::kOther);
  }
  // A leading byte-order mark is skipped, not shown: "\xEF\xBB\xBFhi" converts to 3 units, mark 1,
  // so 2 are written.
  const int mark = wide[0] == L'\xFEFF' ? 1 : 0;
  const auto count = static_cast<DWORD>(units - mark);
  DWORD written = 0;
  // Text that is only a mark leaves count 0 and succeeds without a console call.
  if (count > 0 &&
      (WriteConsoleW(handle, wide + mark, count, &written, nullptr) == 0 || written != count)) {
    return FailedWithLastError(file.error);
  }
  return true;
}

bool IsConsole(File file) {
  DWORD mode = 0;
  return IsOpen(file) && GetConsoleMode(HandleOf(file), &mode) != 0;
}

void CloseFile(File file) {
  if (IsOpen(file)) {
    CloseHandle(HandleOf(file));
  }
}

FileError RemoveFile(const char* path) {
  FileError cause = FileError::kNone;
  wchar_t wide[kWidePathCapacity];
  // Either step's failure leaves its reason in the last error; success returns kNone.
  if (!ToSystemPath(path, wide, kWidePathCapacity) || FileSystemCalls().deleteFile(wide) == 0) {
    FailedWithLastError(cause);
  }
  return cause;
}
}  // namespace zorep::platform
