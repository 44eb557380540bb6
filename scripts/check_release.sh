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
#  - zorep.exe and zorep.com (of the console subsystem, zorep.exe of the
#    graphical one, each named in its version block) are each
#    stripped (no .debug section, no symbol table), are marked
#    terminal-server aware (DllCharacteristics 0x8000, the linker's
#    --tsaware), carry no time stamp (Time/Date 0) and the version in their
#    version information;
#  - the build record has every field (the machine, the archive's date,
#    the alternatives, the packages), every package that the build's
#    dependency files, its links (again, with the linker's --trace), CMake,
#    the programs it calls (and their libraries) and the notices name is
#    in it at its installed version, it names the alternatives that chose
#    the compilers, and the comparison of two records names a changed
#    package or alternative and nothing else; a recorded version that
#    Debian's archive no longer offers is a warning;
#  - the Linux zorep has no NEEDED entry, is a static PIE (ELF type DYN)
#    with full RELRO (GNU_RELRO, BIND_NOW), a stack that is not executable
#    and the stack guard in its own functions, says its version with an
#    empty environment, and exports the sample save with an empty
#    environment to the same bytes as a dynamic build of the same commit;
#  - CHANGELOG.md's newest entry is the version, and the manual page renders
#    and lints without a warning, naming the archive's paths, none of
#    /usr/local;
#  - the Linux archive's install-desktop-entry.sh installs zorep, its
#    manual page, a valid desktop entry naming that zorep, the icons and
#    documents into a home of its own; the entry still starts zorep once
#    the unpacked folder is deleted; a second and third run, from another
#    unpacked copy, replace the files in place; $XDG_DATA_HOME is honoured
#    when absolute; and --remove leaves nothing of zorep;
#  - cmake --install puts exactly the expected files under a DESTDIR.
# Every failure is named; the status is 1 if any check fails.
#
# Usage: scripts/check_release.sh [BUILDINFO]   (from any folder)
# With BUILDINFO, the build record of an earlier release of the same
# commit, the archives must have its checksums too, and every package,
# alternative and machine field whose value differs from that record is
# named (scripts/build_record.py compare).
set -uo pipefail
# The earlier record, named from the folder this was started in.
reference=${1:+$(realpath -- "$1")}
if [ -n "$reference" ] && [ ! -f "$reference" ]; then
  echo "check_release.sh: no build record $1" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/deps.sh release >&2 || exit 1
export LC_ALL=C TZ=UTC

