#!/bin/bash
# Runs a Windows program under 64-bit Wine in the build's own prefix, with
# code page 932 as the system's narrow code page.  The prefix is made on
# first use, as a copy of the template for the locale (cmake/wine-prefix.sh)
# in ZOREP_WINE_TEMPLATES (by default wine-templates/ beside the prefix);
# a lock keeps parallel tests from making it twice.
# Usage: wine-run.sh PREFIX PROGRAM [ARGUMENT...]
#        wine-run.sh PREFIX --keep-server   (makes the prefix, and starts its
#                                            wineserver, which stays until...)
#        wine-run.sh PREFIX --end-server    (...this ends it)
set -euo pipefail
prefix=$1
shift
export WINEPREFIX=$prefix
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
# shellcheck source=cmake/wine-prefix.sh
source "$(dirname "$0")/wine-prefix.sh"
if [ "${1:-}" = --end-server ]; then
  "$WINESERVER" -k 2>/dev/null || true
  exit 0
fi
if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    [ -f "$prefix/system.reg" ] && exit 0
    template=$(wine_template "${ZOREP_WINE_TEMPLATES:-$(dirname "$prefix")/wine-templates}" \
      "$prefix.wineboot.log") || { echo "wine-run.sh: could not boot a Wine prefix" >&2; exit 1; }
    rm -rf "$prefix"
    copy_prefix "$template" "$prefix"
  ) 9>"$prefix.lock"
fi
if [ "${1:-}" = --keep-server ]; then
  # With -p, the server stays when its last program ends; it goes on in the
  # background, holding nothing of this script's open.
  "$WINESERVER" -p </dev/null >/dev/null 2>&1
  exit 0
fi
exec "$WINE" "$@"
