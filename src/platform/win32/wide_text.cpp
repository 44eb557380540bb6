// Texts at the Windows boundary: UTF-8 and UTF-16, the long form of a path,
// and the narrow code page of names that older zorep.ini files hold.
#include <windows.h>

#include <cstring>
#include <cwchar>

#include "platform/platform.h"
#include "platform/win32/wide_text.h"

namespace zorep::platform {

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

}  // namespace zorep::platform
