#!/bin/bash
# Builds zorep three ways and runs every test of each: the Linux build (with
# its end-to-end runs, also under valgrind), the Linux build under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the Windows build
# under Wine (unit tests and the desktop end-to-end suite), each through its
# ci- preset, which turns warnings into errors.  Then the static analysers,
# the fuzz targets for a bounded time each (ZOREP_FUZZ_SECONDS, 60 by
# default), and the release archives (scripts/check_release.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh all

for preset in ci-native ci-asan ci-windows; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done

echo "== static analysis"
scripts/analyze.sh

echo "== fuzzing"
scripts/fuzz.sh

echo "== release"
scripts/check_release.sh
