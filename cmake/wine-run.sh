#!/bin/bash
# Runs a Windows program under 64-bit Wine in the build's own prefix, with
# code page 932 as the system's narrow code page.  The prefix is made on
# first use; a lock keeps parallel tests from making it twice.
# Usage: wine-run.sh PREFIX PROGRAM [ARGUMENT...]
set -euo pipefail
prefix=$1
shift
export WINEPREFIX=$prefix
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
wine=/usr/lib/wine/wine64
mkdir -p "$(dirname "$prefix")"
(
  flock 9
  if [ ! -f "$prefix/system.reg" ]; then
    "$wine" wineboot -i >/dev/null 2>&1 || true
    /usr/lib/wine/wineserver -w
  fi
) 9>"$prefix.lock"
exec "$wine" "$@"
