// The platform layer on Windows: the Win32 API itself, through its Unicode
// (W) calls.  Names are UTF-8 inside zorep and UTF-16 only at this boundary.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <iterator>

#include "base/text.h"
#include "platform/copy_header.h"
#include "platform/platform.h"
#include "platform/temporary_name.h"
#include "platform/win32/system_calls.h"
#include "platform/win32/system_library.h"
#include "platform/win32/wide_text.h"

namespace zorep::platform {
namespace {

HANDLE HandleOf(File file) {
  return reinterpret_cast<HANDLE>(file.handle);
}

File FileOf(HANDLE handle) {
  return File{reinterpret_cast<std::intptr_t>(handle)};
}

FileError lastError = FileError::kNone;

SystemCalls systemCalls = {
    ::CreateFileW, ::WriteFile,    ::FlushFileBuffers, ::SetFileInformationByHandle,
    ::MoveFileExW, ::ReplaceFileW, ::DeleteFileW};

FileError ErrorOf(DWORD code) {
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

bool Failed(FileError error) {
  lastError = error;
  return false;
}

bool FailedWithLastError() {
  return Failed(ErrorOf(GetLastError()));
}

// A function of kernel32 that older systems lack, or nullptr.
template <typename Function>
Function KernelFunction(const char* name) {
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  if (kernel == nullptr) {
    return nullptr;
  }
  // Through the generic function type, which converts to any other.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(kernel, name)));
}

// Only files on a disk are files here: a pipe, a console or a device would
// make a read wait or mean nothing.  `path` is already in the system's form.
HANDLE OpenDiskFileWide(const wchar_t* path, DWORD access, DWORD share, DWORD disposition,
                        DWORD flags) {
  const HANDLE handle = systemCalls.createFile(path, access, share, nullptr, disposition,
                                               FILE_ATTRIBUTE_NORMAL | flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    FailedWithLastError();
    return handle;
  }
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    Failed(FileError::kNotRegularFile);
    return INVALID_HANDLE_VALUE;
  }
  return handle;
}

HANDLE OpenDiskFile(const char* path, DWORD access, DWORD disposition) {
  wchar_t wide[kWidePathCapacity];
  if (!ToSystemPath(path, wide, kWidePathCapacity)) {
    FailedWithLastError();
    return INVALID_HANDLE_VALUE;
  }
  return OpenDiskFileWide(wide, access, 0, disposition, 0);
}

// The full name of the file that `handle` is open on, into `destination`:
// the file that a link leads to, where the handle was opened through one.
// False, with `destination` unchanged, when the system cannot tell.
bool FinalName(HANDLE handle, char* destination) {
  static wchar_t target[kWidePathCapacity];
  const DWORD length = GetFinalPathNameByHandleW(handle, target, kWidePathCapacity,
                                                 FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  static char name[kPathCapacity];
  if (length == 0 || length >= kPathCapacity || !WideToUtf8(target, name, kPathCapacity)) {
    return false;
  }
  std::memcpy(destination, name, std::strlen(name) + 1);
  return true;
}

// Whether PrepareProcess limited the search for libraries to the system's
// folder (systems without SetDefaultDllDirectories cannot).
bool librariesLimited = false;

}  // namespace

bool Utf8ToWide(const char* text, wchar_t* wide, std::size_t capacity) {
  if (capacity == 0) {
    return false;
  }
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, wide,
                          static_cast<int>(capacity)) == 0) {
    wide[0] = L'\0';
    return false;
  }
  return true;
}

bool WideToUtf8(const wchar_t* wide, char* text, std::size_t capacity) {
  if (capacity == 0) {
    return false;
  }
  if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, -1, text, static_cast<int>(capacity),
                          nullptr, nullptr) == 0) {
    text[0] = '\0';
    return false;
  }
  return true;
}

bool ToSystemPath(const char* path, wchar_t* wide, std::size_t capacity) {
  if (!Utf8ToWide(path, wide, capacity)) {
    return false;
  }
  const std::size_t length = std::wcslen(wide);
  // Short paths, and paths already in a form of the system's own, go as they are.
  if (length < kShortPathLimit || std::wcsncmp(wide, L"\\\\?\\", 4) == 0 ||
      std::wcsncmp(wide, L"\\\\.\\", 4) == 0) {
    return true;
  }
  // The long form takes the full path as it is, without "." or ".." or a
  // doubled separator: the system makes it so first.
  static wchar_t full[kWidePathCapacity];
  const DWORD fullLength = GetFullPathNameW(wide, kWidePathCapacity, full, nullptr);
  if (fullLength == 0 || fullLength >= kWidePathCapacity) {
    if (fullLength != 0) {
      SetLastError(ERROR_FILENAME_EXCED_RANGE);
    }
    return false;
  }
  const bool share = full[0] == L'\\' && full[1] == L'\\';
  const wchar_t* const prefix = share ? L"\\\\?\\UNC" : L"\\\\?\\";
  const wchar_t* const rest = share ? full + 1 : full;  // \server\share\... after "UNC"
  const std::size_t prefixLength = std::wcslen(prefix);
  const std::size_t restLength = std::wcslen(rest);
  if (prefixLength + restLength + 1 > capacity) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  std::wmemcpy(wide, prefix, prefixLength);
  std::wmemcpy(wide + prefixLength, rest, restLength + 1);
  return true;
}

bool IsOpen(File file) {
  return HandleOf(file) != INVALID_HANDLE_VALUE;
}

FileError LastFileError() {
  return lastError;
}

File OpenForReading(const char* path) {
  lastError = FileError::kNone;
  wchar_t wide[kWidePathCapacity];
  if (!ToSystemPath(path, wide, kWidePathCapacity)) {
    FailedWithLastError();
    return FileOf(INVALID_HANDLE_VALUE);
  }
  // Other readers are welcome (two exports of one save never fail each
  // other); a writer is not, nor is a file another program writes.
  return FileOf(OpenDiskFileWide(wide, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0));
}

