#!/bin/bash
# The export for scripts (`zorep --format=FORMAT SAVE REPORT`) against the
# floor of writing the same bytes durably with `dd ... conv=fsync`:
#
#  1. builds the release's static Linux zorep (release-linux preset; PRESET=
#     bench times the dynamic build instead) and checks what it writes: the
#     5,278-byte report and the CSV;
#  2. in one paired run (bench/compare_helpers.py time: hyperfine in rounds
#     whose order turns, then runs without a shell, the commands taking turns
#     run by run, compared pair by pair) times one export with
#     --format=report and one with --format=csv, each replacing the file of
#     the run before as a script's loop would, against `dd ... bs=8192
#     conv=fsync` of the same bytes over the copy of the run before, with
#     /bin/true as the floor of a process start, and both without making
#     anything durable (zorep writing the CSV to standard output, dd without
#     conv=fsync); the goal is the median of each pair within 1.2x dd;
#  3. times the loop a script would run over a folder of saves,
#     `for f in saves/*.dat; do zorep --format=csv "$f" "out/${f##*/}.csv"; done`,
#     against the same loop of dd conv=fsync copying a CSV of the same size
#     and of /bin/true, in rounds whose order turns, after one round that
#     creates the files: saves per second, and the ratio round by round;
#  4. shows where an export's time goes: its system calls (strace -c -w, one
#     export of each format) and the time of every fsync of zorep and of dd
#     (strace -T, FSYNC_RUNS runs of each in turn);
#  5. times the page (--format=html) and an export with the changes from an
#     older save (--format=csv --compare=OLDER, --format=html --compare)
#     against the report export of the same save, paired as in 2; the goal
#     is each within 1.2x the report; and says the page's size;
#  6. times the durable write alone in one process, dd's way and zorep's
#     and what-ifs of zorep's (fdatasync for the file; no fsync of the
#     folder, which is not durable but is what a file costs when many share
#     one folder's fsync), DURABLE_RUNS runs of each in turn.
#
# Usage: bench/command_line_compare.sh
# Settings (environment): RUNS=200, ROUNDS=5, WARMUP=3 as for compare.sh;
# SAVES=1000 saves in the loop, LOOP_ROUNDS=5 timed rounds of it;
# FSYNC_RUNS=21, DURABLE_RUNS=200; PRESET=release-linux (or bench).
# Everything lands in build/bench/command_line/ (results.txt is the printed
# text).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. bench/lib.sh
SAVES=${SAVES:-1000}
LOOP_ROUNDS=${LOOP_ROUNDS:-5}
FSYNC_RUNS=${FSYNC_RUNS:-21}
DURABLE_RUNS=${DURABLE_RUNS:-200}
PRESET=${PRESET:-release-linux}
case $PRESET in
  release-linux | bench) ;;
  *) echo "PRESET is release-linux or bench, not $PRESET" >&2; exit 2 ;;
esac

bench_output command_line
bench_tools

section "Build"
{ cmake --preset "$PRESET" && cmake --build --preset "$PRESET" --target zorep; } >"$out/build.log" 2>&1 ||
  { tail -30 "$out/build.log"; exit 1; }
zorep=$root/build/$PRESET/zorep
echo "zorep: $zorep ($(file -b "$zorep" | cut -d, -f1-5))"

section "Same bytes"
# Every run works in one folder on the disk (fsync on tmpfs would wait for
# nothing), with the save and the bytes that dd copies.
run=$out/run
mkdir -p "$run"
cp examples/sample.dat "$run/game.dat"
(cd "$run" && "$zorep" --format=report game.dat expected.txt && "$zorep" --format=csv game.dat expected.csv)
cmp "$run/expected.txt" examples/sample-report.txt
report_bytes=$(stat -c %s "$run/expected.txt")
csv_bytes=$(stat -c %s "$run/expected.csv")
cp "$run/expected.txt" "$run/source.txt"
cp "$run/expected.csv" "$run/source.csv"
echo "--format=report: $report_bytes bytes, those of examples/sample-report.txt; --format=csv: $csv_bytes bytes"

