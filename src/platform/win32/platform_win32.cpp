// The platform layer on Windows: the Win32 API itself.
#include <windows.h>
// commdlg.h needs the types of windows.h first.
#include <commdlg.h>

#include <cstring>

#include "platform/platform.h"
#include "platform/win32/dialog_record.h"

namespace zorep::platform {
namespace {

HANDLE HandleOf(File file) {
  return reinterpret_cast<HANDLE>(file.handle);
}

File FileOf(HANDLE handle) {
  return File{reinterpret_cast<std::intptr_t>(handle)};
}

FileError lastError = FileError::kNone;

FileError ErrorOf(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
      return FileError::kMissing;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return FileError::kNoAccess;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
      return FileError::kInUse;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return FileError::kNoSpace;
    case ERROR_FILENAME_EXCED_RANGE:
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

// Only files on a disk are files here: a pipe, a console or a device would
// make a read wait or mean nothing.
HANDLE OpenDiskFile(const char* path, DWORD access, DWORD disposition) {
  const HANDLE handle =
      CreateFileA(path, access, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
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

HKEY KeyOf(RegistryKey key) {
  return reinterpret_cast<HKEY>(key.handle);
}

class CommonDialogs final : public UserInterface {
 public:
  bool ChooseInputFile(const DialogRecord& record) override {
    OPENFILENAMEA dialog;
    FillOpenFileName(record, dialog);
    return GetOpenFileNameA(&dialog) != 0;
  }

  bool ChooseOutputFile(const DialogRecord& record) override {
    OPENFILENAMEA dialog;
    FillOpenFileName(record, dialog);
    return GetSaveFileNameA(&dialog) != 0;
  }

  int ShowMessage(const char* text, const char* caption, unsigned style) override {
    return MessageBoxA(nullptr, text, caption, style);
  }

  void ReportWritten(const char*, std::uint32_t) override {}
};

}  // namespace

void FillOpenFileName(const DialogRecord& record, OPENFILENAMEA& dialog) {
  ZeroMemory(&dialog, sizeof dialog);
  dialog.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
  dialog.lpstrFilter = record.filter;
  dialog.nFilterIndex = record.filterIndex;
  dialog.lpstrFile = record.file;
  dialog.nMaxFile = record.maxFile;
  dialog.lpstrInitialDir = record.initialFolder;
  dialog.lpstrTitle = record.title;
  dialog.Flags = record.flags;
}

bool IsOpen(File file) {
  return HandleOf(file) != INVALID_HANDLE_VALUE;
}

FileError LastFileError() {
  return lastError;
}

File OpenForReading(const char* path) {
  return FileOf(OpenDiskFile(path, GENERIC_READ, OPEN_EXISTING));
}

File CreateForWriting(const char* path) {
  return FileOf(OpenDiskFile(path, GENERIC_WRITE, CREATE_ALWAYS));
}

void SeekFromStart(File file, std::uint32_t offset) {
  SetFilePointer(HandleOf(file), static_cast<LONG>(offset), nullptr, FILE_BEGIN);
}

std::uint32_t ReadBytes(File file, void* buffer, std::uint32_t count) {
  DWORD done = 0;
  if (!ReadFile(HandleOf(file), buffer, count, &done, nullptr)) {
    FailedWithLastError();
    return 0;
  }
  return done;
}

std::uint32_t WriteBytes(File file, const void* bytes, std::uint32_t count) {
  DWORD done = 0;
  if (!WriteFile(HandleOf(file), bytes, count, &done, nullptr)) {
    FailedWithLastError();
    return 0;
  }
  return done;
}

void CloseFile(File file) {
  if (IsOpen(file)) {
    CloseHandle(HandleOf(file));
  }
}

bool RemoveFile(const char* path) {
  return DeleteFileA(path) != 0 || FailedWithLastError();
}

bool BeginReplacement(const char* path, LinkUse, Replacement& replacement) {
  replacement.file = FileOf(INVALID_HANDLE_VALUE);
  replacement.held = FileOf(INVALID_HANDLE_VALUE);
  replacement.temporary[0] = '\0';
  const std::size_t length = std::strlen(path);
  if (length + 1 > kPathCapacity) {
    return Failed(FileError::kNameTooLong);
  }
  std::memcpy(replacement.destination, path, length + 1);

  // An existing file must be one that nobody holds; it stays untouched
  // until the new file takes its place.
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return Failed(FileError::kNotRegularFile);
    }
    const HANDLE old = OpenDiskFile(path, GENERIC_READ, OPEN_EXISTING);
    if (old == INVALID_HANDLE_VALUE) {
      return false;
    }
    CloseHandle(old);
  }

  // The new file, created exclusively in the same folder.
  const char* slash = std::strrchr(path, '\\');
  const std::size_t prefix = slash == nullptr ? 0 : static_cast<std::size_t>(slash - path) + 1;
  for (unsigned attempt = 0; attempt < 16; ++attempt) {
    char name[32];
    wsprintfA(name, ".zorep-%08lx.tmp", GetCurrentProcessId() * 16 + attempt);
    const std::size_t nameLength = std::strlen(name);
    if (prefix + nameLength + 1 > kPathCapacity) {
      return Failed(FileError::kNameTooLong);
    }
    std::memcpy(replacement.temporary, path, prefix);
    std::memcpy(replacement.temporary + prefix, name, nameLength + 1);
    const HANDLE handle = OpenDiskFile(replacement.temporary, GENERIC_WRITE, CREATE_NEW);
    if (handle != INVALID_HANDLE_VALUE) {
      replacement.file = FileOf(handle);
      return true;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) {
      break;
    }
  }
  replacement.temporary[0] = '\0';
  return false;
}

bool CommitReplacement(Replacement& replacement) {
  const HANDLE handle = HandleOf(replacement.file);
  const bool durable = FlushFileBuffers(handle) != 0 || FailedWithLastError();
  const bool closed = CloseHandle(handle) != 0 || FailedWithLastError();
  replacement.file = FileOf(INVALID_HANDLE_VALUE);
  if (!durable || !closed ||
      !(MoveFileExA(replacement.temporary, replacement.destination,
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0 ||
        FailedWithLastError())) {
    AbandonReplacement(replacement);
    return false;
  }
  replacement.temporary[0] = '\0';
  return true;
}

void AbandonReplacement(Replacement& replacement) {
  CloseFile(replacement.file);
  replacement.file = FileOf(INVALID_HANDLE_VALUE);
  if (replacement.temporary[0] != '\0') {
    DeleteFileA(replacement.temporary);
    replacement.temporary[0] = '\0';
  }
}

bool ReadWorkingFolder(char* buffer, std::size_t capacity) {
  if (capacity == 0) {
    return false;
  }
  const DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(capacity), buffer);
  if (length == 0 || length >= capacity) {  // failed, or the size it would need
    buffer[0] = '\0';
    return false;
  }
  return true;
}

bool HasAttributes(const char* path) {
  return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

bool IsLeadByte(unsigned char byte) {
  return IsDBCSLeadByte(byte) != 0;
}

bool OpenMachineKey(const char* subkey, RegistryKey& key) {
  // Reading a value needs no more than the right to query it; the game's
  // installer is a 32-bit program, so its key lies in the 32-bit view.
  HKEY opened;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, subkey, 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, &opened) !=
      ERROR_SUCCESS) {
    return false;
  }
  key.handle = reinterpret_cast<std::intptr_t>(opened);
  return true;
}

bool QueryPathValue(RegistryKey key, const char* name, char* buffer, std::size_t capacity) {
  if (capacity == 0) {
    return false;
  }
  DWORD type = REG_NONE;
  DWORD size = static_cast<DWORD>(capacity);
  const LONG result =
      RegQueryValueExA(KeyOf(key), name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) || size > capacity) {
    buffer[0] = '\0';
    return false;
  }
  // A stored string need not carry its terminator.
  if (size == 0 || buffer[size - 1] != '\0') {
    if (size == capacity) {
      buffer[0] = '\0';
      return false;
    }
    buffer[size] = '\0';
  }
  return true;
}

void CloseKey(RegistryKey key) {
  RegCloseKey(KeyOf(key));
}

UserInterface& SystemUserInterface() {
  static CommonDialogs dialogs;
  return dialogs;
}

void EndProcess(int status) {
  ExitProcess(static_cast<UINT>(status));
}

}  // namespace zorep::platform
