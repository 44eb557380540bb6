// The Win32 platform layer's registry: one string value of the machine's
// keys, read only.
#include <windows.h>

#include <iterator>

#include "platform/platform.h"
#include "platform/win32/system_library.h"
#include "platform/win32/wide_text.h"

namespace zorep::platform {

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

}  // namespace zorep::platform
