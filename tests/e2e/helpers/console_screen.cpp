// Runs a command in a console of its own, as a command prompt's window
// would, and writes down what the console shows: makes a new console with
// the output code page CODEPAGE (437, 932, ...) and a screen buffer wide
// enough that no line wraps, starts COMMAND in it (a console program takes
// the console as its standard streams), waits for it, then writes to OUTPUT
// in UTF-8 a first line "status N" and each line of the screen buffer up to
// the cursor, read back with ReadConsoleOutputCharacterW, without the blanks
// at its end.  Status 2 for a wrong command line, 1 when the console could
// not be made or the command not started.
#include <windows.h>

#include <cstdio>

namespace {

constexpr SHORT kWidth = 240;
constexpr SHORT kHeight = 400;

bool WriteUtf8(HANDLE file, const wchar_t* text, int length) {
  static char bytes[kWidth * 4 + 16];
  const int count =
      WideCharToMultiByte(CP_UTF8, 0, text, length, bytes, sizeof bytes, nullptr, nullptr);
  DWORD written = 0;
  return length == 0 ||
         (count > 0 && WriteFile(file, bytes, static_cast<DWORD>(count), &written, nullptr) != 0);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) {
    return 2;
  }
  const UINT codePage = static_cast<UINT>(_wtoi(argv[2]));
  FreeConsole();
  if (AllocConsole() == 0) {
    std::fprintf(stderr, "no console: %lu\n", GetLastError());
    return 1;
  }
  SetConsoleOutputCP(codePage);
  SetConsoleCP(codePage);
  const HANDLE screen =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (screen == INVALID_HANDLE_VALUE) {
    return 1;
  }
  SetConsoleScreenBufferSize(screen, COORD{kWidth, kHeight});

  STARTUPINFOW start = {};
  start.cb = sizeof start;
  PROCESS_INFORMATION process = {};
  if (CreateProcessW(nullptr, argv[3], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start,
                     &process) == 0) {
    return 1;
  }
  WaitForSingleObject(process.hProcess, 120000);
  DWORD status = 259;
  GetExitCodeProcess(process.hProcess, &status);

  const HANDLE output = CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (output == INVALID_HANDLE_VALUE) {
    return 1;
  }
  char head[32];
  const int headLength = std::snprintf(head, sizeof head, "status %lu\n", status);
  DWORD written = 0;
  WriteFile(output, head, static_cast<DWORD>(headLength), &written, nullptr);
  wchar_t line[kWidth + 2];
  CONSOLE_SCREEN_BUFFER_INFO info = {};
  GetConsoleScreenBufferInfo(screen, &info);
  const SHORT last = info.dwCursorPosition.X > 0 ? info.dwCursorPosition.Y
                                                 : static_cast<SHORT>(info.dwCursorPosition.Y - 1);
  for (SHORT y = 0; y <= last; ++y) {
    DWORD read = 0;
    if (ReadConsoleOutputCharacterW(
            screen, line, static_cast<DWORD>(info.dwSize.X < kWidth ? info.dwSize.X : kWidth),
            COORD{0, y}, &read) == 0) {
      read = 0;
    }
    int length = static_cast<int>(read);
    while (length > 0 && (line[length - 1] == L' ' || line[length - 1] == L'\0')) {
      --length;
    }
    line[length++] = L'\n';
    WriteUtf8(output, line, length);
  }
  CloseHandle(output);
  return 0;
}
