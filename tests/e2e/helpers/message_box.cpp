// Starts COMMAND as Explorer or a shortcut would start a program of the
// graphical subsystem: without a console and without standard streams.
// Waits for the message box that it shows, writes to OUTPUT in UTF-8 a first
// line "box HEIGHT screen HEIGHT" (the box's height and the height of the
// screen's work area, in pixels), then the box's text, then presses the
// box's button and writes "status N" once the program has ended.  Status
// 2 for a wrong command line, 1 when no box came within 60 seconds.
#include <windows.h>

namespace {

struct Search {
  DWORD process;
  HWND box;
};

BOOL CALLBACK TakeBox(HWND window, LPARAM state) {
  auto& search = *reinterpret_cast<Search*>(state);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  wchar_t name[16];
  if (process == search.process && IsWindowVisible(window) && GetClassNameW(window, name, 16) > 0 &&
      lstrcmpW(name, L"#32770") == 0) {
    search.box = window;
    return FALSE;
  }
  return TRUE;
}

HANDLE output = INVALID_HANDLE_VALUE;

void Write(const wchar_t* text) {
  static char bytes[16384];
  const int count =
      WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, sizeof bytes, nullptr, nullptr);
  DWORD written = 0;
  if (count > 1) {
    WriteFile(output, bytes, static_cast<DWORD>(count - 1), &written, nullptr);
  }
}

// The text of each static control of the box: its message (and its icon,
// which has none).
BOOL CALLBACK WriteText(HWND control, LPARAM) {
  wchar_t name[16];
  static wchar_t text[8192];
  if (GetClassNameW(control, name, 16) > 0 && lstrcmpiW(name, L"Static") == 0) {
    DWORD_PTR length = 0;
    SendMessageTimeoutW(control, WM_GETTEXT, 8192, reinterpret_cast<LPARAM>(text), SMTO_BLOCK, 5000,
                        &length);
    if (length > 0) {
      Write(text);
      Write(L"\n");
    }
  }
  return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    return 2;
  }
  FreeConsole();
  output = CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
  if (output == INVALID_HANDLE_VALUE) {
    return 1;
  }
  STARTUPINFOW start = {};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;  // none: hStdInput, hStdOutput, hStdError are null
  PROCESS_INFORMATION process = {};
  if (CreateProcessW(nullptr, argv[2], nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr,
                     &start, &process) == 0) {
    return 1;
  }
  Search search = {process.dwProcessId, nullptr};
  for (int waited = 0; waited < 600 && search.box == nullptr; ++waited) {
    if (WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0) {
      break;
    }
    EnumWindows(TakeBox, reinterpret_cast<LPARAM>(&search));
  }
  if (search.box == nullptr) {
    Write(L"no box\n");
    TerminateProcess(process.hProcess, 99);
    return 1;
  }
  Sleep(500);  // laid out whole
  RECT box = {};
  GetWindowRect(search.box, &box);
  RECT area = {};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  wchar_t line[64];
  wsprintfW(line, L"box %d screen %d\n", static_cast<int>(box.bottom - box.top),
            static_cast<int>(area.bottom - area.top));
  Write(line);
  EnumChildWindows(search.box, WriteText, 0);
  PostMessageW(search.box, WM_COMMAND, IDOK, 0);
  DWORD status = 259;
  if (WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0) {
    GetExitCodeProcess(process.hProcess, &status);
  }
  wsprintfW(line, L"status %lu\n", status);
  Write(line);
  CloseHandle(output);
  return 0;
}
