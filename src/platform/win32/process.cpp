// The Win32 platform layer's process: where libraries come from, the
// standard input, other programs (none), the user's language and the end.
#include <windows.h>

#include <cstddef>
#include <cwchar>
#include <iterator>

#include "platform/platform.h"
#include "platform/win32/system_library.h"

namespace zorep::platform {
namespace {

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

// Whether PrepareProcess limited the search for libraries to the system's
// folder (systems without SetDefaultDllDirectories cannot).
bool librariesLimited = false;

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