section "One export: time"
# Nothing is removed between runs: each run replaces the file of the run
# before, zorep by a new file renamed over it, dd by truncating it.
"$python" - "$out/commands.json" "$zorep" <<'PY'
import json, sys
path, zorep = sys.argv[1:]
def run(name, argv):
    return {"name": name, "argv": argv, "stdin": None, "remove": []}
def dd(source, copy):
    return ["dd", "if=" + source, "of=" + copy, "bs=8192", "conv=fsync", "status=none"]
json.dump([
    run("zorep --format=report", [zorep, "--format=report", "game.dat", "report.txt"]),
    run("dd conv=fsync, report's bytes", dd("source.txt", "copy.txt")),
    run("zorep --format=csv", [zorep, "--format=csv", "game.dat", "report.csv"]),
    run("dd conv=fsync, CSV's bytes", dd("source.csv", "copy.csv")),
    run("floor: /bin/true", ["/bin/true"]),
    # What durability costs each: the same runs with no file made durable.
    run("what-if: zorep --format=csv to stdout", [zorep, "--format=csv", "game.dat", "-"]),
    run("what-if: dd without conv=fsync", dd("source.csv", "copy.csv")[:-2] + ["status=none"]),
], open(path, "w"), indent=1)
PY
"$python" bench/compare_helpers.py time "$out/facts.json" "$run" "$ROUNDS" "$RUNS" "$WARMUP" "$out" \
  "$timer" "$out/commands.json"
(cd "$run" && cmp expected.txt report.txt && cmp expected.txt copy.txt &&
  cmp expected.csv report.csv && cmp expected.csv copy.csv)
echo "(checked afterwards: the last run's reports and copies are the expected bytes)"
"$python" - "$out/facts.json" <<'PY'
import json, sys
facts = json.load(open(sys.argv[1]))
for fmt, dd in (("report", "report's bytes"), ("csv", "CSV's bytes")):
    pair = facts["paired.zorep --format=%s / dd conv=fsync, %s" % (fmt, dd)]
    print("goal: --format=%-6s within 1.2x dd conv=fsync: %.2fx (quartiles %.2f to %.2f): %s" % (
        fmt, pair["median"], pair["q1"], pair["q3"],
        "met" if pair["median"] <= 1.2 else "MISSED by %.0f%%" % (100 * (pair["median"] / 1.2 - 1))))
PY

