// A library planted beside a program under the name of one of Windows' own
// (the desktop suite copies it to each name it tries): loaded into a
// process, it leaves a file "planted-NAME-ran" in that process's working
// folder, NAME being the name it was loaded under ("uxtheme.dll").
#include <windows.h>

#include <cwchar>

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
    const wchar_t* name = path;
    for (DWORD i = 0; i < length && i < MAX_PATH; ++i) {
      if (path[i] == L'\\' || path[i] == L'/') {
        name = path + i + 1;
      }
    }
    wchar_t marker[MAX_PATH + 32];
    std::swprintf(marker, MAX_PATH + 32, L"planted-%ls-ran", length > 0 ? name : L"unknown");
    const HANDLE file = CreateFileW(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
    }
  }
  return TRUE;
}