mkdir -p build
tmp=$(mktemp -d "$root/build/check-release.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
commit=$(git rev-parse HEAD)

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
warned=0
warn() {
  echo "WARN $*"
  warned=$((warned + 1))
}
finish() {
  echo "$passed passed, $failed failed$([ $warned = 0 ] || echo ", $warned warnings")"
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
# --- The build record ------------------------------------------------------
record_tool=$tmp/first/scripts/build_record.py
field() { sed -n "s/^$1: //p" "$2"; }                  # field NAME RECORD
lines() { awk -v f="$1:" '$1 == f { on = 1; next } /^[^ ]/ { on = 0 } on { sub(/^ /, ""); print }' "$2"; }
missing_fields=""
for name in Format Version Commit Source-Date-Epoch Checksums-Sha256 Build-Architecture \
            Build-Distribution Build-Suite Build-Release Archive-Date Archives Not-In-Archive \
            Alternatives Build-Environment; do
  grep -q "^$name:" "$buildinfo" || missing_fields="$missing_fields $name"
done
if [ -z "$missing_fields" ] && [ "$(field Format "$buildinfo")" = "zorep-buildinfo 2" ] &&
   [ "$(field Commit "$buildinfo")" = "$commit" ] && [ "$(field Version "$buildinfo")" = "$version" ] &&
   [ "$(lines Checksums-Sha256 "$buildinfo")" = "$(cat "$dist/SHA256SUMS")" ] &&
   [ "$(field Build-Architecture "$buildinfo")" = "$(dpkg --print-architecture)" ] &&
   [ "$(field Build-Suite "$buildinfo")" = "$(. /etc/os-release && echo "$VERSION_CODENAME")" ] &&
   [ "$(field Build-Release "$buildinfo")" = "$(cat /etc/debian_version)" ] &&
   grep -qx '[0-9]\{8\}T[0-9]\{6\}Z' <<<"$(field Archive-Date "$buildinfo")" &&
   [ -n "$(lines Archives "$buildinfo")" ] && [ -n "$(lines Alternatives "$buildinfo")" ] &&
   [ "$(lines Build-Environment "$buildinfo" | grep -vc '^[a-z0-9][a-z0-9+.:-]* (= [^ ]*)$')" = 0 ]; then
  pass "the build record names the commit, the checksums, Build-Architecture $(field Build-Architecture "$buildinfo"), $(field Build-Distribution "$buildinfo") $(field Build-Suite "$buildinfo") $(field Build-Release "$buildinfo"), Archive-Date $(field Archive-Date "$buildinfo"), $(lines Alternatives "$buildinfo" | wc -l) alternatives and $(lines Build-Environment "$buildinfo" | wc -l) packages"
else
  fail "the build record lacks or misstates fields (missing:${missing_fields:- none}):"
  sed -n '1,/^Build-Environment:/p' "$buildinfo" | sed 's/^/     /'
fi
if [ "$(field Not-In-Archive "$buildinfo")" = none ]; then
  pass "every recorded version is one that Debian's archive offered at $(field Archive-Date "$buildinfo") (apt's indexes of $(lines Archives "$buildinfo" | awk '{ print $2 }' | tr '\n' ' ' | sed 's/ $//'))"
else
  # The build machine's packages, not the release, are behind: a release
  # for others is built once they are brought up to date.
  warn "the build used $(lines Not-In-Archive "$buildinfo" | wc -l) versions that Debian's archive of $(field Archive-Date "$buildinfo") no longer offers (Not-In-Archive; a rebuild takes them from snapshot.debian.org by version); upgrade them before a release:"
  lines Not-In-Archive "$buildinfo" | tr '\n' ' ' | fold -s -w 100 | sed 's/^/     /'
  echo
fi

# What the build reads, found another way than the trace behind the record:
# the compiler's dependency files, the files each link takes, the files
# CMake read, the programs called (with each one's libraries) and the
# files copied into the notices.  Each of their packages must be recorded,
# at the version installed.
builds=$tmp/first/build/release/src/build
listed=$tmp/dependency-listed.txt
setting() { # setting NAME BUILD: a CMake variable of the build, from its cache or compiler files
  { sed -n "s/^$1:[A-Z]*=//p" "$2/CMakeCache.txt"
    sed -n "s/^set($1 \"\(.*\)\")\$/\1/p" "$2"/CMakeFiles/[0-9]*/CMake*Compiler.cmake; } 2>/dev/null | head -n 1
}
program_files() { # program_files PROGRAM...: each program and the libraries it loads
  local program
  for program in "$@"; do
    program=$(command -v "$program" 2>/dev/null) || continue
    echo "$program"
    ldd "$program" 2>/dev/null | sed -n 's/.*=> \(\/[^ ]*\) .*/\1/p; s/^[[:space:]]*\(\/[^ ]*\) (.*/\1/p'
  done
}
{
  find "$builds/release-linux" "$builds/release-windows" -path '*CMakeFiles*' -name '*.o.d' -exec cat {} + |
    tr ' \\' '\n\n' | grep '^/' | grep -v ':$'
  for preset in release-linux release-windows; do
    build=$builds/$preset
    grep -o '"/[^"]*"' "$build/CMakeFiles/Makefile.cmake" | tr -d '"'
    # The link again, with the linker naming each file it takes.
    link=$(grep -- ' -o zorep' "$build/CMakeFiles/zorep.dir/link.txt" | sed 's/ -o zorep\(\.exe\)\{0,1\} / -o relinked\1 /')
    (cd "$build" && eval "$link -Wl,--trace") 2>&1 | sed 's/^(\(.*\))[^)]*$/\1/' | grep '^/'
    compiler=$(setting CMAKE_CXX_COMPILER "$build")
    programs=("$compiler")
    for tool in CMAKE_AR CMAKE_RANLIB CMAKE_STRIP CMAKE_LINKER CMAKE_RC_COMPILER CMAKE_MAKE_PROGRAM CMAKE_COMMAND; do
      value=$(setting $tool "$build")
      [ -n "$value" ] && programs+=("$value")
    done
    for part in cc1plus as ld collect2; do
      programs+=("$("$compiler" -print-prog-name=$part)")
    done
    # windres preprocesses zorep.rc with the gcc of its own name,
    # whichever the alternatives make that.
    rc=$(setting CMAKE_RC_COMPILER "$build")
    if [ -n "$rc" ]; then
      programs+=("${rc%windres}gcc" "$("${rc%windres}gcc" -print-prog-name=cc1)")
    fi
    program_files "${programs[@]}"
  done
  # The programs release.sh runs itself, and the zip writer's module.
  program_files bash git tar gzip sed cp chmod sha256sum seq strip x86_64-w64-mingw32-nm \
    x86_64-w64-mingw32-strip /usr/bin/python3
  /usr/bin/python3 -c 'import zipfile; print(zipfile.__file__)'
} >"$listed.raw" 2>/dev/null
tar -xzOf "$tarball" "$top/THIRD_PARTY_NOTICES.txt" >"$tmp/notices-linux.txt"
/usr/bin/python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); sys.stdout.write(z.read(sys.argv[2]).decode("utf-8-sig"))' \
  "$zip" "zorep-$version/THIRD_PARTY_NOTICES.txt" | tr -d '\r' >"$tmp/notices-windows.txt"
{
  cat "$listed.raw"
  # The files copied into the notices.
  sed -n 's/^== \([a-z0-9][a-z0-9+.-]*\)$/\/usr\/share\/doc\/\1\/copyright/p; s/^== [A-Z].* (\(\/usr\/share\/common-licenses\/[^)]*\))$/\1/p' \
    "$tmp/notices-linux.txt" "$tmp/notices-windows.txt"
} | LC_ALL=C sort -u >"$listed"
/usr/bin/python3 "$record_tool" packages - <"$listed" >"$tmp/dependency-packages.txt"
lines Build-Environment "$buildinfo" >"$tmp/recorded-packages.txt"
unrecorded=$(LC_ALL=C comm -23 <(LC_ALL=C sort "$tmp/dependency-packages.txt") <(LC_ALL=C sort "$tmp/recorded-packages.txt"))
if [ -s "$tmp/dependency-packages.txt" ] && [ -z "$unrecorded" ] &&
   grep -q "^/usr/include/" "$listed" && grep -q '/copyright$' "$listed" && grep -q '/zipfile' "$listed"; then
  pass "the $(wc -l <"$tmp/dependency-packages.txt") packages of the $(wc -l <"$listed") files that the dependency files, the links, CMake, the programs called and the notices name are all in the record, at their installed versions (among them $(grep -o '^\(zlib1g\|libpython3[.0-9]*-minimal\|linux-libc-dev\|base-files\|gcc-[0-9]*-base\|binutils-x86-64-linux-gnu\|libbinutils\|cmake-data\|gcc-mingw-w64-x86-64-[a-z0-9]*\) ' "$tmp/dependency-packages.txt" | tr -d ' ' | tr '\n' ' ' | sed 's/ $//'))"
else
  fail "packages that the build reads but the record lacks or names at another version:"
  echo "${unrecorded:-     (no dependency files found)}" | sed 's/^/     /'
fi
# The alternatives that chose a program the build ran, as they stand now.
unchosen=""
for program in "$(setting CMAKE_CXX_COMPILER "$builds/release-linux")" \
               "$(setting CMAKE_RC_COMPILER "$builds/release-windows" | sed 's/windres$/gcc/')"; do
  target=$(command -v "$program")
  while [ -L "$target" ]; do
    next=$(readlink "$target")
    case $next in /*) ;; *) next=$(dirname "$target")/$next ;; esac
    if [ "$(dirname "$next")" = /etc/alternatives ]; then
      name=$(basename "$next")
      grep -qxF "$name $(readlink "$next")" <<<"$(lines Alternatives "$buildinfo")" || unchosen="$unchosen $name"
    fi
    target=$next
  done
done
if [ -z "$unchosen" ] && grep -q '^x86_64-w64-mingw32-gcc /' <<<"$(lines Alternatives "$buildinfo")"; then
  pass "the record names the alternatives that chose the compilers: $(lines Alternatives "$buildinfo" | tr '\n' ';' | sed 's/;$//; s/;/; /g')"
else
  fail "the record's alternatives ($(lines Alternatives "$buildinfo" | tr '\n' ';')) lack the choice of${unchosen:- x86_64-w64-mingw32-gcc}"
fi
# The comparison names what differs, and only that.
/usr/bin/python3 "$record_tool" compare "$buildinfo" "$buildinfo" >"$tmp/same.txt"
same_status=$?
changed_package=$(lines Build-Environment "$buildinfo" | awk '$1 == "zlib1g" { print $1 }')
changed_package=${changed_package:-$(lines Build-Environment "$buildinfo" | awk 'NR == 1 { print $1 }')}
sed "s/^ $changed_package (= .*)\$/ $changed_package (= 0.0-not-this-one)/" "$buildinfo" >"$tmp/changed.buildinfo"
/usr/bin/python3 "$record_tool" compare "$tmp/changed.buildinfo" "$buildinfo" >"$tmp/changed.txt"
changed_status=$?
if [ $same_status = 0 ] && [ ! -s "$tmp/same.txt" ] && [ $changed_status = 1 ] &&
   [ "$(cat "$tmp/changed.txt")" = "package $changed_package: 0.0-not-this-one then, $(lines Build-Environment "$buildinfo" | sed -n "s/^$changed_package (= \(.*\))\$/\1/p") now" ]; then
  pass "the comparison of records names a package whose version changed, and nothing else: $(cat "$tmp/changed.txt")"
else
  fail "the comparison of records: itself gave status $same_status ($(tr '\n' ';' <"$tmp/same.txt")), $changed_package changed gave status $changed_status: $(tr '\n' ';' <"$tmp/changed.txt")"
fi
alternative=$(lines Alternatives "$buildinfo" | awk 'NR == 1 { print $1 }')
sed "/^Alternatives:/,/^[^ ]/s|^ $alternative .*| $alternative /usr/bin/another|" "$buildinfo" >"$tmp/changed-alternative.buildinfo"
if /usr/bin/python3 "$record_tool" compare "$tmp/changed-alternative.buildinfo" "$buildinfo" >"$tmp/changed-alternative.txt";
   [ "$(cat "$tmp/changed-alternative.txt")" = "alternative $alternative: /usr/bin/another then, $(lines Alternatives "$buildinfo" | sed -n "s/^$alternative //p") now" ]; then
  pass "the comparison names an alternative that chose another program: $(cat "$tmp/changed-alternative.txt")"
else
  fail "the comparison with $alternative changed: $(tr '\n' ';' <"$tmp/changed-alternative.txt")"
fi
# An earlier build record of the same commit: the same checksums; and every
# package, alternative or machine field that differs is named.
if [ -n "$reference" ]; then
  if [ "$(field Commit "$reference")" != "$commit" ]; then
    fail "$reference is the record of commit $(field Commit "$reference"), not of HEAD ($commit): check that commit out and run this again"
  fi
  /usr/bin/python3 "$record_tool" compare "$reference" "$buildinfo" >"$tmp/reference.txt"
  if [ "$(lines Checksums-Sha256 "$reference")" = "$(lines Checksums-Sha256 "$buildinfo")" ]; then
    pass "the archives have the checksums of $reference"
    [ ! -s "$tmp/reference.txt" ] || echo "     though these differ from its record (the same bytes all the same):"
  else
    fail "the archives differ from those of $reference; what differs from its record:"
    [ -s "$tmp/reference.txt" ] || echo "     (no package, alternative or machine field)"
  fi
  sed 's/^/     /' "$tmp/reference.txt"
fi
if cmake -DCHANGELOG="$tmp/first/CHANGELOG.md" -DVERSION="$version" -P "$tmp/first/cmake/check-changelog.cmake" >/dev/null 2>"$tmp/changelog.err"; then
  pass "CHANGELOG.md starts with $version"
else
  fail "CHANGELOG.md: $(tr '\n' ' ' <"$tmp/changelog.err" | sed 's/  */ /g')"
fi

# --- The Windows zip --------------------------------------------------------
folder=zorep-$version
expected_zip=$(printf '%s\n' "$folder/" "$folder/zorep.exe" "$folder/zorep.com" "$folder/はじめにお読みください.txt" \
  "$folder/LICENSE.txt" "$folder/THIRD_PARTY_NOTICES.txt")
listed=$(/usr/bin/python3 -c 'import sys, zipfile; print("\n".join(zipfile.ZipFile(sys.argv[1]).namelist()))' "$zip")
if [ "$listed" = "$expected_zip" ]; then
  pass "the zip holds $folder/ with zorep.exe, zorep.com, はじめにお読みください.txt, LICENSE.txt, THIRD_PARTY_NOTICES.txt"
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
# Both programs: zorep.exe, and its console companion zorep.com, which
# must be of the console subsystem (zorep.exe of the graphical one) and
# name itself in its version block.
for program in zorep.exe zorep.com; do
  exe=$tmp/windows/$folder/$program
  headers=$(x86_64-w64-mingw32-objdump -h "$exe")
  private=$(x86_64-w64-mingw32-objdump -p "$exe")
  if grep -q '\.debug' <<<"$headers"; then
    fail "$program is not stripped: it has sections $(echo "$headers" | grep -o '\.debug[a-z_]*' | tr '\n' ' ')"
  elif [ -n "$(x86_64-w64-mingw32-nm "$exe" 2>/dev/null)" ]; then
    fail "$program is not stripped: it has a symbol table"
  else
    pass "$program is stripped (no .debug section, no symbol table)"
  fi
  characteristics=$(echo "$private" | awk '/^DllCharacteristics/ { print $2 }')
  if [ -n "$characteristics" ] && (((16#$characteristics & 0x8000) != 0)); then
    pass "$program is terminal-server aware (DllCharacteristics $characteristics)"
  else
    fail "$program lacks TERMINAL_SERVER_AWARE (0x8000) in DllCharacteristics ${characteristics:-?}: link with --tsaware (the Windows hardening work)"
  fi
  stamp=$(echo "$private" | sed -n 's/^Time\/Date[[:space:]]*//p')
  if [ "$stamp" = "Thu Jan  1 00:00:00 1970" ]; then
    pass "$program carries no time stamp (Time/Date 0)"
  else
    fail "$program carries the time stamp $stamp, not 0: link with --no-insert-timestamp (the Windows hardening work)"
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
    pass "$program's version information says $version"
  else
    fail "$program's version information says ${file_version:-nothing}, not $version: the .rc should take PROJECT_VERSION (the Windows hardening work)"
  fi
  case $program in
    *.com) subsystem="Windows CUI" ;;
    *) subsystem="Windows GUI" ;;
  esac
  if grep -q "^Subsystem.*($subsystem)" <<<"$private"; then
    pass "$program is of the subsystem $subsystem"
  else
    fail "$program is not of the subsystem $subsystem: $(echo "$private" | grep '^Subsystem')"
  fi
  if /usr/bin/python3 - "$exe" "$program" <<'EOF'; then
import re, sys
data = open(sys.argv[1], "rb").read()
sys.exit(0 if any(re.search("OriginalFilename\0+" + re.escape(sys.argv[2]) + "\0",
                            data[start:].decode("utf-16-le", errors="replace"))
                  for start in (0, 1)) else 1)
EOF
    pass "$program names itself in its version information"
  else
    fail "$program does not name itself in its version information (OriginalFilename)"
  fi
done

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
elif grep -q NEEDED <<<"$(readelf -d "$zorep")"; then
  fail "$top/zorep needs shared libraries: $(readelf -d "$zorep" | grep NEEDED | grep -o '\[.*\]' | tr '\n' ' ')"
elif grep -q INTERP <<<"$(readelf -l "$zorep")"; then
  fail "$top/zorep names a program interpreter"
else
  pass "$top/zorep is static: no NEEDED entry, no interpreter"
fi
# Hardened as zorep.exe is: loaded at a random address, its relocated data
# read-only once it runs, no executable stack, a stack guard.
type=$(readelf -h "$zorep" 2>/dev/null | sed -n 's/^ *Type: *//p')
case $type in
  DYN*) pass "$top/zorep is position-independent (ELF type $type): the system loads it at a random address" ;;
  *) fail "$top/zorep is not position-independent: ELF type ${type:-?}, not DYN (link with -static-pie)" ;;