File OpenSharedForReading(const char* path) {
  lastError = FileError::kNone;
  wchar_t wide[kWidePathCapacity];
  if (!ToSystemPath(path, wide, kWidePathCapacity)) {
    FailedWithLastError();
    return FileOf(INVALID_HANDLE_VALUE);
  }
  return FileOf(
      OpenDiskFileWide(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, 0));
}

File CreateForWriting(const char* path) {
  lastError = FileError::kNone;
  return FileOf(OpenDiskFile(path, GENERIC_WRITE, CREATE_ALWAYS));
}

void SeekFromStart(File file, std::uint32_t offset) {
  SetFilePointer(HandleOf(file), static_cast<LONG>(offset), nullptr, FILE_BEGIN);
}

std::uint32_t ReadBytes(File file, void* buffer, std::uint32_t count) {
  const FileError before = lastError;
  lastError = FileError::kNone;
  DWORD done = 0;
  if (!ReadFile(HandleOf(file), buffer, count, &done, nullptr)) {
    FailedWithLastError();
    return 0;
  }
  if (done == count) {
    lastError = before;
  }
  return done;
}

std::uint32_t WriteBytes(File file, const void* bytes, std::uint32_t count) {
  const FileError before = lastError;
  lastError = FileError::kNone;
  DWORD done = 0;
  if (!systemCalls.writeFile(HandleOf(file), bytes, count, &done, nullptr)) {
    FailedWithLastError();
    return 0;
  }
  if (done < count) {
    Failed(FileError::kNoSpace);  // a short write without a cause: the disk is full
  } else {
    lastError = before;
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
    if (attached < 0) {
      attached = AttachConsole(ATTACH_PARENT_PROCESS) != 0 ? 1 : 0;
    }
    handle = attached == 1 ? GetStdHandle(id) : nullptr;
    if (attached == 1 && (handle == nullptr || handle == INVALID_HANDLE_VALUE)) {
      handle = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
      if (handle != INVALID_HANDLE_VALUE) {
        SetStdHandle(id, handle);
      }
    }
  }
  return FileOf(handle == nullptr ? INVALID_HANDLE_VALUE : handle);
}

bool WriteText(File file, const char* text, std::size_t length) {
  const HANDLE handle = HandleOf(file);
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode) == 0) {  // a file or a pipe: the bytes themselves
    const auto count = static_cast<std::uint32_t>(length);
    return count == length && WriteBytes(file, text, count) == count;
  }
  if (length == 0) {
    return true;
  }
  static wchar_t wide[8192];
  const int units = MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(length), wide,
                                        static_cast<int>(std::size(wide)));
  if (units <= 0) {
    return Failed(FileError::kOther);
  }
  const int mark = wide[0] == L'\xFEFF' ? 1 : 0;
  const auto count = static_cast<DWORD>(units - mark);
  DWORD written = 0;
  if (count > 0 &&
      (WriteConsoleW(handle, wide + mark, count, &written, nullptr) == 0 || written != count)) {
    return FailedWithLastError();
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

bool RemoveFile(const char* path) {
  lastError = FileError::kNone;
  wchar_t wide[kWidePathCapacity];
  if (!ToSystemPath(path, wide, kWidePathCapacity)) {
    return FailedWithLastError();
  }
  return systemCalls.deleteFile(wide) != 0 || FailedWithLastError();
}

namespace {

// Random numbers from the system's own source (RtlGenRandom, which
// advapi32.dll of the system's folder exports as SystemFunction036), else
// from the clock and the process, which the exclusive creation makes as safe.
std::uint32_t RandomNumber() {
  using GenerateCall = BOOLEAN(WINAPI*)(PVOID, ULONG);
  const auto generate = SystemFunction<GenerateCall>(L"advapi32.dll", "SystemFunction036");
  std::uint32_t value = 0;
  if (generate != nullptr && generate(&value, sizeof value)) {
    return value;
  }
  static std::uint32_t count = 0;
  LARGE_INTEGER now = {};
  QueryPerformanceCounter(&now);
  return (static_cast<std::uint32_t>(now.QuadPart) * 2654435761U) ^ GetCurrentProcessId() ^
         (++count * 40503U);
}

// The destination as the temporary names identify it: its full name, without
// a long-path prefix and with ASCII letters in upper case, since Windows
// takes names without regard to case.
bool IdentifyDestination(const char* destination, std::uint64_t& identity) {
  wchar_t wide[kWidePathCapacity];
  static wchar_t full[kWidePathCapacity];
  if (!Utf8ToWide(destination, wide, kWidePathCapacity)) {
    return FailedWithLastError();
  }
  const DWORD length = GetFullPathNameW(wide, kWidePathCapacity, full, nullptr);
  if (length == 0 || length >= kWidePathCapacity) {
    return Failed(FileError::kNameTooLong);
  }
  const wchar_t* name = full;
  if (std::wcsncmp(name, L"\\\\?\\UNC\\", 8) == 0) {
    name += 6;  // "\\server\..." from "\\?\UNC\server\..."
  } else if (std::wcsncmp(name, L"\\\\?\\", 4) == 0) {
    name += 4;
  }
  identity = kIdentityStart;
  for (; *name != L'\0'; ++name) {
    const wchar_t unit = *name >= L'a' && *name <= L'z' ? *name - (L'a' - L'A') : *name;
    identity = AddToIdentity(identity, &unit, sizeof unit);
  }
  return true;
}

// True when the file open as `handle` is not the one named `name`: the
// name is a link that the system followed (Wine follows its host's links,
// which Windows' calls do not show as links, even where a link of Windows
// would be opened itself).
bool LeadsElsewhere(HANDLE handle, const char* name) {
  static char final[kReplacementNameCapacity];
  std::uint64_t opened = 0;
  std::uint64_t named = 0;
  return CopyText(final, sizeof final, name) && FinalName(handle, final) &&
         IdentifyDestination(final, opened) && IdentifyDestination(name, named) && opened != named;
}

// `name` in the folder of `destination`, into `path`.
bool Beside(const char* destination, const char* name, char* path, std::size_t capacity) {
  const auto prefix = static_cast<std::size_t>(FolderPartLength(destination) + 1);
  return TextBuilder(path, capacity).Append(destination, prefix).Append(name).Fits() ||
         Failed(FileError::kNameTooLong);
}

// Creates a file of `kind` for the destination `identity` in the folder of
// the file named `beside`, open without sharing; its name into `path`.
HANDLE CreateTemporary(const char* beside, std::uint64_t identity, TemporaryKind kind, char* path) {
  constexpr int kAttempts = 64;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    char name[kTemporaryNameLength + 1];
    FormatTemporaryName(name, identity, RandomNumber(), kind);
    wchar_t wide[kWidePathCapacity];
    if (!Beside(beside, name, path, kReplacementNameCapacity)) {
      break;
    }
    if (!ToSystemPath(path, wide, kWidePathCapacity)) {
      FailedWithLastError();
      break;
    }
    SetLastError(ERROR_SUCCESS);
    const HANDLE handle =
        OpenDiskFileWide(wide, GENERIC_READ | GENERIC_WRITE | DELETE, 0, CREATE_NEW, 0);
    if (handle != INVALID_HANDLE_VALUE) {
      return handle;
    }
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) {
      break;
    }
    lastError = FileError::kNone;
  }
  if (lastError == FileError::kNone) {
    Failed(FileError::kInUse);  // every name tried is another run's
  }
  path[0] = '\0';
  return INVALID_HANDLE_VALUE;
}

