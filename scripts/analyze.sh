#!/bin/bash
# Static analysis of zorep's sources: clang-tidy with the committed
# .clang-tidy and cppcheck, both of which must find nothing.  Needs the
# compile database of the native build (cmake --preset native).
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/native/compile_commands.json ] || cmake --preset native >/dev/null

posix_sources=$(git ls-files 'src/*.cpp' | grep -v '/win32/')
echo "== clang-tidy"
clang-tidy -p build/native --quiet $posix_sources 2> >(grep -v 'warnings generated' >&2)

echo "== cppcheck"
common=(--enable=warning,style,performance,portability --std=c++20 --inline-suppr
        --error-exitcode=1 --quiet -I src)
cppcheck "${common[@]}" $posix_sources
cppcheck "${common[@]}" -D_WIN32 src/platform/win32/platform_win32.cpp
echo "static analysis: clean"