esac
# At run time: the read-only protection of its relocated data, at another
# address in each run.
protected=$(for run in 1 2 3; do
  (cd "$tmp" && env -i strace -e trace=mprotect "$zorep" --version 2>&1 >/dev/null </dev/null) |
    sed -n 's/^mprotect(\(0x[0-9a-f]*\), [0-9]*, PROT_READ) = 0$/\1/p' | head -n 1
done)
if [ "$(echo "$protected" | grep -c .)" = 3 ] && [ "$(echo "$protected" | sort -u | wc -l)" = 3 ]; then
  pass "$top/zorep makes its relocated data read-only as it starts, at another address in each of three runs: $(echo "$protected" | tr '\n' ' ')"
elif [ "$(cat /proc/sys/kernel/randomize_va_space 2>/dev/null)" = 0 ]; then
  warn "this system loads programs at fixed addresses (kernel.randomize_va_space = 0): zorep's random address is not shown"
else
  fail "$top/zorep's read-only protection of its relocated data, in three runs: $(echo "$protected" | tr '\n' ' ')(the same address each time, or none)"
fi
segments=$(readelf -lW "$zorep" 2>/dev/null)
dynamic=$(readelf -dW "$zorep" 2>/dev/null)
flags=$(echo "$dynamic" | grep -E '\((FLAGS|FLAGS_1)\)' | sed 's/.*) *//' | tr '\n' ';' | sed 's/;$//; s/;/; /')
if grep -q '^ *GNU_RELRO ' <<<"$segments" &&
   grep -Eq '\(FLAGS\) .*BIND_NOW|\(FLAGS_1\) .*[^_]NOW' <<<"$dynamic"; then
  pass "$top/zorep has full RELRO: a GNU_RELRO segment and BIND_NOW ($flags)"
