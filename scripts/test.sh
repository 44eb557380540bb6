#!/bin/bash
# Builds zorep three ways and runs every test of each: the Linux build (with
# its end-to-end runs, also under valgrind), the Linux build under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the Windows build
# under Wine (unit tests and the desktop end-to-end suite); the 32-bit
# Windows build is compiled and linked only.  Then the
# static analysers, and the fuzz targets for a bounded time each
# (ZOREP_FUZZ_SECONDS, 60 by default).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh all

for preset in native asan windows; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done

# The 32-bit Windows build: compiled and linked with every warning an
# error, but not run (64-bit Wine cannot).
echo "== windows-i686 (built only)"
cmake --preset windows-i686 >/dev/null
cmake --build --preset windows-i686
ctest --test-dir build/windows-i686 -R '^zorep_exe$' --output-on-failure

echo "== two builds of zorep.exe, the same bytes"
scripts/reproducible_exe.sh
scripts/reproducible_exe.sh cmake/mingw-w64-i686.cmake

echo "== static analysis"
scripts/analyze.sh

echo "== fuzzing"
scripts/fuzz.sh
