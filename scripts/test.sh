#!/bin/bash
# Builds zorep three ways and runs every test of each: the Linux build (with
# its end-to-end runs, also under valgrind), the Linux build under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the Windows build
# under Wine (unit tests and the desktop end-to-end suite, in code pages 932
# and 1252), each through its ci- preset, which turns warnings into errors;
# the 32-bit Windows build is compiled and linked only, and two clean builds
# of zorep.exe must give the same bytes.  Then the static analysers, the
# fuzz targets for a bounded time each (ZOREP_FUZZ_SECONDS, 60 by default),
# and the release archives (scripts/check_release.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh all

for preset in ci-native ci-asan ci-windows; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done

# The 32-bit Windows build: compiled and linked with every warning an
# error, but not run (64-bit Wine cannot).
echo "== ci-windows-i686 (built only)"
cmake --preset ci-windows-i686 >/dev/null
cmake --build --preset ci-windows-i686
ctest --test-dir build/windows-i686 -R '^zorep_exe$' --output-on-failure

echo "== two builds of zorep.exe, the same bytes"
scripts/reproducible_exe.sh
scripts/reproducible_exe.sh cmake/mingw-w64-i686.cmake

echo "== static analysis"
scripts/analyze.sh

echo "== fuzzing"
scripts/fuzz.sh

echo "== release"
scripts/check_release.sh
