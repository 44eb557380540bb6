#!/bin/bash
# Checks what ships in zorep.exe: stripped, at most 96 KiB, no time stamp,
# the hardening flags (terminal-server aware, ASLR, DEP), no import at load
# time but kernel32 and the C runtime (every other library is loaded at run
# time from the system's folder),
# every resource tagged Japanese, and a manifest that names the target's
# architecture, the project's version and long-path awareness.
# Usage: check_exe.sh OBJDUMP ZOREP_EXE ARCHITECTURE VERSION
set -uo pipefail
objdump=$1 exe=$2 arch=$3 version=$4
failed=0
check() {
  local what=$1
  shift
  if "$@" >/dev/null 2>&1; then
    echo "PASS $what"
  else
    echo "FAIL $what"
    failed=1
  fi
}
headers=$("$objdump" -p "$exe")
size=$(stat -c %s "$exe")
check "stripped" grep -qx "no symbols" <<<"$("$objdump" -t "$exe")"
check "at most 96 KiB ($size bytes)" test "$size" -le 98304
check "no time stamp" grep -q "^Time/Date.*1970" <<<"$headers"
for flag in TERMINAL_SERVICE_AWARE DYNAMIC_BASE NX_COMPAT; do
  check "$flag" grep -qw "$flag" <<<"$headers"
done
imports=$(sed -n 's/^\s*DLL Name: //p' <<<"$headers" | tr 'A-Z' 'a-z' | sort | tr '\n' ' ')
check "imports only kernel32 and msvcrt ($imports)" test "$imports" = "kernel32.dll msvcrt.dll "
languages=$(sed -n '/The .rsrc Resource Directory section/,$p' <<<"$headers" |
  sed -n 's/^ *[0-9a-f]* *Entry: ID: \(0x000[0-9a-f]\{3\}\), Value: 0x0.*/\1/p' | sort -u)
check "every resource tagged Japanese ($(tr '\n' ' ' <<<"$languages"))" test "$languages" = 0x000411
manifest=$(strings "$exe" | grep 'name="Zorep.Zorep"')
check "manifest names $arch and $version.0" \
  grep -q "version=\"$version.0\" processorArchitecture=\"$arch\"" <<<"$manifest"
check "manifest declares long-path awareness" grep -q '<longPathAware[^>]*>true<' <(strings "$exe")
exit $failed