else
  fail "$top/zorep lacks full RELRO: $(echo "$segments" | grep -c '^ *GNU_RELRO ') GNU_RELRO segment, flags ${flags:-none} (link with -Wl,-z,relro,-z,now)"
fi
stack=$(echo "$segments" | awk '$1 == "GNU_STACK" { print $7 }')
if [ "$stack" = RW ]; then
  pass "$top/zorep's stack is not executable (GNU_STACK $stack)"
else
  fail "$top/zorep's stack: GNU_STACK ${stack:-missing}, not RW (link with -Wl,-z,noexecstack)"
fi
# The guard, in the program with its symbols that the release stripped:
# each of zorep's own functions that calls __stack_chk_fail checks it.
unstripped=$builds/release-linux/zorep
own=$(find "$builds/release-linux/CMakeFiles" -path '*/zorep*.dir/*' -name '*.o' -exec nm --defined-only {} + 2>/dev/null |
  awk '$2 ~ /^[Tt]$/ { print $3 }' | LC_ALL=C sort -u)
guarded=$(objdump -d --no-show-raw-insn "$unstripped" 2>/dev/null |
  awk '/^[0-9a-f]+ <.*>:$/ { name = substr($2, 2, length($2) - 3) } /call.*<__stack_chk_fail>/ { print name }' |
  LC_ALL=C sort -u | LC_ALL=C comm -12 - <(echo "$own"))