char copyBuffer[65536];

// Writes all of `count` bytes to `file`.
bool WriteAll(HANDLE file, const void* bytes, DWORD count) {
  DWORD put = 0;
  if (!systemCalls.writeFile(file, bytes, count, &put, nullptr)) {
    return FailedWithLastError();
  }
  return put == count || Failed(FileError::kNoSpace);
}

// The header of a copy of the file `handle`, but for its length and checksum.
bool IdentifyCopied(HANDLE handle, CopyHeader& header) {
  BY_HANDLE_FILE_INFORMATION information = {};
  if (!GetFileInformationByHandle(handle, &information)) {
    return FailedWithLastError();
  }
  header = CopyHeader{};
  std::memcpy(header.mark, kCopyMark, sizeof header.mark);
  header.device = information.dwVolumeSerialNumber;
  header.inode =
      (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
  // No creation time: Wine gives a file of its host the time of its last
  // change there, which the write in place moves.  NTFS's file index holds
  // a sequence number that tells an index used again apart.
  return true;
}

// Writes a whole copy of `old` into the new file `copy`: a header of zeros,
// the old bytes, a flush, and only then the header itself, flushed too.
bool WriteCopy(HANDLE old, HANDLE copy) {
  CopyHeader header;
  const CopyHeader unfinished = {};
  if (!IdentifyCopied(old, header) ||
      SetFilePointer(old, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
      !WriteAll(copy, &unfinished, sizeof unfinished)) {
    return lastError != FileError::kNone || FailedWithLastError();
  }
  std::uint64_t checksum = kIdentityStart;
  std::uint64_t length = 0;
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(old, copyBuffer, sizeof copyBuffer, &got, nullptr)) {
      return FailedWithLastError();
    }
    if (got == 0) {
      break;
    }
    checksum = AddToChecksum(checksum, copyBuffer, got);
    length += got;
    if (!WriteAll(copy, copyBuffer, got)) {
      return false;
    }
  }
  header.length = length;
  header.checksum = checksum;
  if (!systemCalls.flushFileBuffers(copy) ||
      SetFilePointer(copy, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
    return FailedWithLastError();
  }
  return WriteAll(copy, &header, sizeof header) &&
         (systemCalls.flushFileBuffers(copy) != 0 || FailedWithLastError());
}

// True when `copy` is a whole copy of the very file `old`.
bool CopyProvesItself(HANDLE copy, HANDLE old) {
  CopyHeader header;
  CopyHeader now;
  DWORD got = 0;
  LARGE_INTEGER size = {};
  if (SetFilePointer(copy, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
      !ReadFile(copy, &header, sizeof header, &got, nullptr) || got != sizeof header ||
      !IdentifyCopied(old, now) || !NamesSameFile(header, now) || !GetFileSizeEx(copy, &size) ||
      static_cast<std::uint64_t>(size.QuadPart) != kCopyStart + header.length) {
    return false;
  }
  std::uint64_t checksum = kIdentityStart;
  for (;;) {
    if (!ReadFile(copy, copyBuffer, sizeof copyBuffer, &got, nullptr)) {
      return false;
    }
    if (got == 0) {
      break;
    }
    checksum = AddToChecksum(checksum, copyBuffer, got);
  }
  return checksum == header.checksum;
}

// Writes the old bytes of `copy` back over those of `old` and cuts `old`
// to their length, durably.
bool CopyBack(HANDLE copy, HANDLE old) {
  if (SetFilePointer(copy, kCopyStart, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
      SetFilePointer(old, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
    return FailedWithLastError();
  }
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(copy, copyBuffer, sizeof copyBuffer, &got, nullptr)) {
      return FailedWithLastError();
    }
    if (got == 0) {
      break;
    }
    if (!WriteAll(old, copyBuffer, got)) {
      return false;
    }
  }
  return (SetEndOfFile(old) != 0 && systemCalls.flushFileBuffers(old) != 0) ||
         FailedWithLastError();
}

// Where a killed run stopped between the two renames of ReplaceFileW, the
// destination is missing and its old file is beside it under a copy's name:
// that file is put back in its place before anything else.  An aside is
// the old file itself, never a copy with a header.
void PutAsideBack(const char* destination) {
  wchar_t wide[kWidePathCapacity];
  std::uint64_t identity = 0;
  if (!ToSystemPath(destination, wide, kWidePathCapacity) ||
      GetFileAttributesW(wide) != INVALID_FILE_ATTRIBUTES ||
      GetLastError() != ERROR_FILE_NOT_FOUND || !IdentifyDestination(destination, identity)) {
    lastError = FileError::kNone;
    return;
  }
  struct Search {
    const char* destination;
    const wchar_t* wide;
    std::uint64_t identity;
  } search = {destination, wide, identity};
  char folder[kReplacementNameCapacity];
  const auto prefix = static_cast<std::size_t>(FolderPartLength(destination));
  if (!TextBuilder(folder).Append(destination, prefix).Fits()) {
    return;
  }
  ListFolder(
      folder,
      [](void* context, const char* name) {
        const auto& search = *static_cast<const Search*>(context);
        if (!IsTemporaryNameOf(name, search.identity, TemporaryKind::kCopy)) {
          return true;
        }
        char path[kReplacementNameCapacity];
        wchar_t aside[kWidePathCapacity];
        const auto prefix = static_cast<std::size_t>(FolderPartLength(search.destination) + 1);
        if (!TextBuilder(path).Append(search.destination, prefix).Append(name).Fits() ||
            !ToSystemPath(path, aside, kWidePathCapacity)) {
          return true;
        }
        // Without sharing: a file that a living run holds does not open.
        const HANDLE file =
            systemCalls.createFile(aside, GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
          return true;
        }
        char start[sizeof kCopyMark] = {};
        DWORD got = 0;
        const bool isCopy = !ReadFile(file, start, sizeof start, &got, nullptr) ||
                            GetFileType(file) != FILE_TYPE_DISK || StartsAsCopy(start, got);
        CloseHandle(file);
        // Never over a file that is there again: one step, or none.
        return isCopy || systemCalls.moveFile(aside, search.wide, MOVEFILE_WRITE_THROUGH) == 0;
      },
      &search);
  lastError = FileError::kNone;
}

// Removes the file open as `handle` (with delete access) once it is closed.
bool RemoveWhenClosed(HANDLE handle) {
  FILE_DISPOSITION_INFO disposition = {TRUE};
  return systemCalls.setFileInformation(handle, FileDispositionInfo, &disposition,
                                        sizeof disposition) != 0 ||
         FailedWithLastError();
}

// The folder for the copy of a file whose own folder takes no new files,
// ending in a separator: %LOCALAPPDATA%\zorep, the user's own, made first
// when `make`.  Never the temporary folder, which cleaners empty.
bool StateFolder(char* folder, std::size_t capacity, bool make) {
  char state[kPathCapacity];
  if (!ReadUserStateFolder(state, sizeof state) ||
      !TextBuilder(folder, capacity).Append(state).Append("\\zorep").Fits()) {
    return make && Failed(FileError::kMissing);
  }
  if (make ? !CreateFolders(folder) : !IsFolder(folder)) {
    return false;
  }
  std::size_t used = std::strlen(folder);
  return AppendBytes(folder, capacity, used, "\\", 1) || Failed(FileError::kNameTooLong);
}

struct SweepState {
  const char* folder;        // ending in a separator
  Replacement* replacement;  // whose `kept` names a copy left as it is
  HANDLE old;                // INVALID_HANDLE_VALUE: there is none
  bool copiesOnly;
  bool swept;
};

// One name of a swept folder: a new file of the destination that no living
// run holds is removed; a copy that proves itself a whole copy of the old
// file is written back into it and removed; any other copy stays, named in
// the replacement's `kept`.
bool SweepOne(void* context, const char* name) {
  auto& sweep = *static_cast<SweepState*>(context);
  const std::uint64_t identity = sweep.replacement->identity;
  const bool newFile =
      !sweep.copiesOnly && IsTemporaryNameOf(name, identity, TemporaryKind::kNewFile);
  if (!newFile && !IsTemporaryNameOf(name, identity, TemporaryKind::kCopy)) {
    return true;
  }
  char path[kReplacementNameCapacity];
  wchar_t wide[kWidePathCapacity];
  if (!TextBuilder(path).Append(sweep.folder).Append(name).Fits() ||
      !ToSystemPath(path, wide, kWidePathCapacity)) {
    return true;
  }
  // Without sharing: a file that a living run holds does not open.
  const HANDLE leftover =
      systemCalls.createFile(wide, GENERIC_READ | DELETE, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (leftover == INVALID_HANDLE_VALUE) {
    return true;
  }
  if (GetFileType(leftover) == FILE_TYPE_DISK) {
    if (newFile) {
      FILE_DISPOSITION_INFO disposition = {TRUE};
      systemCalls.setFileInformation(leftover, FileDispositionInfo, &disposition,
                                     sizeof disposition);
    } else if (sweep.old == INVALID_HANDLE_VALUE || !CopyProvesItself(leftover, sweep.old)) {
      // Not a whole copy of this file: never written anywhere, and said.
      CopyText(sweep.replacement->kept, sizeof sweep.replacement->kept, path);
    } else if (!CopyBack(leftover, sweep.old) || !RemoveWhenClosed(leftover)) {
      // Not written back (the copy stays, for a later run), or not removed.
      sweep.swept = false;
    }
  }
  CloseHandle(leftover);
  return sweep.swept;
}

bool Sweep(const char* folder, Replacement& replacement, HANDLE old, bool copiesOnly) {
  // The folder as ListFolder takes it: without its last separator.
  char listed[kReplacementNameCapacity];
  const std::size_t length = std::strlen(folder);
  if (length < 2 || !TextBuilder(listed).Append(folder, length - 1).Fits()) {
    return true;  // no folder part: nothing beside it was ever made
  }
  SweepState sweep = {folder, &replacement, old, copiesOnly, true};
  ListFolder(listed, SweepOne, &sweep);
  return sweep.swept;
}

// What killed runs left for the destination: in its folder, and copies in
// the user's state folder.
bool SweepLeftovers(Replacement& replacement) {
  char folder[kReplacementNameCapacity];
  if (!Beside(replacement.destination, "", folder, sizeof folder)) {
    return false;
  }
  const HANDLE old = replacement.existed ? HandleOf(replacement.held) : INVALID_HANDLE_VALUE;
  if (!Sweep(folder, replacement, old, false)) {
    return false;
  }
  char state[kReplacementNameCapacity];
  return !StateFolder(state, sizeof state, false) || Sweep(state, replacement, old, true);
}

void Clear(Replacement& replacement) {
  replacement.file = FileOf(INVALID_HANDLE_VALUE);
  replacement.held = FileOf(INVALID_HANDLE_VALUE);
  replacement.copy = FileOf(INVALID_HANDLE_VALUE);
  replacement.folder = -1;
  replacement.copyFolder = -1;
  replacement.identity = 0;
  replacement.created = 0;
  replacement.attributes = 0;
  replacement.existed = false;
  replacement.inPlace = false;
  replacement.link = false;
  replacement.folderUnreadable = false;
  replacement.destination[0] = '\0';
  replacement.temporary[0] = '\0';
  replacement.copyName[0] = '\0';
}

void Finish(Replacement& replacement) {
  if (replacement.file.handle != replacement.held.handle) {
    CloseFile(replacement.file);
  }
  CloseFile(replacement.held);
  CloseFile(replacement.copy);
  Clear(replacement);
}

// Undoes what a replacement made: the new file removed; the old bytes
// written back from the copy, and the copy removed.  Where the old bytes
// could not be written back, the copy stays, named in `kept`.  The cause
// of what led here stays.
ReplacementEnd Undo(Replacement& replacement) {
  const FileError cause = lastError;
  bool clean = true;
  if (replacement.temporary[0] != '\0') {
    CloseFile(replacement.file);
    replacement.file = FileOf(INVALID_HANDLE_VALUE);
    wchar_t wide[kWidePathCapacity];
    clean = ToSystemPath(replacement.temporary, wide, kWidePathCapacity) &&
            (systemCalls.deleteFile(wide) != 0 || GetLastError() == ERROR_FILE_NOT_FOUND);
  }
  if (replacement.copyName[0] != '\0') {
    // A copy whose bytes are not back stays, for the next run to write back.
    if (replacement.inPlace && !CopyBack(HandleOf(replacement.copy), HandleOf(replacement.held))) {
      CopyText(replacement.kept, sizeof replacement.kept, replacement.copyName);
      Finish(replacement);
      lastError = cause;
      return ReplacementEnd::kIncomplete;
    }
    clean = RemoveWhenClosed(HandleOf(replacement.copy)) && clean;
  }
  Finish(replacement);
  lastError = cause;
  return clean ? ReplacementEnd::kUndone : ReplacementEnd::kUndoneLeftover;
}

// The old file written in place: first a durable copy of it, beside it, or
// in the user's state folder when its folder takes no new files.
bool BeginInPlace(Replacement& replacement) {
  HANDLE copy = CreateTemporary(replacement.destination, replacement.identity, TemporaryKind::kCopy,
                                replacement.copyName);
  if (copy == INVALID_HANDLE_VALUE) {
    char temporary[kReplacementNameCapacity];
    char inside[kReplacementNameCapacity];
    if (lastError != FileError::kNoAccess || !StateFolder(temporary, sizeof temporary, true) ||
        !TextBuilder(inside).Append(temporary).Append("x").Fits()) {
      return false;
    }
    lastError = FileError::kNone;
    copy =
        CreateTemporary(inside, replacement.identity, TemporaryKind::kCopy, replacement.copyName);
    if (copy == INVALID_HANDLE_VALUE) {
      return false;
    }
  }
  replacement.copy = FileOf(copy);
  const HANDLE old = HandleOf(replacement.held);
  if (!WriteCopy(old, copy)) {
    return false;
  }
  if (SetFilePointer(old, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
    return FailedWithLastError();
  }
  replacement.inPlace = true;
  replacement.file = replacement.held;
  return true;
}

bool BeginSteps(const char* path, LinkUse links, Replacement& replacement) {
  if (std::strlen(path) + 1 > kPathCapacity) {
    return Failed(FileError::kNameTooLong);
  }
  wchar_t wide[kWidePathCapacity];
  if (!ToSystemPath(path, wide, kWidePathCapacity)) {
    return FailedWithLastError();
  }
  // The full name, separators and all in the system's form: the new file
  // goes into its folder.
  static wchar_t full[kWidePathCapacity];
  const DWORD fullLength = GetFullPathNameW(wide, kWidePathCapacity, full, nullptr);
  if (fullLength == 0) {
    return FailedWithLastError();
  }
  if (fullLength >= kWidePathCapacity ||
      !WideToUtf8(full, replacement.destination, kPathCapacity)) {
    return Failed(FileError::kNameTooLong);
  }
  PutAsideBack(replacement.destination);
  // An existing file must be a file on a disk that nobody holds, and that
  // may be written.  It is held for writing without sharing while it is
  // replaced, so that no other program starts to use it meanwhile.  It is
  // looked for by opening it, since not every file that exists has
  // attributes (Wine gives a FIFO of its host none).
  const DWORD attributes = GetFileAttributesW(wide);
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ==
          FILE_ATTRIBUTE_DIRECTORY) {
    return Failed(FileError::kNotRegularFile);
  }
  // A link in place of a file of our own is replaced itself, never
  // followed.  A link chosen as the report's name leads to the file that is
  // replaced, and stays a link: a symbolic link of Windows, or under Wine
  // one of the host, which Windows' calls do not show as a link but resolve
  // all the same.
  const DWORD linkFlag = links == LinkUse::kReplaceLink ? FILE_FLAG_OPEN_REPARSE_POINT : 0;
  const HANDLE old =
      OpenDiskFileWide(wide, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING, linkFlag);
  if (old == INVALID_HANDLE_VALUE) {
    if (lastError == FileError::kNoAccess) {
      // One that may be read but not written is read-only.
      const HANDLE reading = systemCalls.createFile(
          wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | linkFlag, nullptr);
      if (reading != INVALID_HANDLE_VALUE) {
        CloseHandle(reading);
        return Failed(FileError::kReadOnly);
      }
      return Failed(FileError::kNoAccess);
    }
    if (lastError != FileError::kMissing) {
      return false;
    }
    lastError = FileError::kNone;
  } else {
    replacement.held = FileOf(old);
    replacement.existed = true;
    if (links == LinkUse::kReplaceTarget) {
      FinalName(old, replacement.destination);  // or the name as chosen
    }
  }
  BY_HANDLE_FILE_INFORMATION information = {};
  if (replacement.existed) {
    if (!GetFileInformationByHandle(old, &information)) {
      return FailedWithLastError();
    }
    // The attribute says so, even where the system lets this process write.
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
      return Failed(FileError::kReadOnly);
    }
    replacement.attributes = information.dwFileAttributes;
    replacement.created =
        (static_cast<std::uint64_t>(information.ftCreationTime.dwHighDateTime) << 32) |
        information.ftCreationTime.dwLowDateTime;
    replacement.link = links == LinkUse::kReplaceLink &&
                       ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
                        LeadsElsewhere(old, replacement.destination));
  }
  if (!IdentifyDestination(replacement.destination, replacement.identity) ||
      !SweepLeftovers(replacement)) {
    return false;
  }

  // A new file, which ReplaceFileW gives the old one's identity; else the
  // old file written in place, unless it is a file of zorep's own that
  // another link shares.
  const bool mayWriteInPlace =
      replacement.existed && !replacement.link &&
      (links == LinkUse::kReplaceTarget || information.nNumberOfLinks == 1);
  if (mayWriteInPlace && information.nNumberOfLinks > 1) {
    return BeginInPlace(replacement);
  }
  const HANDLE made = CreateTemporary(replacement.destination, replacement.identity,
                                      TemporaryKind::kNewFile, replacement.temporary);
  if (made == INVALID_HANDLE_VALUE) {
    // A folder that takes no new files.
    return mayWriteInPlace && lastError == FileError::kNoAccess && BeginInPlace(replacement);
  }
  replacement.file = FileOf(made);
  return true;
}

// Gives the new file the old one's attributes and creation time, which
// ReplaceFileW does not keep everywhere (Wine keeps neither), and the
// archive attribute, which any file that is written gets.
bool KeepAttributes(const Replacement& replacement) {
  constexpr DWORD kKept =
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  FILE_BASIC_INFO basic = {};
  basic.CreationTime.QuadPart = static_cast<LONGLONG>(replacement.created);
  basic.FileAttributes = (replacement.attributes & kKept) | FILE_ATTRIBUTE_ARCHIVE;
  return systemCalls.setFileInformation(HandleOf(replacement.file), FileBasicInfo, &basic,
                                        sizeof basic) != 0 ||
         FailedWithLastError();
}

// Puts the new file in place.  False when it is not; `confirmed` tells
// whether the system confirmed that the step reached the disk.
bool PutNewFileInPlace(Replacement& replacement, bool& confirmed) {
  const HANDLE made = HandleOf(replacement.file);
  const bool keep = replacement.existed && !replacement.link;
  if (!systemCalls.flushFileBuffers(made) || (keep && !KeepAttributes(replacement))) {
    return FailedWithLastError();
  }
  // Both close just before the step, which needs them closed.
  replacement.file = FileOf(INVALID_HANDLE_VALUE);
  const bool closed = CloseHandle(made) != 0 || FailedWithLastError();
  CloseFile(replacement.held);
  replacement.held = FileOf(INVALID_HANDLE_VALUE);
  wchar_t from[kWidePathCapacity];
  wchar_t to[kWidePathCapacity];
  if (!closed || !ToSystemPath(replacement.temporary, from, kWidePathCapacity) ||
      !ToSystemPath(replacement.destination, to, kWidePathCapacity)) {
    return closed ? FailedWithLastError() : false;
  }
  if (!replacement.existed || replacement.link) {
    // Nothing may take the place of a file that was not there.
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replacement.link ? MOVEFILE_REPLACE_EXISTING : 0);
    if (systemCalls.moveFile(from, to, flags) == 0) {
      return FailedWithLastError();
    }
    replacement.temporary[0] = '\0';
    return true;
  }
  // ReplaceFileW puts the old file under a name of our own first, so that a
  // failure after that step can put it back.  It is named as a copy, never
  // as a disposable new file: a run that dies between the two renames
  // leaves the destination missing, and the next run puts it back first.
  char aside[kReplacementNameCapacity];
  char name[kTemporaryNameLength + 1];
  FormatTemporaryName(name, replacement.identity, RandomNumber(), TemporaryKind::kCopy);
  wchar_t wideAside[kWidePathCapacity];
  if (!Beside(replacement.destination, name, aside, sizeof aside)) {
    return false;
  }
  if (!ToSystemPath(aside, wideAside, kWidePathCapacity)) {
    return FailedWithLastError();
  }
  if (systemCalls.replaceFile(to, from, wideAside, 0, nullptr, nullptr) == 0) {
    const DWORD error = GetLastError();
    if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
      systemCalls.moveFile(wideAside, to, MOVEFILE_WRITE_THROUGH);  // the old file back
    }
    SetLastError(error);
    return FailedWithLastError();
  }
  replacement.temporary[0] = '\0';
  systemCalls.deleteFile(wideAside);  // or a later run's sweep removes it
  // Whether the new file reached the disk with its new name.
  const HANDLE placed = systemCalls.createFile(
      to, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  confirmed = placed != INVALID_HANDLE_VALUE && systemCalls.flushFileBuffers(placed) != 0;
  if (!confirmed) {
    FailedWithLastError();
  }
  if (placed != INVALID_HANDLE_VALUE) {
    CloseHandle(placed);
  }
  return true;
}

