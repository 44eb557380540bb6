#!/bin/bash
# Installs what building, testing, measuring and releasing zorep needs, from
# Debian's packages, when it is not there yet.  The one place in the
# repository that installs packages: every other script calls this one.
# Usage: deps.sh GROUP...
#   native       the Linux program and its tests (the default)
#   windows      the Windows build, Wine and the desktop tests
#   desktop      the Linux desktop dialogs' suite (zenity under Xvfb), the
#                check of the desktop entry, and the HTML page in Chromium
#   analyze      clang-tidy, cppcheck and clang-format
#   fuzz         clang with libFuzzer
#   release      what scripts/release.sh and scripts/check_release.sh need
#                (strace among them: the build record comes from a trace)
#   screenshots  what scripts/screenshots.sh needs (the windows group)
#   bench        what bench/compare.sh needs
#   all          every group that scripts/test.sh runs (all but bench)
set -euo pipefail

groups=("$@")
[ ${#groups[@]} -gt 0 ] || groups=(native)

packages=()
checks=()
# need PACKAGE CHECK: CHECK is a command, or an absolute path to a file.
need() {
  packages+=("$1")
  checks+=("$2")
}

add_group() {
  case $1 in
    native)
      need cmake cmake
      need make make
      need g++ g++
      need libgtest-dev /usr/include/gtest/gtest.h
      need python3 /usr/bin/python3
      # PyYAML: the unit tests' Lutris game files are checked against it.
      need python3-yaml /usr/lib/python3/dist-packages/yaml/__init__.py
      # The command line's suite sorts JSON exports as scripts do.
      need jq jq
      # The command line's suite parses the HTML page as a browser would.
      need python3-html5lib /usr/lib/python3/dist-packages/html5lib/__init__.py
      need valgrind valgrind
      need mandoc mandoc
      need man-db man
      # linux_faults.sh injects signals and failures into zorep's calls,
      # and gives a report an ACL and extended attributes to keep.
      need strace strace
      need acl setfacl
      need attr setfattr ;;
    windows)
      add_group native
      need g++-mingw-w64-x86-64 x86_64-w64-mingw32-g++-posix
      need g++-mingw-w64-i686 i686-w64-mingw32-g++-posix
      need googletest /usr/src/googletest/CMakeLists.txt
      need wine wine
      need wine64 /usr/lib/wine/wine64
      need xvfb Xvfb
      need xdotool xdotool
      need x11-xserver-utils xmodmap
      need imagemagick import
      need locales /usr/sbin/locale-gen
      need fonts-ipafont-gothic /usr/share/fonts/opentype/ipafont-gothic ;;
    desktop)
      # kdialog is left out: it brings in much of KDE, and the suite drives
      # zenity, which every other desktop uses.
      add_group native
      need xvfb Xvfb
      need xdotool xdotool
      need imagemagick import
      need locales /usr/sbin/locale-gen
      need fonts-ipafont-gothic /usr/share/fonts/opentype/ipafont-gothic
      need zenity zenity
      # A terminal window for the prompts where neither zenity nor kdialog
      # is there.
      need xterm xterm
      need desktop-file-utils desktop-file-validate
      # The page of --format=html in a real browser, headless.
      need chromium chromium ;;
    analyze)
      # The compile databases of the native and windows presets.
      add_group native
      need g++-mingw-w64-x86-64 x86_64-w64-mingw32-g++-posix
      need googletest /usr/src/googletest/CMakeLists.txt
      need clang-format clang-format
      need clang-tidy clang-tidy
      need cppcheck cppcheck ;;
    fuzz)
      need cmake cmake
      need make make
      need clang clang++
      need libclang-rt-14-dev /usr/lib/llvm-14/lib/clang/14.0.6/lib/linux/libclang_rt.fuzzer-x86_64.a ;;
    release)
      add_group native
      need g++-mingw-w64-x86-64 x86_64-w64-mingw32-g++-posix
      need binutils readelf
      need binutils-mingw-w64-x86-64 x86_64-w64-mingw32-objdump
      need libc6-dev /usr/lib/x86_64-linux-gnu/libc.a
      need python3 /usr/bin/python3
      need git git
      need tar tar
      need gzip gzip
      need unzip unzip
      need coreutils sha256sum
      need desktop-file-utils desktop-file-validate
      # The build runs under strace, which notes what it reads for the
      # build record; dpkg-query and apt-cache map that to packages.
      need strace strace
      need dpkg dpkg-query
      need apt apt-cache
      # check_release.sh lints the archive's manual page.
      need mandoc mandoc ;;
    screenshots)
      # Xvfb, Wine, xdotool and ImageMagick's import: the desktop suite's
      # tools; and Wine's Marlett font for the caption buttons.
      add_group windows
      need fonts-wine /usr/share/wine/fonts/marlett.ttf ;;
    bench)
      add_group native
      need libbenchmark-dev /usr/include/benchmark/benchmark.h
      need python3 /usr/bin/python3
      need strace strace
      need time /usr/bin/time
      need g++-mingw-w64-x86-64 x86_64-w64-mingw32-g++-posix
      need googletest /usr/src/googletest/CMakeLists.txt
      need hyperfine hyperfine ;;
    all)
      for group in native windows desktop analyze fuzz release screenshots; do add_group "$group"; done ;;
    *)
      echo "deps.sh: no group named $1" >&2
      exit 2 ;;
  esac
}
for group in "${groups[@]}"; do add_group "$group"; done

missing=()
for i in "${!checks[@]}"; do
  check=${checks[$i]}
  if [[ $check == /* ]]; then [ -e "$check" ] && continue; else command -v "$check" >/dev/null && continue; fi
  missing+=("${packages[$i]}")
done

sudo=""
[ "$(id -u)" = 0 ] || sudo=sudo
if [ ${#missing[@]} -gt 0 ]; then
  # Each package once, in the order first named.
  mapfile -t missing < <(printf '%s\n' "${missing[@]}" | awk '!seen[$0]++')
  echo "deps.sh: installing ${missing[*]}"
  $sudo apt-get update -q
  # With their recommendations, as Wine was proven to work with them.
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
fi

# Wine takes its code page from the locale: the desktop suite runs under
# ja_JP.UTF-8 (code page 932) and en_US.UTF-8 (code page 1252); the Linux
# desktop suite shows the dialogs in Japanese under ja_JP.UTF-8.
if grep -qxE 'windows|desktop|screenshots|all' <<<"$(printf '%s\n' "${groups[@]}")"; then
  generate=0
  for locale in ja_JP en_US; do
    if ! grep -qi "^$locale\.utf-\?8\$" <<<"$(locale -a 2>/dev/null)"; then
      $sudo sed -i "s/^# *\($locale.UTF-8 UTF-8\)/\1/" /etc/locale.gen
      grep -q "^$locale.UTF-8 UTF-8" /etc/locale.gen || echo "$locale.UTF-8 UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
      generate=1
    fi
  done
  [ $generate = 0 ] || $sudo locale-gen >/dev/null
fi
