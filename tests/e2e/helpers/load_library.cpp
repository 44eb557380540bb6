// Loads each library named on its command line as any program does, from
// the usual places, its own folder first: the control that shows a planted
// library beside it is found and run.  Exits with the count of libraries it
// could not load.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  int missing = 0;
  for (int i = 1; i < argc; ++i) {
    if (LoadLibraryW(argv[i]) == nullptr) {
      ++missing;
    }
  }
  return argc < 2 ? 2 : missing;
}