// Makes the content written in place durable and removes the copy.
bool EndInPlace(Replacement& replacement) {
  const HANDLE old = HandleOf(replacement.held);
  if (!SetEndOfFile(old) || !systemCalls.flushFileBuffers(old)) {
    return FailedWithLastError();
  }
  if (!RemoveWhenClosed(HandleOf(replacement.copy))) {
    return false;
  }
  replacement.copyName[0] = '\0';
  return true;
}

}  // namespace

SystemCalls& FileSystemCalls() {
  return systemCalls;
}

bool BeginReplacement(const char* path, LinkUse links, Replacement& replacement) {
  lastError = FileError::kNone;
  Clear(replacement);
  replacement.kept[0] = '\0';
  if (BeginSteps(path, links, replacement)) {
    return true;
  }
  Undo(replacement);
  return false;
}

ReplacementEnd CommitReplacement(Replacement& replacement) {
  lastError = FileError::kNone;
  bool confirmed = true;
  const bool placed =
      replacement.inPlace ? EndInPlace(replacement) : PutNewFileInPlace(replacement, confirmed);
  if (!placed) {
    return Undo(replacement);
  }
  Finish(replacement);
  return confirmed ? ReplacementEnd::kDone : ReplacementEnd::kUnconfirmed;
}

ReplacementEnd AbandonReplacement(Replacement& replacement) {
  return Undo(replacement);
}