strip -o "$tmp/restripped" "$unstripped"
if [ -n "$guarded" ] && cmp -s "$tmp/restripped" "$zorep"; then
  pass "$top/zorep checks its stack guard: $(echo "$guarded" | wc -l) of zorep's $(echo "$own" | wc -l) own functions call __stack_chk_fail on a smashed stack"
else
  fail "$top/zorep: none of zorep's own functions checks a stack guard, or the shipped program is not the build's, stripped (compile with -fstack-protector-strong)"
fi
if groff -k -Tutf8 -man -ww -z "$tmp/linux/$top/zorep.1" 2>"$tmp/groff.err" && [ ! -s "$tmp/groff.err" ] &&
   mandoc -Tlint -Wwarning "$tmp/linux/$top/zorep.1" >>"$tmp/groff.err" 2>&1 &&
   grep -q "zorep $version" "$tmp/linux/$top/zorep.1"; then
  pass "zorep.1 names version $version and renders and lints without a warning"
else
  fail "zorep.1: $(head -n 3 "$tmp/groff.err" | tr '\n' ' ')"
fi
# The archive's manual page names the archive's folder and what
# install-desktop-entry.sh installs, no path of an installation it is not in.
if ! grep -q '/usr/local\|@[A-Z_]*@\|share/doc/zorep' "$tmp/linux/$top/zorep.1" &&
   grep -q '^\.I ~/\.local/bin/zorep$' "$tmp/linux/$top/zorep.1" &&
   grep -q '^\.I ~/\.local/share/man/man1/zorep\.1$' "$tmp/linux/$top/zorep.1" &&
   grep -q 'man ./zorep.1' "$tmp/linux/$top/zorep.1"; then
  pass "the archive's zorep.1 names the unpacked folder and ~/.local/bin/zorep, ~/.local/share/man/man1/zorep.1, no /usr/local path"
