// The Win32 platform layer's folders and names: the working folder, the
// user's state folder, making, listing and comparing folders and files.
#include <windows.h>

#include <cstring>
#include <cwchar>

#include "platform/platform.h"
#include "platform/win32/file_layer.h"
#include "platform/win32/system_calls.h"
#include "platform/win32/wide_text.h"

namespace zorep::platform {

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
    return false;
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
        return false;
      }
    }
    partial[i] = kept;
  }
  return IsFolder(path);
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
    const HANDLE handle = FileSystemCalls().createFile(
        wide, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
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

}  // namespace zorep::platform