bool ReadWorkingFolder(char* buffer, std::size_t capacity) {
  if (capacity == 0) {
    return false;
  }
  wchar_t wide[kWidePathCapacity];
  const DWORD length = GetCurrentDirectoryW(kWidePathCapacity, wide);
  // Failed, or the size it would need; or no room in UTF-8.
  if (length == 0 || length >= kWidePathCapacity || !WideToUtf8(wide, buffer, capacity)) {
    buffer[0] = '\0';
    return false;
  }
  return true;
}

bool PathExists(const char* path) {
  wchar_t wide[kWidePathCapacity];
  if (!ToSystemPath(path, wide, kWidePathCapacity)) {
    return false;
  }
  // A name that is there though this process may not look at it counts.
  return GetFileAttributesW(wide) != INVALID_FILE_ATTRIBUTES ||
         GetLastError() == ERROR_ACCESS_DENIED;
}

bool ReadUserStateFolder(char* buffer, std::size_t capacity) {
  if (capacity == 0) {
    return false;
  }
  buffer[0] = '\0';
  wchar_t folder[kWidePathCapacity];
  const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", folder, kWidePathCapacity);
  return length != 0 && length < kWidePathCapacity && WideToUtf8(folder, buffer, capacity);
}

bool CreateFolders(const char* path) {
  char partial[kPathCapacity];
  const std::size_t length = std::strlen(path);
  if (length + 1 > sizeof partial) {
    return Failed(FileError::kNameTooLong);
  }
  std::memcpy(partial, path, length + 1);
  // Each folder in turn, from the first below the drive or share down; one
  // that exists already is left as it is.
  for (std::size_t i = 1; i <= length; ++i) {
    if (i < length && partial[i] != '\\' && partial[i] != '/') {
      continue;
    }
    const char kept = partial[i];
    partial[i] = '\0';
    wchar_t wide[kWidePathCapacity];
    if (!(partial[i - 1] == ':' || IsFolder(partial)) &&
        !(ToSystemPath(partial, wide, kWidePathCapacity) &&
          (CreateDirectoryW(wide, nullptr) != 0 || GetLastError() == ERROR_ALREADY_EXISTS))) {
      // A share's server and name are no folders to make; a folder that
      // cannot be made shows below.
      if (i == length) {
        return FailedWithLastError();
      }
    }
    partial[i] = kept;
  }
  return IsFolder(path) || Failed(FileError::kNotRegularFile);
}

