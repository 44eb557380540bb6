#!/bin/bash
# Builds the release archives of the committed tree (HEAD, never the working
# tree's uncommitted changes) into dist/:
#
#   zorep-VERSION-windows-x64.zip      zorep-VERSION/ with zorep.exe and
#                                      its console companion zorep.com
#                                      (both stripped), はじめにお読みください.txt
#                                      (docs/guide.ja.md), LICENSE.txt and
#                                      THIRD_PARTY_NOTICES.txt; texts in
#                                      UTF-8 with a byte-order mark and CR LF
#   zorep-VERSION-linux-x86_64.tar.gz  zorep-VERSION-linux-x86_64/ with the
#                                      static zorep, zorep.1, the READMEs of
#                                      docs/release/, sample.dat, LICENSE,
#                                      THIRD_PARTY_NOTICES.txt, the desktop
#                                      entry zorep.desktop, its icons
#                                      zorep-{48,128,256}.png and
#                                      install-desktop-entry.sh, which
#                                      installs them for one user
#   SHA256SUMS                         for both (sha256sum -c SHA256SUMS)
#   zorep-VERSION.buildinfo            the build record: the commit,
#                                      SOURCE_DATE_EPOCH, the checksums, the
#                                      build machine (architecture, Debian
#                                      suite and release, the archive's date,
#                                      the alternatives that chose a tool)
#                                      and the Debian package, with its
#                                      version, of every file the build read
#
# VERSION is the project's version in CMakeLists.txt.  The archives are
# reproducible: every date in them is that of the last commit
# (SOURCE_DATE_EPOCH), their files stand in a fixed order with fixed owners
# and modes, and the build does not see the folder it runs in, so two runs
# from two clones of one commit give the same bytes, in any folder and
# whatever GZIP, TAR_OPTIONS, ZIPOPT, TZ, the locale or the umask say.
#
# The build record is not a list kept by hand: the build runs under strace,
# which notes every file it opens and every program it starts, and
# scripts/build_record.py maps each to its Debian package (dpkg-query -S).
# build/release/build-files.txt keeps each file with its package.
#
# Usage: scripts/release.sh   (from any folder; builds in build/release/)
# (scripts/release.sh --traced is its own second half, which it runs under
# strace: the export, the builds and the archives.)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
work=$root/build/release
src=$work/src
dist=$root/dist
# Debian's Python; release_files.py runs isolated from the environment and
# without the site module, so that no .pth file of the machine's own
# packages takes part in making the archives.
python=/usr/bin/python3

if [ "${1:-}" != --traced ]; then
  scripts/deps.sh release >&2

  export LC_ALL=C TZ=UTC
  unset GZIP TAR_OPTIONS ZIPOPT ZIP
  umask 022
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct HEAD)
  export SOURCE_DATE_EPOCH
  if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
    echo "release.sh: the working tree has uncommitted changes; the release is built from HEAD without them" >&2
  fi
  rm -rf "$work" "$dist"
  mkdir -p "$work" "$dist"
  # Everything from the export of HEAD to the checksums runs traced: the
  # files opened (with the folder a relative name was opened in, and the
  # file it led to) and the programs started, successful calls only.
  strace -f -qq -z -y -xx --seccomp-bpf -e trace=execve,open,openat,openat2 \
    -o "$work/trace" "$root/scripts/release.sh" --traced

  # The build record: what it takes to make the same bytes again.
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$src/build/release-linux/CMakeCache.txt")
  record=$root/scripts/build_record.py
  # Not counted: the tree itself and its git folders (a worktree's stand
  # apart from it).
  "$python" "$record" files "$work/trace" "$root" "$(git rev-parse --path-format=absolute --git-dir)" \
    "$(git rev-parse --path-format=absolute --git-common-dir)" >"$work/read-files.txt"
  "$python" "$record" packages --why - <"$work/read-files.txt" >"$work/build-files.txt"
  {
    echo "Format: zorep-buildinfo 2"
    echo "Version: $version"
    echo "Commit: $(git rev-parse HEAD)"
    echo "Source-Date-Epoch: $SOURCE_DATE_EPOCH"
    echo "Checksums-Sha256:"
    sed 's/^/ /' "$dist/SHA256SUMS"
    "$python" "$record" fields - <"$work/read-files.txt"
  } >"$dist/zorep-$version.buildinfo"
  echo "== the build read $(wc -l <"$work/read-files.txt") files of" \
    "$(sed -n '/^Build-Environment:/,$p' "$dist/zorep-$version.buildinfo" | grep -c '^ ') packages" \
    "($(grep -c '(no package)$' "$work/build-files.txt") of no package: $work/build-files.txt)"
  if ! grep -qx 'Not-In-Archive: none' "$dist/zorep-$version.buildinfo"; then
    echo "release.sh: the build used package versions that Debian's archive no longer offers" \
      "(Not-In-Archive in the build record): upgrade them and release again" >&2
  fi
  echo "== $dist (version $version, dated $(date -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S UTC'))"
  (cd "$dist" && ls -l --time-style=+ . | tail -n +2 && cat SHA256SUMS)
  exit 0
