// A library that does nothing, for the test that the program's own folder is
// not searched for libraries: it lies beside the test program.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
  return TRUE;
}
