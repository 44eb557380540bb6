#!/bin/bash
# Checks what ships in zorep.exe or zorep.com: stripped, at most 128 KiB, no
# time stamp, the subsystem (the graphical one for zorep.exe, the console
# for its companion zorep.com),
# the hardening flags (terminal-server aware, ASLR, DEP), no import at load
# time but kernel32 and the C runtime (every other library is loaded at run
# time from the system's folder),
# every resource tagged Japanese, and a manifest that names the target's
# architecture, the project's version and long-path awareness, and version
# information that says the project's version and the file's own name.
# Usage: check_exe.sh OBJDUMP PROGRAM ARCHITECTURE VERSION
set -uo pipefail
objdump=$1 exe=$2 arch=$3 version=$4
name=$(basename "$exe")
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
check "at most 128 KiB ($size bytes)" test "$size" -le 131072
check "no time stamp" grep -q "^Time/Date.*1970" <<<"$headers"
for flag in TERMINAL_SERVICE_AWARE DYNAMIC_BASE NX_COMPAT; do
  check "$flag" grep -qw "$flag" <<<"$headers"
done
case $name in
  *.com) subsystem="Windows CUI" ;;
  *) subsystem="Windows GUI" ;;
esac
check "subsystem $subsystem" grep -q "^Subsystem.*($subsystem)" <<<"$headers"
imports=$(sed -n 's/^\s*DLL Name: //p' <<<"$headers" | tr 'A-Z' 'a-z' | sort | tr '\n' ' ')
check "imports only kernel32 and msvcrt ($imports)" test "$imports" = "kernel32.dll msvcrt.dll "
languages=$(sed -n '/The .rsrc Resource Directory section/,$p' <<<"$headers" |
  sed -n 's/^ *[0-9a-f]* *Entry: ID: \(0x000[0-9a-f]\{3\}\), Value: 0x0.*/\1/p' | sort -u)
check "every resource tagged Japanese ($(tr '\n' ' ' <<<"$languages"))" test "$languages" = 0x000411
manifest=$(strings "$exe" | grep 'name="Zorep.Zorep"')
check "manifest names $arch and $version.0" \
  grep -q "version=\"$version.0\" processorArchitecture=\"$arch\"" <<<"$manifest"
check "manifest declares long-path awareness" grep -q '<longPathAware[^>]*>true<' <(strings "$exe")
# The version block's strings are UTF-16: a name, padding, its value.
version_value() { # version_value NAME
  python3 - "$exe" "$1" <<'EOF'
import re, sys
data = open(sys.argv[1], "rb").read()
for start in (0, 1):
    text = data[start:].decode("utf-16-le", errors="replace")
    found = re.search(sys.argv[2] + "\0+([^\0]+)", text)
    if found:
        print(found.group(1))
        break
EOF
}
check "version information says $version" test "$(version_value FileVersion)" = "$version"
check "version information names $name" test "$(version_value OriginalFilename)" = "$name"
exit $failed