fi

# A clean export of HEAD, built in a folder of its own.
mkdir -p "$src" "$work/stage"
git archive --format=tar HEAD | tar -x -C "$src"
# The build maps the export's folder away itself (CMakeLists.txt), so
# nothing of where it runs reaches the programs.
unset CXXFLAGS CFLAGS LDFLAGS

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
files=$root/scripts/release_files.py

# The notices of the libraries built into each program: our text, then
# each Debian package's copyright file and the licences they refer to.
notices() { # notices TARGET PACKAGE...
  local target=$1 package
  shift
  sed "s/@VERSION@/$version/g" "$src/docs/release/third-party-notices.txt" >"$target"
  for package in "$@"; do
    printf '\n\n%s\n%s\n\n' "== $package" "$(printf '=%.0s' $(seq 1 $((${#package} + 3))))" >>"$target"
    cat "/usr/share/doc/$package/copyright" >>"$target"
  done
  for license in GPL-3 LGPL-2.1; do
    printf '\n\n== %s (/usr/share/common-licenses/%s)\n\n' "$license" "$license" >>"$target"
    cat "/usr/share/common-licenses/$license" >>"$target"
  done
}

# Linux: the static program, stripped, with its manual page, documents,
# the sample save, desktop entry and icons.
linux_name=zorep-$version-linux-x86_64
linux_stage=$work/stage/$linux_name
mkdir -p "$linux_stage"
strip -o "$linux_stage/zorep" "$linux_build/zorep"
cp "$src/LICENSE" "$src/src/app/zorep.desktop" \
  "$src/src/app/install-desktop-entry.sh" "$linux_build"/zorep-{48,128,256}.png "$linux_stage/"
# The manual page names the archive's paths, not those of cmake --install.
"$python" -I -S "$files" manual "$linux_build/zorep.1" "$linux_stage/zorep.1"
cp "$src/examples/sample.dat" "$linux_stage/sample.dat"
for readme in README.md README.ja.md; do
  sed "s/@VERSION@/$version/g" "$src/docs/release/$readme" >"$linux_stage/$readme"
done
notices "$linux_stage/THIRD_PARTY_NOTICES.txt" libc6-dev gcc-12-base
chmod 0755 "$linux_stage" "$linux_stage/zorep" "$linux_stage/install-desktop-entry.sh"
chmod 0644 "$linux_stage/zorep.1" "$linux_stage/README.md" "$linux_stage/README.ja.md" \
  "$linux_stage/LICENSE" "$linux_stage/THIRD_PARTY_NOTICES.txt" "$linux_stage/sample.dat" \
  "$linux_stage/zorep.desktop" "$linux_stage"/zorep-{48,128,256}.png
tar -C "$work/stage" --sort=name --owner=0 --group=0 --numeric-owner \
    --mtime="@$SOURCE_DATE_EPOCH" --format=gnu -cf - "$linux_name" |
  gzip -9 -n >"$dist/$linux_name.tar.gz"

# Windows: zorep.exe and zorep.com as the build made them.  The link
# already strips them and writes no time stamp; should a symbol table be
# left, strip dates the image to SOURCE_DATE_EPOCH.  The zip holds one
# folder, so that "extract here" gives one folder too.
windows_name=zorep-$version-windows-x64
windows_stage=$work/stage/$windows_name
mkdir -p "$windows_stage"
for program in zorep.exe zorep.com; do
  cp "$windows_build/$program" "$windows_stage/$program"
  if [ -n "$(x86_64-w64-mingw32-nm "$windows_stage/$program" 2>/dev/null | head -n 1)" ]; then
    x86_64-w64-mingw32-strip --strip-all "$windows_stage/$program"
  fi
done
guide="$windows_stage/はじめにお読みください.txt"
"$python" -I -S "$files" text "$src/docs/guide.ja.md" "$guide" "$version"
"$python" -I -S "$files" text "$src/LICENSE" "$windows_stage/LICENSE.txt" "$version"
notices "$work/notices-windows.txt" mingw-w64-x86-64-dev gcc-mingw-w64-base
"$python" -I -S "$files" text "$work/notices-windows.txt" "$windows_stage/THIRD_PARTY_NOTICES.txt" "$version"
"$python" -I -S "$files" zip "$dist/$windows_name.zip" "$SOURCE_DATE_EPOCH" "zorep-$version" \
  "$windows_stage/zorep.exe" "$windows_stage/zorep.com" "$guide" "$windows_stage/LICENSE.txt" \
  "$windows_stage/THIRD_PARTY_NOTICES.txt"

(cd "$dist" && sha256sum "$windows_name.zip" "$linux_name.tar.gz" >SHA256SUMS)