bool IsFolder(const char* path) {
  wchar_t wide[kWidePathCapacity];
  if (!ToSystemPath(path, wide, kWidePathCapacity)) {
    return false;
  }
  const DWORD attributes = GetFileAttributesW(wide);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void ListFolder(const char* path, bool (*take)(void* state, const char* name), void* state) {
  static wchar_t pattern[kWidePathCapacity];
  const std::size_t length = std::strlen(path);
  if (length + 3 > kPathCapacity) {
    return;
  }
  char all[kPathCapacity];
  std::memcpy(all, path, length);
  std::memcpy(all + length, "\\*", 3);
  if (!ToSystemPath(all, pattern, kWidePathCapacity)) {
    return;
  }
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) {
    return;
  }
  do {
    char name[kPathCapacity];
    if (std::wcscmp(found.cFileName, L".") != 0 && std::wcscmp(found.cFileName, L"..") != 0 &&
        WideToUtf8(found.cFileName, name, sizeof name) && !take(state, name)) {
      break;
    }
  } while (FindNextFileW(search, &found) != 0);
  FindClose(search);
}

bool SameFile(const char* a, const char* b) {
  const auto identify = [](const char* path, BY_HANDLE_FILE_INFORMATION& information) {
    wchar_t wide[kWidePathCapacity];
    if (!ToSystemPath(path, wide, kWidePathCapacity)) {
      return false;
    }
    const HANDLE handle =
        systemCalls.createFile(wide, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      return false;
    }
    const bool known = GetFileInformationByHandle(handle, &information) != 0;
    CloseHandle(handle);
    return known;
  };
  BY_HANDLE_FILE_INFORMATION first;
  BY_HANDLE_FILE_INFORMATION second;
  return identify(a, first) && identify(b, second) &&
         first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

bool SameFolder(const char* a, const char* b) {
  return IsFolder(a) && SameFile(a, b);
}

bool NameToNarrow(const char* name, char* text, std::size_t capacity) {
  if (capacity == 0) {
    return false;
  }
  const UINT codePage = GetACP();
  if (codePage == CP_UTF8) {
    const std::size_t length = std::strlen(name);
    if (length + 1 > capacity) {
      return false;
    }
    std::memcpy(text, name, length + 1);
    return true;
  }
  wchar_t wide[kPathCapacity];
  if (!Utf8ToWide(name, wide, kPathCapacity)) {
    return false;
  }
  BOOL defaulted = FALSE;
  const int length = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide, -1, text,
                                         static_cast<int>(capacity), nullptr, &defaulted);
  if (length == 0 || defaulted) {
    text[0] = '\0';
    return false;
  }
  // Exact only when it comes back as it went.
  wchar_t back[kPathCapacity];
  if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text, -1, back, kPathCapacity) == 0 ||
      std::wcscmp(back, wide) != 0) {
    text[0] = '\0';
    return false;
  }
  return true;
}

