#!/bin/bash
# Checks the release of the committed tree (HEAD) as a player would get it:
# runs scripts/release.sh in two fresh clones and checks that
#  - both give the same bytes (SHA256SUMS, the archives themselves and the
#    build record), though the second clone stands in a folder whose name
#    holds a blank and letters outside ASCII, is checked out with
#    core.autocrlf=true, and runs with GZIP=--rsyncable, TAR_OPTIONS,
#    ZIPOPT, another TZ and locale and the umask 077;
#  - the zip holds one folder zorep-VERSION/, and its Japanese name both as
#    UTF-8 with the flag and in an Info-ZIP Unicode Path field;
#  - the Linux archive's READMEs link only to what it ships, and their
#    examples work on the shipped sample;
#  - the archives hold exactly the files they should, in their order, and
#    SHA256SUMS verifies with sha256sum -c;
#  - the zip's texts are UTF-8 with a byte-order mark and CR LF line ends;
#  - zorep.exe is stripped (no .debug section, no symbol table), is marked
#    terminal-server aware (DllCharacteristics 0x8000, the linker's
#    --tsaware), carries no time stamp (Time/Date 0) and the version in its
#    version information;
#  - the Linux zorep has no NEEDED entry, says its version with an empty
#    environment, and exports the sample save with an empty environment to
#    the same bytes as a dynamic build of the same commit;
#  - CHANGELOG.md's newest entry is the version, and the manual page renders
#    without a warning;
#  - the Linux archive's install-desktop-entry.sh adds a valid desktop entry
#    naming its zorep, and the icons, for one user, and removes them again;
#  - cmake --install puts exactly the expected files under a DESTDIR.
# Every failure is named; the status is 1 if any check fails.
#
# Usage: scripts/check_release.sh [BUILDINFO]   (from any folder)
# With BUILDINFO, the build record of an earlier release of the same
# commit, the archives must have its checksums too; when they do not, the
# packages whose versions differ are named.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/deps.sh release >&2 || exit 1
export LC_ALL=C TZ=UTC

