// Loads the library named on its command line as any program does, from the
// usual places, its own folder first: the control that shows a planted
// library beside it is found and run.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    return 2;
  }
  return LoadLibraryW(argv[1]) != nullptr ? 0 : 1;
}