bool NarrowToName(const char* text, char* name, std::size_t capacity) {
  if (capacity == 0) {
    return false;
  }
  wchar_t wide[kPathCapacity];
  if (MultiByteToWideChar(GetACP(), MB_ERR_INVALID_CHARS, text, -1, wide, kPathCapacity) == 0) {
    name[0] = '\0';
    return false;
  }
  return WideToUtf8(wide, name, capacity);
}

bool ReadMachineString(const char* subkey, const char* name, char* buffer, std::size_t capacity) {
  if (capacity == 0) {
    return false;
  }
  buffer[0] = '\0';
  using OpenKey = LONG(WINAPI*)(HKEY, LPCWSTR, DWORD, REGSAM, PHKEY);
  using QueryValue = LONG(WINAPI*)(HKEY, LPCWSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD);
  using CloseKey = LONG(WINAPI*)(HKEY);
  const auto openKey = SystemFunction<OpenKey>(L"advapi32.dll", "RegOpenKeyExW");
  const auto queryValue = SystemFunction<QueryValue>(L"advapi32.dll", "RegQueryValueExW");
  const auto closeKey = SystemFunction<CloseKey>(L"advapi32.dll", "RegCloseKey");
  wchar_t wideKey[256];
  wchar_t wideName[256];
  if (openKey == nullptr || queryValue == nullptr || closeKey == nullptr ||
      !Utf8ToWide(subkey, wideKey, 256) || !Utf8ToWide(name, wideName, 256)) {
    return false;
  }
  // Reading a value needs no more than the right to query it; the game's
  // installer is a 32-bit program, so its key lies in the 32-bit view.
  HKEY key;
  if (openKey(HKEY_LOCAL_MACHINE, wideKey, 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, &key) !=
      ERROR_SUCCESS) {
    return false;
  }
  static wchar_t value[kPathCapacity];
  DWORD type = REG_NONE;
  DWORD size = sizeof value;
  const LONG result =
      queryValue(key, wideName, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  closeKey(key);
  if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) || size > sizeof value) {
    return false;
  }
  // A stored string need not carry its terminator.
  const std::size_t units = size / sizeof(wchar_t);
  if (units == 0 || value[units - 1] != L'\0') {
    if (units == std::size(value)) {
      return false;
    }
    value[units] = L'\0';
  }
  if (type == REG_EXPAND_SZ) {
    // "%ProgramFiles(x86)%\Kelvane" names the folder through the environment.
    static wchar_t expanded[kPathCapacity];
    const DWORD length = ExpandEnvironmentStringsW(value, expanded, kPathCapacity);
    return length != 0 && length <= kPathCapacity && WideToUtf8(expanded, buffer, capacity);
  }
  return WideToUtf8(value, buffer, capacity);
}

