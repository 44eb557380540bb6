#!/bin/bash
# Everything CI runs; for the inner loop of a change, the quick preset is
# enough (README.md, "Testing"): scripts/quick.sh.
#
# Builds zorep three ways and runs every test of each, whatever its label
# (quick, slow, root, wine): the Linux build (with its end-to-end runs, also
# under valgrind, and the 2^32 stored reals), the Linux build under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the Windows build
# under Wine (unit tests and the desktop end-to-end suite, in code pages 932
# and 1252), each through its ci- preset, which turns warnings into errors.
# The tests labelled root mount file systems and add users: run as root
# (CI does), or they are reported as skipped.  The 32-bit Windows build is
# the program alone, compiled, linked and checked for what ships (nothing
# here runs it).  Each zorep.exe is shown reproducible once: the x86 one
# here by scripts/reproducible_exe.sh, the x64 one by
# scripts/check_release.sh, whose two clones must give the same archives.
# Then the static analysers, the fuzz targets for a bounded time each
# (ZOREP_FUZZ_SECONDS, 60 by default), and the release archives.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh all

for preset in ci-native ci-asan ci-windows ci-windows-i686; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done

echo "== two builds of the 32-bit zorep.exe, the same bytes"
scripts/reproducible_exe.sh cmake/mingw-w64-i686.cmake

echo "== static analysis"
scripts/analyze.sh

echo "== fuzzing"
scripts/fuzz.sh

echo "== release (two clones, the same archives: the x64 zorep.exe among them)"
scripts/check_release.sh
