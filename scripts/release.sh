#!/bin/bash
# Builds the release archives of the committed tree (HEAD, never the working
# tree's uncommitted changes) into dist/:
#
#   zorep-VERSION-windows-x64.zip      zorep.exe (stripped),
#                                      はじめにお読みください.txt (docs/guide.ja.md),
#                                      LICENSE.txt; texts in UTF-8 with a
#                                      byte-order mark and CR LF
#   zorep-VERSION-linux-x86_64.tar.gz  zorep-VERSION-linux-x86_64/ with the
#                                      static zorep, zorep.1, README.md, LICENSE,
#                                      the desktop entry zorep.desktop, its
#                                      icons zorep-{48,128,256}.png and
#                                      install-desktop-entry.sh, which adds
#                                      them to one user's menus
#   SHA256SUMS                         for both (sha256sum -c SHA256SUMS)
#
# VERSION is the project's version in CMakeLists.txt.  The archives are
# reproducible: every date in them is that of the last commit
# (SOURCE_DATE_EPOCH), their files stand in a fixed order with fixed owners
# and modes, and the build does not see the folder it runs in, so two runs
# from two clones of one commit give the same bytes.
#
# Usage: scripts/release.sh   (from any folder; builds in build/release/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/deps.sh release >&2

export LC_ALL=C TZ=UTC
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct HEAD)
export SOURCE_DATE_EPOCH
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "release.sh: the working tree has uncommitted changes; the release is built from HEAD without them" >&2
fi

# A clean export of HEAD, built in a folder of its own.
work=$root/build/release
rm -rf "$work"
src=$work/src
mkdir -p "$src" "$work/stage"
git archive --format=tar HEAD | tar -x -C "$src"
# Neither the export's folder nor the build folders may reach the programs.
export CXXFLAGS="-ffile-prefix-map=$src/="

log=$work/build.log
build() { # build PRESET
  echo "== building the $1 preset from $(git rev-parse --short HEAD)"
  if ! (cd "$src" && cmake --preset "$1" && cmake --build --preset "$1") >>"$log" 2>&1; then
    tail -n 30 "$log"
    echo "release.sh: the $1 build failed (log: $log)"
    exit 1
  fi
}
build release-linux
build release-windows
linux_build=$src/build/release-linux
windows_build=$src/build/release-windows
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$linux_build/CMakeCache.txt")
[ -n "$version" ] || { echo "release.sh: no project version in $linux_build/CMakeCache.txt"; exit 1; }

dist=$root/dist
rm -rf "$dist"
mkdir -p "$dist"
python=/usr/bin/python3
files=$root/scripts/release_files.py

# Linux: the static program, stripped, with its manual page, documents,
# desktop entry and icons.
linux_name=zorep-$version-linux-x86_64
linux_stage=$work/stage/$linux_name
mkdir -p "$linux_stage"
strip -o "$linux_stage/zorep" "$linux_build/zorep"
cp "$linux_build/zorep.1" "$src/README.md" "$src/LICENSE" "$src/src/app/zorep.desktop" \
  "$src/src/app/install-desktop-entry.sh" "$linux_build"/zorep-{48,128,256}.png "$linux_stage/"
chmod 0755 "$linux_stage" "$linux_stage/zorep" "$linux_stage/install-desktop-entry.sh"
chmod 0644 "$linux_stage/zorep.1" "$linux_stage/README.md" "$linux_stage/LICENSE" \
  "$linux_stage/zorep.desktop" "$linux_stage"/zorep-{48,128,256}.png
tar -C "$work/stage" --sort=name --owner=0 --group=0 --numeric-owner \
    --mtime="@$SOURCE_DATE_EPOCH" --format=gnu -cf - "$linux_name" |
  gzip -9 -n >"$dist/$linux_name.tar.gz"

# Windows: zorep.exe as the build made it.  The link already strips it and
# writes no time stamp; should a symbol table be left, strip dates the
# image to SOURCE_DATE_EPOCH.
windows_name=zorep-$version-windows-x64
windows_stage=$work/stage/$windows_name
mkdir -p "$windows_stage"
cp "$windows_build/zorep.exe" "$windows_stage/zorep.exe"
if [ -n "$(x86_64-w64-mingw32-nm "$windows_stage/zorep.exe" 2>/dev/null | head -n 1)" ]; then
  x86_64-w64-mingw32-strip --strip-all "$windows_stage/zorep.exe"
fi
guide="$windows_stage/はじめにお読みください.txt"
"$python" "$files" text "$src/docs/guide.ja.md" "$guide" "$version"
"$python" "$files" text "$src/LICENSE" "$windows_stage/LICENSE.txt" "$version"
"$python" "$files" zip "$dist/$windows_name.zip" "$SOURCE_DATE_EPOCH" \
  "$windows_stage/zorep.exe" "$guide" "$windows_stage/LICENSE.txt"

(cd "$dist" && sha256sum "$windows_name.zip" "$linux_name.tar.gz" >SHA256SUMS)
echo "== $dist (version $version, dated $(date -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S UTC'))"
(cd "$dist" && ls -l --time-style=+ . | tail -n +2 && cat SHA256SUMS)
