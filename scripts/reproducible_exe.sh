#!/bin/bash
# Builds zorep.exe and zorep.com twice, each time from a fresh build
# folder, and checks that the two shipped copies of each have the same
# bytes (sha256).  The folders
# are build/repro-a and build/repro-b, made afresh and removed afterwards.
# Usage: scripts/reproducible_exe.sh [TOOLCHAIN]   (default: the x86_64 one)
set -euo pipefail
cd "$(dirname "$0")/.."
toolchain=${1:-cmake/mingw-w64-x86_64.cmake}
sums=()
for side in a b; do
  dir=build/repro-$side
  rm -rf "$dir"
  cmake -S . -B "$dir" --toolchain "$toolchain" -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DZOREP_BUILD_TESTS=OFF >/dev/null
  cmake --build "$dir" --target zorep zorep_console -j2 >/dev/null
  sums+=("$(cat "$dir/zorep.exe" "$dir/zorep.com" | sha256sum | cut -d' ' -f1)")
done
rm -rf build/repro-a build/repro-b
if [ "${sums[0]}" != "${sums[1]}" ]; then
  echo "FAIL: two builds of zorep.exe and zorep.com differ: ${sums[0]} ${sums[1]}" >&2
  exit 1
fi
echo "zorep.exe and zorep.com are reproducible: sha256 of both ${sums[0]}"