else
  fail "the archive's zorep.1 names $(grep -o '/usr/local[^ ]*\|@[A-Z_]*@\|[^ ]*share/doc/zorep[^ ]*' "$tmp/linux/$top/zorep.1" | sort -u | tr '\n' ' ')or lacks the paths of install-desktop-entry.sh"
fi

# The installation for one user, into a home of its own, from a folder
# whose name needs quoting: it lasts when that folder is deleted, a second
# run (from another unpacked copy, changed) replaces every file in place,
# and --remove, run from what it installed, leaves nothing of zorep.
home="$tmp/a player's \$HOME"
unpacked="$tmp/a folder's \$name"
other=$tmp/another-version
mkdir -p "$home" "$unpacked" "$other" && tar -xzf "$tarball" -C "$unpacked" && tar -xzf "$tarball" -C "$other"
data=$home/.local/share
entry=$data/applications/zorep.desktop
installed=$(printf '%s\n' "$home/.local/bin/zorep" "$data/man/man1/zorep.1" "$entry" \
  "$data"/icons/hicolor/{128x128,256x256,48x48}/apps/zorep.png \
  "$data"/zorep/{LICENSE,README.ja.md,README.md,THIRD_PARTY_NOTICES.txt,install-desktop-entry.sh} | LC_ALL=C sort)
