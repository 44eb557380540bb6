#!/bin/bash
# Builds the Linux zorep, exports the bundled sample save with it and shows
# the report (converted from code page 932 to UTF-8).  The build is the
# inner loop's (the quick preset: build/native as CI builds it), so that
# this and scripts/quick.sh never rebuild what the other built.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/deps.sh native
cmake --preset quick >/dev/null
cmake --build --preset quick --target zorep >/dev/null

# A folder of its own, so each run starts afresh.
out=$root/build/sample
rm -rf "$out"
mkdir -p "$out"
cd "$out"
printf '%s\n%s\n' "$root/examples/sample.dat" "sample-report" | "$root/build/native/zorep" || true
echo
echo "== $out/sample-report.txt ($(stat -c %s sample-report.txt) bytes, shown in UTF-8)"
iconv -f CP932 -t UTF-8 sample-report.txt
