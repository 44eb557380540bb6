#!/bin/bash
# Prints the Debian package and version of every tool and library that goes
# into the release archives, one "package (= version)" a line, in a fixed
# order: the compilers, binutils, the C library, libstdc++, mingw-w64 and
# its runtime, cmake, make, tar, gzip and the zip writer (Python).  A
# package that is not installed prints as "(= none)".
set -euo pipefail
for package in gcc-12 g++-12 cpp-12 libgcc-12-dev libstdc++-12-dev binutils libc6-dev libc6 \
  gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix gcc-mingw-w64-base binutils-mingw-w64-x86-64 \
  mingw-w64-x86-64-dev mingw-w64-common cmake make tar gzip python3.11 python3.11-minimal \
  coreutils; do
  version=$(dpkg-query -W -f='${Version}' "$package" 2>/dev/null || true)
  printf '%s (= %s)\n' "$package" "${version:-none}"
done