# What the home holds but the menu's caches (update-desktop-database's).
home_files() { find "$home" -type f ! -name mimeinfo.cache | LC_ALL=C sort; }
as_player() { env -i HOME="$home" PATH=/usr/bin:/bin "$@"; }
# The program an entry's Exec line starts, as a desktop reads the line:
# the value's escapes, then the quoting of the arguments, then %%.
exec_program() {
  /usr/bin/python3 - "$1" <<'PYTHON'
import re, sys
line = next(l for l in open(sys.argv[1], encoding="utf-8").read().split("\n") if l.startswith("Exec="))
value = re.sub(r"\\(.)", lambda m: {"s": " ", "n": "\n", "t": "\t", "r": "\r"}.get(m.group(1), m.group(1)), line[5:])
words, word, quoted, i = [], "", False, 0
while i < len(value):
    c = value[i]
    if quoted and c == "\\" and i + 1 < len(value) and value[i + 1] in '"`$\\':
        word += value[i + 1]
        i += 1
    elif c == '"':
        quoted = not quoted
    elif c == " " and not quoted:
        if word:
            words.append(word)
        word = ""
    else:
        word += c
    i += 1
words.append(word)
print(words[0].replace("%%", "%"))
PYTHON
}
if as_player "$unpacked/$top/install-desktop-entry.sh" >"$tmp/install.log" 2>&1 &&
   [ "$(home_files)" = "$installed" ] &&
   [ "$(exec_program "$entry")" = "$home/.local/bin/zorep" ] && grep -q '^Exec=".*" --dialogs %F$' "$entry" &&
   desktop-file-validate "$entry" >>"$tmp/install.log" 2>&1 &&
   cmp -s "$home/.local/bin/zorep" "$unpacked/$top/zorep" && [ -x "$home/.local/bin/zorep" ] &&
   cmp -s "$data/man/man1/zorep.1" "$unpacked/$top/zorep.1" &&
   cmp -s "$data/icons/hicolor/256x256/apps/zorep.png" "$unpacked/$top/zorep-256.png"; then
  pass "install-desktop-entry.sh copies zorep to ~/.local/bin, its manual page to ~/.local/share/man/man1, a valid entry naming ~/.local/bin/zorep, the icons, READMEs and notices, and nothing else"