section "A loop of $SAVES saves"
# Copies of the sample save (tools/make_sample_save.cpp writes one fixed save),
# so every CSV is the same expected bytes.
loop=$out/loop
mkdir -p "$loop/saves" "$loop/out" "$loop/out-dd"
for i in $(seq -w 1 "$SAVES"); do cp examples/sample.dat "$loop/saves/$i.dat"; done
cp "$run/expected.csv" "$loop/same.csv"
cd "$loop"
loop_zorep() {
  for f in saves/*.dat; do "$zorep" --format=csv "$f" "out/${f##*/}.csv"; done
}
loop_dd() {
  for f in saves/*.dat; do dd if=same.csv of="out-dd/${f##*/}.csv" bs=8192 conv=fsync status=none; done
}
loop_true() {
  for f in saves/*.dat; do /bin/true "$f" "out/${f##*/}.csv"; done
}
names=(zorep dd true)
declare -A seconds=([zorep]="" [dd]="" [true]="")
timed() { # timed NAME: runs loop_NAME and adds its seconds to seconds[NAME]
  local start=$EPOCHREALTIME
  "loop_$1"
  seconds[$1]+="$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.6f", b - a }') "
}
echo "round 0 (creates the files, not counted): load average $(cut -d' ' -f1 /proc/loadavg)"
for name in "${names[@]}"; do "loop_$name"; done
for round in $(seq "$LOOP_ROUNDS"); do
  turn=$(( (round - 1) % ${#names[@]} ))
  order=("${names[@]:turn}" "${names[@]:0:turn}")
  for name in "${order[@]}"; do timed "$name"; done
  echo "round $round (${order[*]}): load average $(cut -d' ' -f1 /proc/loadavg)"
done
for f in out/*.csv out-dd/*.csv; do cmp -s same.csv "$f" || { echo "$f is not the expected CSV"; exit 1; }; done
echo "(checked afterwards: all $((2 * SAVES)) CSVs are the expected $csv_bytes bytes)"
cd "$root"
"$python" - "$out/facts.json" "$SAVES" "${seconds[zorep]}" "${seconds[dd]}" "${seconds[true]}" <<'PY'
import json, statistics, sys
facts, saves = sys.argv[1], int(sys.argv[2])
zorep, dd, true = ([float(s) for s in arg.split()] for arg in sys.argv[3:])
print("  %-44s %s" % ("loop", "  ".join("round %d" % (i + 1) for i in range(len(zorep)))
                      + "   median"))
values = {}
for name, times in (("zorep --format=csv", zorep), ("dd conv=fsync of the CSV's bytes", dd),
                    ("floor: /bin/true", true)):
    rates = [saves / t for t in times]
    print("  %-44s %s   %7.0f saves/s (%.3f ms a save)" % (
        name, "  ".join("%7.0f" % r for r in rates), statistics.median(rates),
        1e3 * statistics.median(times) / saves))
    values["loop." + name] = statistics.median(rates)
for top, bottom, label in ((zorep, dd, "zorep / dd conv=fsync"), (dd, true, "dd / /bin/true"),
                           (zorep, true, "zorep / /bin/true")):
    ratios = sorted(a / b for a, b in zip(top, bottom))
    print("  time ratio %-33s %s   median %.2f" % (
        label, "  ".join("%7.2f" % r for r in ratios), statistics.median(ratios)))
    values["loop." + label] = statistics.median(ratios)
data = json.load(open(facts))
data.update(values)
json.dump(data, open(facts, "w"), indent=1, sort_keys=True)
PY

section "Where the time goes: system calls of one export"
cd "$run"
for fmt in report csv; do
  strace -c -w -S time -o "$out/strace-c-$fmt.txt" "$zorep" --format=$fmt game.dat "strace.$fmt"
  echo "--format=$fmt (strace -c -w: wall time in each call, strace's own cost of about 20 µs a call included):"
  sed -n '1,9p' "$out/strace-c-$fmt.txt"
  tail -1 "$out/strace-c-$fmt.txt"
done
strace -c -w -S time -o "$out/strace-c-dd.txt" dd if=source.csv of=strace.copy bs=8192 conv=fsync status=none
echo "dd conv=fsync of the CSV's bytes:"
sed -n '1,9p' "$out/strace-c-dd.txt"
tail -1 "$out/strace-c-dd.txt"

section "Where the time goes: the fsyncs ($FSYNC_RUNS runs of each, in turn)"
# Only fsync stops the program (seccomp filter), so the rest runs at speed.
: >"$out/fsync-zorep.txt"
: >"$out/fsync-dd.txt"
for _ in $(seq "$FSYNC_RUNS"); do
  strace -f --seccomp-bpf -T -y -e trace=fsync -o "$out/fsync.tmp" "$zorep" --format=csv game.dat report.csv
  cat "$out/fsync.tmp" >>"$out/fsync-zorep.txt"
  strace -f --seccomp-bpf -T -y -e trace=fsync -o "$out/fsync.tmp" \
    dd if=source.csv of=copy.csv bs=8192 conv=fsync status=none
  cat "$out/fsync.tmp" >>"$out/fsync-dd.txt"
done
rm -f "$out/fsync.tmp"
cd "$root"
"$python" - "$out/facts.json" "$(cd "$run" && pwd -P)" "$out/fsync-zorep.txt" "$out/fsync-dd.txt" <<'PY'
import json, re, statistics, sys
facts, folder, zorep, dd = sys.argv[1:]
def latencies(path):
    found = {}
    for line in open(path):
        m = re.search(r"fsync\(\d+<([^>]*)>\)\s+=\s+0 <([\d.]+)>", line)
        if m:
            what = "the folder" if m.group(1) == folder else "the file"
            found.setdefault(what, []).append(float(m.group(2)))
    return found
values = {}
for name, path in (("zorep --format=csv", zorep), ("dd conv=fsync", dd)):
    for what, times in sorted(latencies(path).items()):
        q = statistics.quantiles(times, n=4)
        print("  %-20s fsync of %-10s %3d calls: median %.3f ms (quartiles %.3f to %.3f)" % (
            name, what, len(times), 1e3 * statistics.median(times), 1e3 * q[0], 1e3 * q[2]))
        values["fsync.%s.%s" % (name, what)] = statistics.median(times)
data = json.load(open(facts))
data.update(values)
json.dump(data, open(facts, "w"), indent=1, sort_keys=True)
PY

section "The page and --compare against the report export"
# Two saves of known differences (tests/fixtures/make_saves.py); each run
# replaces the file of the run before, as in "One export".
"$python" tests/fixtures/make_saves.py pair "$run/pair" >/dev/null
"$python" - "$out/commands-page.json" "$zorep" <<'PY'
import json, sys
path, zorep = sys.argv[1:]
def run(name, argv):
    return {"name": name, "argv": [zorep] + argv, "stdin": None, "remove": []}
json.dump([
    run("zorep --format=report", ["--format=report", "pair/newer.dat", "report.txt"]),
    run("zorep --format=html", ["--format=html", "pair/newer.dat", "page.html"]),
    run("zorep --format=csv --compare",
        ["--format=csv", "--compare=pair/older.dat", "pair/newer.dat", "compared.csv"]),
    run("zorep --format=html --compare",
        ["--format=html", "--compare=pair/older.dat", "pair/newer.dat", "compared.html"]),
], open(path, "w"), indent=1)
PY
"$python" bench/compare_helpers.py time "$out/facts.json" "$run" "$ROUNDS" "$RUNS" "$WARMUP" "$out" \
  "$timer" "$out/commands-page.json"
page_bytes=$(stat -c %s "$run/page.html")
compared_bytes=$(stat -c %s "$run/compared.html")
echo "the page: $page_bytes bytes ($((page_bytes / 1024)) KiB); with the changes: $compared_bytes bytes;" \
  "the report: $(stat -c %s "$run/report.txt") bytes"
"$python" - "$out/facts.json" "$page_bytes" "$compared_bytes" <<'PY'
import json, sys
facts = json.load(open(sys.argv[1]))
for top in ("zorep --format=html", "zorep --format=csv --compare", "zorep --format=html --compare"):
    pair = facts["paired.%s / zorep --format=report" % top]
    print("goal: %-30s within 1.2x --format=report: %.2fx (quartiles %.2f to %.2f): %s" % (
        top, pair["median"], pair["q1"], pair["q3"],
        "met" if pair["median"] <= 1.2 else "MISSED by %.0f%%" % (100 * (pair["median"] / 1.2 - 1))))
facts["page.bytes"] = int(sys.argv[2])
facts["page.compared.bytes"] = int(sys.argv[3])
json.dump(facts, open(sys.argv[1], "w"), indent=1, sort_keys=True)
PY

section "What-if: the durable write alone, in one process ($DURABLE_RUNS runs of each, in turn)"
"$python" bench/compare_helpers.py durable "$out/facts.json" "$run" "$DURABLE_RUNS" "$run/expected.csv"

echo
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "raw data: $out"