namespace {

// The module of the library `library` of the system's folder, loaded once;
// nullptr when it cannot be had.
HMODULE SystemModule(const wchar_t* library) {
  // The few libraries zorep uses, each loaded once.
  struct Loaded {
    wchar_t name[16];
    HMODULE module;
  };
  static Loaded loaded[16];
  static std::size_t count = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (std::wcscmp(loaded[i].name, library) == 0) {
      return loaded[i].module;
    }
  }
  const std::size_t nameLength = std::wcslen(library);
  wchar_t path[MAX_PATH + 16];
  const UINT length = GetSystemDirectoryW(path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH || nameLength >= std::size(loaded[0].name) ||
      count == std::size(loaded)) {
    return nullptr;
  }
  path[length] = L'\\';
  std::wmemcpy(path + length + 1, library, nameLength + 1);
  // By its full name; without the limit (systems that lack it), the
  // libraries it needs are at least looked for in the system's folder
  // before the program's (the altered search order).
  const HMODULE module = LoadLibraryExW(
      path, nullptr,
      librariesLimited ? LOAD_LIBRARY_SEARCH_SYSTEM32 : LOAD_WITH_ALTERED_SEARCH_PATH);
  if (module != nullptr) {
    std::wmemcpy(loaded[count].name, library, nameLength + 1);
    loaded[count].module = module;
    ++count;
  }
  return module;
}

}  // namespace

bool LoadSystemLibrary(const wchar_t* library) {
  return SystemModule(library) != nullptr;
}

Procedure SystemProcedure(const wchar_t* library, const char* name) {
  const HMODULE module = SystemModule(library);
  return module == nullptr ? nullptr : reinterpret_cast<Procedure>(GetProcAddress(module, name));
}

InputKind StandardInputKind() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE) {
    return InputKind::kOther;
  }
  DWORD mode;
  switch (GetFileType(input)) {
    case FILE_TYPE_CHAR:
      return GetConsoleMode(input, &mode) ? InputKind::kTerminal : InputKind::kOther;
    case FILE_TYPE_PIPE:
      return InputKind::kPipe;
    case FILE_TYPE_DISK:
      return InputKind::kFile;
    default:
      return InputKind::kOther;
  }
}

// zorep.exe shows the system's own dialogs and runs no other program.
bool IsExecutableFile(const char*) {
  return false;
}

bool RunProgram(const char* const*, char* output, std::size_t capacity, std::size_t& length,
                int& exitStatus) {
  if (capacity > 0) {
    output[0] = '\0';
  }
  length = 0;
  exitStatus = -1;
  return false;
}

const char* UserLanguageName() {
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE ? "ja" : "en";
}

void PrepareProcess() {
  // Windows before 8 without its update KB2533623 lacks the call; zorep
  // runs there as before.
  using SetDefaultDllDirectoriesCall = BOOL(WINAPI*)(DWORD);
  const auto setDefaultDllDirectories =
      KernelFunction<SetDefaultDllDirectoriesCall>("SetDefaultDllDirectories");
  librariesLimited = setDefaultDllDirectories != nullptr &&
                     setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32) != 0;
}

void EndProcess(int status) {
  ExitProcess(static_cast<UINT>(status));
}

}  // namespace zorep::platform
