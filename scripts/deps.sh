#!/bin/bash
# Installs what building and testing zorep needs, from Debian's packages,
# when it is not there yet.
# Usage: deps.sh native   (the Linux program and its tests)
#        deps.sh all      (also the Windows build, Wine and the desktop tests)
set -euo pipefail

packages=(cmake make g++ libgtest-dev)
checks=(cmake make g++ /usr/include/gtest/gtest.h)
if [ "${1:-native}" = all ]; then
  packages+=(clang-format clang-tidy cppcheck valgrind clang libclang-rt-14-dev googletest g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine wine64 xvfb xdotool imagemagick
             locales fonts-ipafont-gothic)
  checks+=(clang-format clang-tidy cppcheck valgrind clang++ /usr/lib/llvm-14/lib/clang/14.0.6/lib/linux/libclang_rt.fuzzer-x86_64.a /usr/src/googletest/CMakeLists.txt x86_64-w64-mingw32-g++-posix i686-w64-mingw32-g++-posix /usr/lib/wine/wine64
           Xvfb xdotool convert /usr/sbin/locale-gen /usr/share/fonts/opentype/ipafont-gothic)
fi

missing=0
for check in "${checks[@]}"; do
  if [[ $check == /* ]]; then [ -e "$check" ] || missing=1; else command -v "$check" >/dev/null || missing=1; fi
done

sudo=""
[ "$(id -u)" = 0 ] || sudo=sudo
if [ $missing = 1 ]; then
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${packages[@]}"
fi

# Wine takes its code page from the locale: the desktop suite runs under
# ja_JP.UTF-8 (code page 932) and en_US.UTF-8 (code page 1252).
if [ "${1:-native}" = all ]; then
  generate=0
  for locale in ja_JP en_US; do
    if ! locale -a 2>/dev/null | grep -qi "^$locale\.utf-\?8\$"; then
      $sudo sed -i "s/^# *\($locale.UTF-8 UTF-8\)/\1/" /etc/locale.gen
      grep -q "^$locale.UTF-8 UTF-8" /etc/locale.gen || echo "$locale.UTF-8 UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
      generate=1
    fi
  done
  [ $generate = 0 ] || $sudo locale-gen >/dev/null
fi