else
  fail "install-desktop-entry.sh into a home of its own: $(tr '\n' ' ' <"$tmp/install.log") (files: $(home_files | tr '\n' ' '); Exec line: $(grep -s '^Exec=' "$entry"))"
fi
rm -rf "$unpacked"
program=$(exec_program "$entry")
output=$(cd "$tmp" && timeout 10 env -i "$program" --version </dev/null 2>&1)
manual=$(as_player sh -c 'PATH=$HOME/.local/bin:$PATH; man -w zorep' 2>&1)
if [ "$program" = "$home/.local/bin/zorep" ] && grep -q "$version" <<<"$output" &&
   [ "$manual" = "$data/man/man1/zorep.1" ]; then
  pass "with the unpacked folder deleted, the entry's Exec still runs: $output; with ~/.local/bin on PATH, man -w zorep finds ~/.local/share/man/man1/zorep.1"
else
  fail "with the unpacked folder deleted, the entry's Exec ($program) printed: $output; man -w zorep: $manual"
fi
# Another version over it: every file replaced in place.
echo "the next version's notes" >>"$other/$top/README.md"
if as_player "$other/$top/install-desktop-entry.sh" >>"$tmp/install.log" 2>&1 &&
   as_player "$other/$top/install-desktop-entry.sh" >>"$tmp/install.log" 2>&1 &&
   [ "$(home_files)" = "$installed" ] &&
   cmp -s "$data/zorep/README.md" "$other/$top/README.md" &&
   [ "$(exec_program "$entry")" = "$home/.local/bin/zorep" ]; then
  pass "install-desktop-entry.sh run twice more, from another unpacked copy, replaces its files in place: no file more, none left behind"
else
  fail "install-desktop-entry.sh again: $(home_files | tr '\n' ' ')"
fi
# The data folder is $XDG_DATA_HOME when that is absolute; never a relative one.
xdg=$tmp/xdg-data
if as_player XDG_DATA_HOME="$xdg" "$other/$top/install-desktop-entry.sh" >>"$tmp/install.log" 2>&1 &&
   [ -f "$xdg/applications/zorep.desktop" ] && [ -f "$xdg/man/man1/zorep.1" ] &&
   [ -f "$xdg/icons/hicolor/48x48/apps/zorep.png" ] && [ -f "$xdg/zorep/install-desktop-entry.sh" ] &&
   as_player XDG_DATA_HOME="$xdg" "$xdg/zorep/install-desktop-entry.sh" --remove >>"$tmp/install.log" 2>&1 &&
   [ -z "$(find "$xdg" -type f ! -name mimeinfo.cache)" ] &&
   (cd "$tmp" && as_player XDG_DATA_HOME=relative "$other/$top/install-desktop-entry.sh" >>"$tmp/install.log" 2>&1) &&
   [ ! -e "$tmp/relative" ] && [ "$(home_files)" = "$installed" ]; then
  pass "install-desktop-entry.sh keeps the data in \$XDG_DATA_HOME when that is absolute, in ~/.local/share when it is relative"
else
  fail "install-desktop-entry.sh with XDG_DATA_HOME: $(find "$xdg" "$tmp/relative" -type f 2>/dev/null | tr '\n' ' ')"
fi
if as_player "$data/zorep/install-desktop-entry.sh" --remove >>"$tmp/install.log" 2>&1 &&
   [ -z "$(find "$home" -name '*zorep*')" ] && [ -z "$(grep -rl zorep "$home" 2>/dev/null)" ] &&
   [ -z "$(home_files)" ]; then
  pass "~/.local/share/zorep/install-desktop-entry.sh --remove leaves nothing of zorep: no file named or naming it, no other file but the menu's cache"
else
  fail "--remove left: $(find "$home" -type f | tr '\n' ' ')"
fi

output=$(cd "$tmp" && timeout 10 env -i "$zorep" --version </dev/null 2>&1)
status=$?
if [ $status = 0 ] && grep -q "$version" <<<"$output"; then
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
     ! grep -q '\.symtab' <<<"$(readelf -S "$tmp/destdir/usr/bin/zorep")" &&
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