mkdir -p build
tmp=$(mktemp -d "$root/build/check-release.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
commit=$(git rev-parse HEAD)
reference=${1:-}

passed=0
failed=0
pass() {
  echo "PASS $*"
  passed=$((passed + 1))
}
fail() {
  echo "FAIL $*"
  failed=$((failed + 1))
}
finish() {
  echo "$passed passed, $failed failed"
  [ $failed = 0 ]
  exit
}

# --- Two releases from two fresh clones -------------------------------------
echo "== scripts/release.sh in two fresh clones of $(git rev-parse --short HEAD)"
# The second clone: a folder name with a blank and letters outside ASCII,
# CR LF text files, and an environment that tar, gzip and zip writers read.
second="$tmp/second clone ゾレップ"
if ! { git clone -q --no-hardlinks "$root" "$tmp/first" &&
       git -C "$tmp/first" checkout -q --detach "$commit" &&
       "$tmp/first/scripts/release.sh"; } >"$tmp/first.log" 2>&1; then
  tail -n 20 "$tmp/first.log"
  fail "release.sh in the first clone (log above)"
  finish
fi
if ! { git -c core.autocrlf=true clone -q --no-hardlinks "$root" "$second" &&
       git -C "$second" -c core.autocrlf=true checkout -q --detach "$commit" &&
       (umask 077 && GZIP=--rsyncable TAR_OPTIONS=--owner=1234 ZIPOPT=-9 ZIP=-9 TZ=Asia/Tokyo \
          LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 "$second/scripts/release.sh"); } >"$tmp/second.log" 2>&1; then
  tail -n 20 "$tmp/second.log"
  fail "release.sh in the second clone, in a folder with a blank, with core.autocrlf=true (log above)"
  finish
fi
dist=$tmp/first/dist
if cmp -s "$dist/SHA256SUMS" "$second/dist/SHA256SUMS" &&
   diff -r "$dist" "$second/dist" >/dev/null; then
  pass "two clones give the same archives and build record, one in a folder with a blank, with CR LF checked out and another environment"
else
  fail "two clones give different archives:"
  diff "$dist/SHA256SUMS" "$second/dist/SHA256SUMS"
fi
sed 's/^/     /' "$dist/SHA256SUMS"
if (cd "$dist" && sha256sum --quiet -c SHA256SUMS); then
  pass "sha256sum -c SHA256SUMS"
else
  fail "sha256sum -c SHA256SUMS"
fi

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$tmp/first/build/release/src/build/release-linux/CMakeCache.txt")
zip=$dist/zorep-$version-windows-x64.zip
tarball=$dist/zorep-$version-linux-x86_64.tar.gz
top=zorep-$version-linux-x86_64
buildinfo=$dist/zorep-$version.buildinfo
if [ -n "$version" ] && [ -f "$zip" ] && [ -f "$tarball" ] && [ -f "$buildinfo" ] &&
   [ "$(ls "$dist" | LC_ALL=C sort | tr '\n' ' ')" = "SHA256SUMS $(basename "$tarball") $(basename "$zip") $(basename "$buildinfo") " ]; then
  pass "dist/ holds the two archives of version $version, SHA256SUMS and the build record"
else
  fail "dist/ should hold the two archives of version ${version:-?}, SHA256SUMS and zorep-${version:-?}.buildinfo: $(ls "$dist" | tr '\n' ' ')"
  finish
fi
if grep -qx "Commit: $commit" "$buildinfo" && grep -q '^ libc6-dev (= [0-9]' "$buildinfo" &&
   grep -q '^ mingw-w64-x86-64-dev (= [0-9]' "$buildinfo" &&
   grep -qxF " $(head -n 1 "$dist/SHA256SUMS")" "$buildinfo"; then
  pass "the build record names the commit, the checksums and the packages"
else
  fail "the build record: $(head -n 12 "$buildinfo" | tr '\n' '|')"
fi
# An earlier build record of the same commit: the same checksums, or the
# packages that differ.
if [ -n "$reference" ]; then
  if diff <(sed -n '/^Checksums-Sha256:/,/^Build-Environment:/p' "$reference") \
          <(sed -n '/^Checksums-Sha256:/,/^Build-Environment:/p' "$buildinfo") >/dev/null; then
    pass "the archives have the checksums of $reference"
  else
    fail "the archives differ from those of $reference; packages that differ:"
    diff <(sed -n '/^Build-Environment:/,$p' "$reference") <(sed -n '/^Build-Environment:/,$p' "$buildinfo") |
      grep '^[<>]' | sed 's/^</     then:/; s/^>/     now: /'
  fi
fi
if cmake -DCHANGELOG="$tmp/first/CHANGELOG.md" -DVERSION="$version" -P "$tmp/first/cmake/check-changelog.cmake" >/dev/null 2>"$tmp/changelog.err"; then
  pass "CHANGELOG.md starts with $version"
else
  fail "CHANGELOG.md: $(tr '\n' ' ' <"$tmp/changelog.err" | sed 's/  */ /g')"
fi

# --- The Windows zip --------------------------------------------------------
folder=zorep-$version
expected_zip=$(printf '%s\n' "$folder/" "$folder/zorep.exe" "$folder/はじめにお読みください.txt" \
  "$folder/LICENSE.txt" "$folder/THIRD_PARTY_NOTICES.txt")
listed=$(/usr/bin/python3 -c 'import sys, zipfile; print("\n".join(zipfile.ZipFile(sys.argv[1]).namelist()))' "$zip")
if [ "$listed" = "$expected_zip" ]; then
  pass "the zip holds $folder/ with zorep.exe, はじめにお読みください.txt, LICENSE.txt, THIRD_PARTY_NOTICES.txt"
else
  fail "the zip's files: $(echo "$listed" | tr '\n' ' ')"
fi
if /usr/bin/python3 - "$zip" <<'EOF'; then
import struct, sys, zipfile, zlib
checked = 0
for info in zipfile.ZipFile(sys.argv[1]).infolist():
    if info.filename.isascii():
        continue
    utf8 = info.filename.encode("utf-8")
    extra, found = info.extra, None
    while len(extra) >= 4:
        tag, size = struct.unpack("<HH", extra[:4])
        if tag == 0x7075:
            version, crc = struct.unpack("<BI", extra[4:9])
            found = (version, crc, extra[9:4 + size])
        extra = extra[4 + size:]
    if not (info.flag_bits & 0x800) or found != (1, zlib.crc32(utf8), utf8):
        sys.exit(1)
    checked += 1
sys.exit(0 if checked == 1 else 1)
EOF
  pass "the Japanese name is UTF-8 with the flag, and again in an Info-ZIP Unicode Path field"
else
  fail "the Japanese name lacks the UTF-8 flag or a right Info-ZIP Unicode Path field"
fi
# Unpacked as the zip's UTF-8 names say (the C locale would escape them).
mkdir -p "$tmp/windows" && LC_ALL=C.UTF-8 unzip -q "$zip" -d "$tmp/windows"
for text in はじめにお読みください.txt LICENSE.txt THIRD_PARTY_NOTICES.txt; do
  if /usr/bin/python3 - "$tmp/windows/$folder/$text" <<'EOF'; then
import sys
data = open(sys.argv[1], "rb").read()
body = data[3:]
ok = (data.startswith(b"\xef\xbb\xbf") and body.endswith(b"\r\n")
      and body.count(b"\n") == body.count(b"\r\n") and body.count(b"\r") == body.count(b"\r\n"))
body.decode("utf-8")
sys.exit(0 if ok else 1)
EOF
    pass "$text: UTF-8 with a byte-order mark and CR LF"
  else
    fail "$text: not UTF-8 with a byte-order mark and CR LF only"
  fi
done
exe=$tmp/windows/$folder/zorep.exe
headers=$(x86_64-w64-mingw32-objdump -h "$exe")
private=$(x86_64-w64-mingw32-objdump -p "$exe")
if echo "$headers" | grep -q '\.debug'; then
  fail "zorep.exe is not stripped: it has sections $(echo "$headers" | grep -o '\.debug[a-z_]*' | tr '\n' ' ')"
elif [ -n "$(x86_64-w64-mingw32-nm "$exe" 2>/dev/null)" ]; then
  fail "zorep.exe is not stripped: it has a symbol table"
else
  pass "zorep.exe is stripped (no .debug section, no symbol table)"
fi
characteristics=$(echo "$private" | awk '/^DllCharacteristics/ { print $2 }')
if [ -n "$characteristics" ] && (((16#$characteristics & 0x8000) != 0)); then
  pass "zorep.exe is terminal-server aware (DllCharacteristics $characteristics)"
else
  fail "zorep.exe lacks TERMINAL_SERVER_AWARE (0x8000) in DllCharacteristics ${characteristics:-?}: link with --tsaware (the Windows hardening work)"
fi
stamp=$(echo "$private" | sed -n 's/^Time\/Date[[:space:]]*//p')
if [ "$stamp" = "Thu Jan  1 00:00:00 1970" ]; then
  pass "zorep.exe carries no time stamp (Time/Date 0)"
else
  fail "zorep.exe carries the time stamp $stamp, not 0: link with --no-insert-timestamp (the Windows hardening work)"
fi

file_version=$(/usr/bin/python3 - "$exe" <<'EOF'
import re, sys
data = open(sys.argv[1], "rb").read()
# The version block's strings are UTF-16: "FileVersion", padding, the value.
for start in (0, 1):
    text = data[start:].decode("utf-16-le", errors="replace")
    found = re.search("FileVersion\0+([0-9][0-9.]*)", text)
    if found:
        print(found.group(1))
        break
EOF
)
if [ "$file_version" = "$version" ]; then
  pass "zorep.exe's version information says $version"
else
  fail "zorep.exe's version information says ${file_version:-nothing}, not $version: the .rc should take PROJECT_VERSION (the Windows hardening work)"
fi

# --- The Linux archive ------------------------------------------------------
listed=$(tar -tzf "$tarball")
expected_tar=$(printf '%s\n' "$top/" "$top/LICENSE" "$top/README.ja.md" "$top/README.md" \
  "$top/THIRD_PARTY_NOTICES.txt" "$top/install-desktop-entry.sh" "$top/sample.dat" \
  "$top/zorep" "$top/zorep-128.png" "$top/zorep-256.png" "$top/zorep-48.png" "$top/zorep.1" \
  "$top/zorep.desktop")
if [ "$listed" = "$expected_tar" ]; then
  pass "the tar.gz holds $top/ with LICENSE, both READMEs, the notices, install-desktop-entry.sh, sample.dat, zorep, its icons, zorep.1, zorep.desktop"
else
  fail "the tar.gz's files: $(echo "$listed" | tr '\n' ' ')"
fi
mkdir -p "$tmp/readmes" && tar -xzf "$tarball" -C "$tmp/readmes"
unlinked=$(for readme in "$tmp/readmes/$top"/README*.md; do
  grep -o '](\([^)]*\))' "$readme" | sed 's/^](//; s/)$//' | while read -r target; do
    [ -e "$tmp/readmes/$top/${target%%#*}" ] || echo "$(basename "$readme") -> $target"
  done
done)
if [ -z "$unlinked" ] && grep -q '@VERSION@' "$tmp/first/docs/release/README.md" &&
   ! grep -q '@VERSION@' "$tmp/readmes/$top/README.md" "$tmp/readmes/$top/README.ja.md"; then
  pass "the tar.gz's READMEs name the version and link only to files it ships"
else
  fail "the tar.gz's READMEs: ${unlinked:-the version is not filled in}"
fi
sample_run=$tmp/sample-run
mkdir -p "$sample_run" && cp "$tmp/readmes/$top/sample.dat" "$sample_run/"
if (cd "$sample_run" && printf '%s\n%s\n' sample.dat report | env -i "$tmp/readmes/$top/zorep" >/dev/null 2>&1
    [ "$(stat -c %s report.txt 2>/dev/null)" = 5278 ] &&
      "$tmp/readmes/$top/zorep" --format=csv sample.dat sample.csv && [ -s sample.csv ]); then
  pass "the READMEs' examples on the shipped sample.dat work as written"
else
  fail "the READMEs' examples on the shipped sample.dat"
fi
owners=$(tar -tvzf "$tarball" | awk '{ print $2 }' | sort -u)
[ "$owners" = 0/0 ] && pass "every file of the tar.gz belongs to 0/0" || fail "owners in the tar.gz: $owners"
mkdir -p "$tmp/linux" && tar -xzf "$tarball" -C "$tmp/linux"
zorep=$tmp/linux/$top/zorep
if ! readelf -h "$zorep" >/dev/null 2>&1; then
  fail "$top/zorep is not an ELF program"
elif readelf -d "$zorep" | grep -q NEEDED; then
  fail "$top/zorep needs shared libraries: $(readelf -d "$zorep" | grep NEEDED | grep -o '\[.*\]' | tr '\n' ' ')"
elif readelf -l "$zorep" | grep -q INTERP; then
  fail "$top/zorep names a program interpreter"
else
  pass "$top/zorep is static: no NEEDED entry, no interpreter"
fi
if groff -k -Tutf8 -man -ww -z "$tmp/linux/$top/zorep.1" 2>"$tmp/groff.err" && [ ! -s "$tmp/groff.err" ] &&
   grep -q "zorep $version" "$tmp/linux/$top/zorep.1"; then
  pass "zorep.1 names version $version and renders without a warning"
else
  fail "zorep.1: $(head -n 3 "$tmp/groff.err" | tr '\n' ' ')"
fi

# The desktop entry for one user, from a folder whose name needs quoting.
unpacked="$tmp/a folder's \$name"
mkdir -p "$unpacked" && tar -xzf "$tarball" -C "$unpacked"
data=$tmp/desktop-data
entry=$data/applications/zorep.desktop
if XDG_DATA_HOME=$data "$unpacked/$top/install-desktop-entry.sh" >"$tmp/desktop.log" 2>&1 &&
   grep -qxF "Exec=\"$tmp/a folder's \\\\\$name/$top/zorep\" %f" "$entry" &&
   { ! command -v desktop-file-validate >/dev/null || desktop-file-validate "$entry" >>"$tmp/desktop.log" 2>&1; } &&
   cmp -s "$data/icons/hicolor/256x256/apps/zorep.png" "$unpacked/$top/zorep-256.png" &&
   [ -f "$data/icons/hicolor/48x48/apps/zorep.png" ] && [ -f "$data/icons/hicolor/128x128/apps/zorep.png" ] &&
   XDG_DATA_HOME=$data "$unpacked/$top/install-desktop-entry.sh" --remove >>"$tmp/desktop.log" 2>&1 &&
   [ -z "$(find "$data" -name 'zorep*')" ]; then
  pass "install-desktop-entry.sh adds a valid entry naming its zorep and the icons, and removes them"
else
  fail "install-desktop-entry.sh: $(tr '\n' ' ' <"$tmp/desktop.log") (Exec line: $(grep -s '^Exec=' "$entry"))"
fi

output=$(cd "$tmp" && timeout 10 env -i "$zorep" --version </dev/null 2>&1)
status=$?
if [ $status = 0 ] && echo "$output" | grep -q "$version"; then
  pass "env -i zorep --version: $(echo "$output" | head -n 1)"
else
  fail "env -i zorep --version: status $status, it printed $(echo "$output" | head -n 2 | tr '\n' ' ') (the Linux player work adds --version)"
fi

# A dynamic build of the same commit: the reference for the report, and the
# build that cmake --install installs.
native=$tmp/native
if (cmake -S "$tmp/first" -B "$native" -DCMAKE_BUILD_TYPE=Release -DZOREP_BUILD_TESTS=OFF \
      -DCMAKE_INSTALL_PREFIX=/usr &&
    cmake --build "$native" --target zorep desktop_icons -j 2) >"$tmp/native.log" 2>&1; then
  for program in static dynamic; do
    run=$tmp/run-$program
    mkdir -p "$run"
    cp "$tmp/first/examples/sample.dat" "$run/game.dat"
    binary=$zorep
    [ $program = dynamic ] && binary=$native/zorep
    (cd "$run" && printf '%s\n%s\n' "$run/game.dat" report | env -i "$binary" >"$run/stdout" 2>"$run/stderr")
    echo $? >"$run/status"
  done
  report=$tmp/run-static/report.txt
  if [ "$(cat "$tmp/run-static/status")" = 1 ] && [ -f "$report" ] && [ "$(stat -c %s "$report")" = 5278 ] &&
     cmp -s "$report" "$tmp/run-dynamic/report.txt" && [ -f "$tmp/run-static/zorep.ini" ]; then
    pass "env -i: the static zorep exports the sample save to the dynamic build's 5,278 bytes and writes zorep.ini"
  else
    fail "env -i: the static zorep's export (status $(cat "$tmp/run-static/status"), report $(stat -c %s "$report" 2>/dev/null || echo missing), the dynamic build's $(stat -c %s "$tmp/run-dynamic/report.txt" 2>/dev/null || echo missing)):"
    tail -n 5 "$tmp/run-static/stderr"
  fi

  # cmake --install into a DESTDIR.
  DESTDIR=$tmp/destdir cmake --install "$native" >"$tmp/install.log" 2>&1
  installed=$(cd "$tmp/destdir" && find . -type f -o -type l | sort)
  expected=$(printf '%s\n' ./usr/bin/zorep ./usr/share/doc/zorep/CHANGELOG.md ./usr/share/doc/zorep/LICENSE \
                               ./usr/share/doc/zorep/README.md ./usr/share/doc/zorep/README.ja.md \
                               ./usr/share/man/man1/zorep.1 \
                               ./usr/share/applications/zorep.desktop \
                               ./usr/share/icons/hicolor/{48x48,128x128,256x256}/apps/zorep.png | sort)
  echo "$installed" | sed 's/^/     /'
  if [ "$installed" = "$expected" ] && [ -x "$tmp/destdir/usr/bin/zorep" ] &&
     ! readelf -S "$tmp/destdir/usr/bin/zorep" | grep -q '\.symtab' &&
     grep -q '/usr/share/doc/zorep' "$tmp/destdir/usr/share/man/man1/zorep.1"; then
    pass "cmake --install puts the stripped bin/zorep, share/man/man1/zorep.1 (naming the prefix's paths), share/doc/zorep/ with both READMEs, the desktop entry and icons in place"
  else
    fail "cmake --install installed other files than the stripped bin/zorep, share/man/man1/zorep.1, share/doc/zorep/{CHANGELOG.md,LICENSE,README.md,README.ja.md}, share/applications/zorep.desktop, share/icons/hicolor/{48x48,128x128,256x256}/apps/zorep.png"
  fi
else
  tail -n 20 "$tmp/native.log"
  fail "the dynamic build of the same commit"
fi

finish
