#!/bin/bash
# The inner loop: builds the native zorep with its tests (the quick preset:
# the ci-native build, warnings as errors, in build/native) and runs the
# tests labelled quick, in some seconds.  scripts/test.sh runs everything.
# Arguments go to ctest: scripts/quick.sh -R linux_e2e
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset quick >/dev/null
cmake --build --preset quick
ctest --preset quick "$@"
