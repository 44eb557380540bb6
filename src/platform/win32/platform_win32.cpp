// The platform layer on Windows: the Win32 API itself, through its Unicode
// (W) calls.  Names are UTF-8 inside zorep and UTF-16 only at this boundary.
#include <windows.h>

#include <cstring>
#include <cwchar>
#include <iterator>

#include "platform/platform.h"
#include "platform/win32/system_library.h"
#include "platform/win32/utf16.h"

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
    case ERROR_INVALID_NAME:
    case ERROR_NO_UNICODE_TRANSLATION:  // a name that no file can have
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
  const HANDLE handle = CreateFileW(path, access, share, nullptr, disposition,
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
  if (length == 0 || length >= kWidePathCapacity || !WideToUtf8(target, name, kPathCapacity)) {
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

std::size_t CodePageToWide(unsigned codePage, const char* text, std::size_t length, wchar_t* wide,
                           std::size_t capacity) {
  if (length == 0 || capacity == 0) {
    return 0;
  }
  const int units = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text,
                                        static_cast<int>(length), wide, static_cast<int>(capacity));
  return units > 0 ? static_cast<std::size_t>(units) : 0;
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
  return FileOf(OpenDiskFile(path, GENERIC_READ, OPEN_EXISTING));
}

File OpenSharedForReading(const char* path) {
  wchar_t wide[kWidePathCapacity];
  if (!ToSystemPath(path, wide, kWidePathCapacity)) {
    FailedWithLastError();
    return FileOf(INVALID_HANDLE_VALUE);
  }
  return FileOf(
      OpenDiskFileWide(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, 0));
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

File OpenStandardStream(StandardStream which) {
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
      handle = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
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
  DWORD written = 0;
  return units > 0 &&
         WriteConsoleW(handle, wide, static_cast<DWORD>(units), &written, nullptr) != 0 &&
         written == static_cast<DWORD>(units);
}

void CloseFile(File file) {
  if (IsOpen(file)) {
    CloseHandle(HandleOf(file));
  }
}

bool RemoveFile(const char* path) {
  wchar_t wide[kWidePathCapacity];
  if (!ToSystemPath(path, wide, kWidePathCapacity)) {
    return FailedWithLastError();
  }
  return DeleteFileW(wide) != 0 || FailedWithLastError();
}

bool BeginReplacement(const char* path, LinkUse links, Replacement& replacement) {
  replacement.file = FileOf(INVALID_HANDLE_VALUE);
  replacement.held = FileOf(INVALID_HANDLE_VALUE);
  replacement.temporary[0] = '\0';
  const std::size_t length = std::strlen(path);
  if (length + 1 > kPathCapacity) {
    return Failed(FileError::kNameTooLong);
  }
  std::memcpy(replacement.destination, path, length + 1);

  wchar_t wide[kWidePathCapacity];
  if (!ToSystemPath(path, wide, kWidePathCapacity)) {
    return FailedWithLastError();
  }
  // An existing file must be a file on a disk that nobody holds.  It is held
  // without sharing while the new file is written, so that no other program
  // starts to use it meanwhile.  It is looked for by opening it, since not
  // every file that exists has attributes (Wine gives a FIFO of its host
  // none).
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
  const HANDLE old =
      OpenDiskFileWide(wide, GENERIC_READ, 0, OPEN_EXISTING,
                       links == LinkUse::kReplaceLink ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  if (old != INVALID_HANDLE_VALUE) {
    replacement.held = FileOf(old);
    if (links == LinkUse::kReplaceTarget) {
      FinalName(old, replacement.destination);  // or the name as chosen
    }
  } else if (lastError != FileError::kMissing) {
    return false;
  }

  // The new file, created exclusively in the same folder.
  const char* const destination = replacement.destination;
  const auto prefix = static_cast<std::size_t>(FolderPartLength(destination) + 1);
  for (unsigned attempt = 0; attempt < 16; ++attempt) {
    char name[] = ".zorep-00000000.tmp";
    for (DWORD number = GetCurrentProcessId() * 16 + attempt, digit = 14; digit > 6; --digit) {
      name[digit] = "0123456789abcdef"[number & 0xF];
      number >>= 4;
    }
    const std::size_t nameLength = std::strlen(name);
    if (prefix + nameLength + 1 > kPathCapacity) {
      Failed(FileError::kNameTooLong);
      break;
    }
    std::memcpy(replacement.temporary, destination, prefix);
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
  CloseFile(replacement.held);
  replacement.held = FileOf(INVALID_HANDLE_VALUE);
  return false;
}

bool CommitReplacement(Replacement& replacement) {
  const HANDLE handle = HandleOf(replacement.file);
  const bool durable = FlushFileBuffers(handle) != 0 || FailedWithLastError();
  const bool closed = CloseHandle(handle) != 0 || FailedWithLastError();
  replacement.file = FileOf(INVALID_HANDLE_VALUE);
  CloseFile(replacement.held);
  replacement.held = FileOf(INVALID_HANDLE_VALUE);
  wchar_t from[kWidePathCapacity];
  wchar_t to[kWidePathCapacity];
  const bool named = (ToSystemPath(replacement.temporary, from, kWidePathCapacity) &&
                      ToSystemPath(replacement.destination, to, kWidePathCapacity)) ||
                     FailedWithLastError();
  if (!durable || !closed || !named ||
      !(MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0 ||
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
  CloseFile(replacement.held);
  replacement.held = FileOf(INVALID_HANDLE_VALUE);
  if (replacement.temporary[0] != '\0') {
    wchar_t wide[kWidePathCapacity];
    if (ToSystemPath(replacement.temporary, wide, kWidePathCapacity)) {
      DeleteFileW(wide);
    }
    replacement.temporary[0] = '\0';
  }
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

bool HasAttributes(const char* path) {
  wchar_t wide[kWidePathCapacity];
  return ToSystemPath(path, wide, kWidePathCapacity) &&
         GetFileAttributesW(wide) != INVALID_FILE_ATTRIBUTES;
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

bool SameFolder(const char* a, const char* b) {
  const auto identify = [](const char* path, BY_HANDLE_FILE_INFORMATION& information) {
    wchar_t wide[kWidePathCapacity];
    if (!ToSystemPath(path, wide, kWidePathCapacity)) {
      return false;
    }
    const HANDLE handle =
        CreateFileW(wide, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      return false;
    }
    const bool known = GetFileInformationByHandle(handle, &information) != 0;
    CloseHandle(handle);
    return known && (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  };
  BY_HANDLE_FILE_INFORMATION first;
  BY_HANDLE_FILE_INFORMATION second;
  return identify(a, first) && identify(b, second) &&
         first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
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
