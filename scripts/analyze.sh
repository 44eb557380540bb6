#!/bin/bash
# Static analysis of zorep's sources: clang-tidy with the committed
# .clang-tidy and cppcheck, both of which must find nothing.  clang-tidy
# reads the POSIX sources through the native build's compile database and
# the Win32 sources (every src/.../win32/*.cpp) through the windows
# preset's, for the mingw-w64 target with mingw-w64's own C++ library;
# each database is made when it is missing, by the ci- preset of its folder
# (the one scripts/test.sh and scripts/quick.sh build it with, so that no
# later build there starts over).
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/native/compile_commands.json ] || cmake --preset ci-native >/dev/null
[ -f build/windows/compile_commands.json ] || cmake --preset ci-windows >/dev/null

mapfile -t win32_sources < <(git ls-files 'src/*win32*/*.cpp' 'src/**/win32/*.cpp' | sort -u)
mapfile -t posix_sources < <(git ls-files 'src/*.cpp' | sort | comm -23 - <(printf '%s\n' "${win32_sources[@]}"))
[ ${#win32_sources[@]} -gt 0 ] || { echo "no Win32 source found" >&2; exit 1; }

# clang finds the mingw-w64 headers by the target; the C++ library's are
# where mingw-w64's g++ looks for them.
mingw_cxx=x86_64-w64-mingw32-g++-posix
win32_args=(--extra-arg=--target=x86_64-w64-mingw32 --extra-arg=-nostdinc++)
while read -r folder; do
  win32_args+=("--extra-arg=-isystem$folder")
done < <(echo | "$mingw_cxx" -E -v -x c++ - 2>&1 |
         sed -n '/#include <...> search starts here/,/End of search list/p' | grep '/include/c++')
# performance-no-int-to-ptr: platform.h carries a handle of Windows as an
# integer, so that the core holds no system type; turning it back into the
# HANDLE or HKEY it is, on the Win32 side only, is that design.
win32_args+=(--checks=-performance-no-int-to-ptr)

echo "== clang-tidy (POSIX)"
clang-tidy -p build/native --quiet "${posix_sources[@]}" 2> >(grep -v 'warnings generated' >&2)
echo "== clang-tidy (Win32: ${win32_sources[*]})"
clang-tidy -p build/windows --quiet "${win32_args[@]}" "${win32_sources[@]}" \
  2> >(grep -v 'warnings generated' >&2)

echo "== cppcheck"
# The front ends' tables are read through templates (the check that every
# row stands in place, the choice of a row's language), which cppcheck does
# not follow: it would call their members unused.
common=(--enable=warning,style,performance,portability --std=c++20 --inline-suppr
        --error-exitcode=1 --quiet -I src --suppress='unusedStructMember:src/ui/*')
cppcheck "${common[@]}" "${posix_sources[@]}"
cppcheck "${common[@]}" -D_WIN32 "${win32_sources[@]}"
echo "static analysis: clean"
