#!/bin/bash
# The release's static Linux zorep next to today's dynamic build, in one
# paired run on the same files: the whole-process time of one export by
# each, against the floor of writing the same 5,278 bytes with cp and with
# dd ... conv=fsync (zorep makes its files durable before it renames them),
# and the sizes of both programs and of both release archives.  The timing
# is bench/compare.sh's (bench/compare_helpers.py time): hyperfine in rounds
# whose order turns, then runs without a shell, the commands taking turns run
# by run, compared pair by pair.
#
# Usage: bench/static_compare.sh   (RUNS, ROUNDS, WARMUP as for compare.sh)
# Everything lands in build/bench/static/ (results.txt is the printed text).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. bench/lib.sh
bench_output static
bench_tools

section "Build"
for preset in release-linux bench; do
  { cmake --preset "$preset" && cmake --build --preset "$preset" --target zorep; } >"$out/build-$preset.log" 2>&1 ||
    { tail -30 "$out/build-$preset.log"; exit 1; }
done
static=$root/build/release-linux/zorep
dynamic=$root/build/bench/zorep
echo "static:  $static ($(file -b "$static" | cut -d, -f1-5))"
echo "dynamic: $dynamic (needs $(ldd "$dynamic" | awk '/=>/ { print $1 }' | tr '\n' ' '))"

section "Same bytes"
run=$out/run
mkdir -p "$run" "$out/no-prefix"
export WINEPREFIX=$out/no-prefix
cp examples/sample.dat "$run/game.dat"
printf '%s\n%s\n' "$run/game.dat" "$run/report" >"$run/answers"
export_once() {
  (cd "$run" && rm -f zorep.ini report.txt && "$1" <answers >/dev/null 2>&1) || true
}
export_once "$dynamic"
[ "$(stat -c %s "$run/report.txt")" = 5278 ] || { echo "the dynamic zorep wrote no report"; exit 1; }
cp "$run/report.txt" "$run/expected.txt"
cp "$run/report.txt" "$run/source.txt"
export_once "$static"
cmp "$run/expected.txt" "$run/report.txt"
echo "the static and the dynamic zorep write the same 5,278 bytes"

section "Whole process: time"
"$python" - "$out/commands.json" "$static" "$dynamic" <<'PY'
import json, sys
path, static, dynamic = sys.argv[1:]
def export(name, program):
    return {"name": name, "argv": [program], "stdin": "answers", "remove": ["zorep.ini", "report.txt"]}
json.dump([
    export("static zorep", static),
    export("dynamic zorep", dynamic),
    {"name": "cp", "argv": ["cp", "source.txt", "copy.txt"], "stdin": None, "remove": ["copy.txt"]},
    {"name": "dd conv=fsync", "argv": ["dd", "if=source.txt", "of=copy.txt", "bs=8192", "conv=fsync",
                                       "status=none"], "stdin": None, "remove": ["copy.txt"]},
    {"name": "floor: /bin/true", "argv": ["/bin/true"], "stdin": None, "remove": []},
], open(path, "w"), indent=1)
PY
"$python" bench/compare_helpers.py time "$out/facts.json" "$run" "$ROUNDS" "$RUNS" "$WARMUP" "$out" \
  "$timer" "$out/commands.json"
cmp "$run/expected.txt" "$run/report.txt"
cmp "$run/expected.txt" "$run/copy.txt"
echo "(checked afterwards: the last run's report and copy are still identical)"

section "Sizes"
strip -o "$out/static.stripped" "$static"
strip -o "$out/dynamic.stripped" "$dynamic"
printf '  %-40s %9s bytes (stripped %s)\n' "static zorep (release-linux)" \
  "$(stat -c %s "$static")" "$(stat -c %s "$out/static.stripped")"
printf '  %-40s %9s bytes (stripped %s)\n' "dynamic zorep (bench preset)" \
  "$(stat -c %s "$dynamic")" "$(stat -c %s "$out/dynamic.stripped")"
scripts/release.sh >"$out/release.log" 2>&1 || { tail -20 "$out/release.log"; exit 1; }
for file in dist/*.zip dist/*.tar.gz; do
  printf '  %-40s %9s bytes\n' "$(basename "$file")" "$(stat -c %s "$file")"
done
rm -rf "$out/unpacked" && mkdir -p "$out/unpacked"
# Each archive holds one folder: zorep-<version>/ and zorep-<version>-linux-x86_64/.
unzip -q dist/*.zip '*/zorep.exe' -d "$out/unpacked"
printf '  %-40s %9s bytes\n' "zorep.exe in the zip" "$(stat -c %s "$out"/unpacked/zorep-*/zorep.exe)"
tar -xzf dist/*.tar.gz -C "$out/unpacked"
printf '  %-40s %9s bytes\n' "zorep in the tar.gz" "$(stat -c %s "$out"/unpacked/zorep-*/zorep)"
echo
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "raw data: $out"
