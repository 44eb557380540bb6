#!/bin/bash
# How close zorep comes to the machine's limit, in one run on the same files:
#
#  1. builds the release zorep and the benchmarks (bench preset) and the
#     Windows zorep.exe (windows preset);
#  2. checks that zorep and bench/reference_report.py write the same 5,278
#     bytes;
#  3. times one export by zorep (answers on standard input), cp of a
#     5,278-byte file (the floor of starting a process and writing the bytes)
#     and the Python script, with /bin/true and Python's
#     bare start for the diagnosis: with hyperfine (in rounds whose order
#     turns; through `sh -c 'exec ...'`, as hyperfine 1.15 has no other way to
#     give a program its standard input), then without a shell, each run
#     started with posix_spawn and the commands taking turns run by run.  The
#     goals are judged on the paired runs without a shell (see
#     docs/performance.md); hyperfine's figures are shown beside them;
#  4. counts what one export allocates (valgrind memcheck and DHAT), which
#     system calls it makes (strace), its peak memory (/usr/bin/time -v), the
#     instructions it executes (callgrind), and the sizes of zorep and
#     zorep.exe;
#  5. runs the micro-benchmarks (build/bench/bench/zorep_bench);
#  6. times the search for the game's Wine prefix among 150 Proton prefixes
#     of 5 MiB system.reg files next to cat of the same files, and zorep
#     started in a hostile home to its first prompt
#     (build/bench/bench/zorep_prefix_bench);
#  7. prints the goals with the figures.
#
# Usage: bench/compare.sh
# Settings (environment): RUNS=200 runs per command (split into ROUNDS=5
# hyperfine rounds; as many again without a shell), WARMUP=3 warm-up runs;
# MICRO=0 skips the full micro-benchmark run (the allocation counts are
# still taken); PREFIX_ROUNDS=21 rounds of the prefix search, 0 skips it;
# HOSTILE_ROUNDS=5 starts of zorep in the hostile home, 0 skips them.
# Everything lands in build/bench/compare/; the printed figures also in
# build/bench/compare/results.txt.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. bench/lib.sh
MICRO=${MICRO:-1}
bench_output compare

# ---------------------------------------------------------------------------
section "Tools"
# What is missing, from Debian's packages; the figures that need a tool that
# could not be installed are then reported as not measured.
scripts/deps.sh bench || echo "scripts/deps.sh bench failed: measuring with the tools that are there"
timer=hyperfine
command -v hyperfine >/dev/null || timer=fallback
# The interpreter itself, not a wrapper script in front of it (pyenv's shim
# alone would cost more than zorep).
python=$(python3 -c 'import sys; print(sys.executable)')
helpers=("$python" "$root/bench/compare_helpers.py")
facts=$out/facts.json
echo "timer: $timer; python: $python ($("$python" --version 2>&1)); $(hyperfine --version 2>/dev/null || true)"
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'),"\
     "Linux $(uname -r); load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"

# ---------------------------------------------------------------------------
section "Build"
{ cmake --preset bench && cmake --build --preset bench; } >"$out/build-bench.log" 2>&1 ||
  { tail -40 "$out/build-bench.log"; exit 1; }
exe=$root/build/windows/zorep.exe
if ! { cmake --preset windows && cmake --build --preset windows --target zorep; } \
  >"$out/build-windows.log" 2>&1; then
  # The rest does not need it: its size is then reported as not measured.
  echo "THE WINDOWS BUILD FAILED (build/bench/compare/build-windows.log):"
  grep -m5 -E 'error|Error' "$out/build-windows.log" || tail -5 "$out/build-windows.log"
  exe=""
fi
zorep=$root/build/bench/zorep
bench=$root/build/bench/bench/zorep_bench
echo "built $zorep${exe:+, $exe} and the benchmarks"

# ---------------------------------------------------------------------------
section "Same bytes"
# The timed runs all work in one folder: the save, the answers, the file that
# cp copies.  No Wine prefix: WINEPREFIX names an empty folder.
run=$out/run
mkdir -p "$run" "$out/no-prefix"
export WINEPREFIX=$out/no-prefix
cp examples/sample.dat "$run/game.dat"
printf '%s\n%s\n' "$run/game.dat" "$run/report" >"$run/answers"

# One export by a zorep in a fresh state; zorep always ends with status 1.
export_once() { # export_once PROGRAM [RUNNER...]
  local program=$1
  shift
  (cd "$run" && rm -f zorep.ini report.txt && "$@" "$program" <answers >/dev/null 2>&1) || true
}

export_once "$zorep"
[ "$(stat -c %s "$run/report.txt")" = 5278 ] || { echo "zorep wrote $(stat -c %s "$run/report.txt") bytes"; exit 1; }
cp "$run/report.txt" "$run/expected.txt"
cp "$run/report.txt" "$run/source.txt"  # what cp copies
"$python" bench/reference_report.py "$run/game.dat" "$run/reference.txt"
cmp "$run/expected.txt" "$run/reference.txt"
echo "zorep and bench/reference_report.py: identical, 5,278 bytes"

# ---------------------------------------------------------------------------
section "Whole process: time"
# The same commands, files and fresh state for every run: zorep.ini and the
# report (or the copy) are removed before each run.
"$python" - "$out/commands.json" "$zorep" "$python" "$root/bench/reference_report.py" <<'EOF'
import json, sys
path, zorep, python, script = sys.argv[1:]
def export(name, program):
    return {"name": name, "argv": [program], "stdin": "answers",
            "remove": ["zorep.ini", "report.txt"]}
json.dump([
    export("zorep", zorep),
    {"name": "cp", "argv": ["cp", "source.txt", "copy.txt"], "stdin": None, "remove": ["copy.txt"]},
    {"name": "python reference", "argv": [python, script, "game.dat", "reference.txt"],
     "stdin": None, "remove": ["reference.txt"]},
    {"name": "floor: /bin/true", "argv": ["/bin/true"], "stdin": None, "remove": []},
    {"name": "python start-up: -c pass", "argv": [python, "-c", "pass"], "stdin": None,
     "remove": []},
], open(path, "w"), indent=1)
EOF
"${helpers[@]}" time "$facts" "$run" "$ROUNDS" "$RUNS" "$WARMUP" "$out" "$timer" "$out/commands.json"
cmp "$run/expected.txt" "$run/report.txt"
cmp "$run/expected.txt" "$run/copy.txt"
cmp "$run/expected.txt" "$run/reference.txt"
echo "(checked afterwards: the last run's report, copy and reference are still identical)"

# ---------------------------------------------------------------------------
section "Whole process: heap allocations of one export"
export_once "$zorep" valgrind --tool=memcheck --log-file="$out/memcheck.log"
export_once "$zorep" valgrind --tool=dhat --num-callers=40 --dhat-out-file="$out/dhat.json" \
  --log-file="$out/dhat.log"
"${helpers[@]}" heap "$facts" "$out/memcheck.log" "$out/dhat.json"

section "Whole process: system calls of one export"
export_once "$zorep" strace -f -c -S calls -o "$out/strace-c.txt"
export_once "$zorep" strace -f -y -e trace=write,read -o "$out/strace-rw.txt"
"${helpers[@]}" syscalls "$facts" "$out/strace-c.txt" "$out/strace-rw.txt" \
  "$run/report.txt" "$run/game.dat" "$run/zorep.ini"
sed -n '1,40p' "$out/strace-c.txt"
for other in cp python; do
  case $other in
    cp) (cd "$run" && rm -f copy.txt && strace -f -c -o "$out/strace-c-cp.txt" cp source.txt copy.txt) ;;
    python) (cd "$run" && rm -f reference.txt &&
      strace -f -c -o "$out/strace-c-python.txt" "$python" "$root/bench/reference_report.py" game.dat reference.txt) ;;
  esac
  echo "system calls of $other: $(awk '$NF == "total" { print (NF >= 6 ? $4 : $3) }' "$out/strace-c-$other.txt")"
done

section "Whole process: peak memory (/usr/bin/time -v, 11 runs each)"
peak() { # peak NAME PREPARE COMMAND...
  local name=$1 prepare=$2
  shift 2
  local values=()
  for _ in $(seq 11); do
    (cd "$run" && eval "$prepare" && /usr/bin/time -v -o "$out/time-v.txt" "$@" <answers >/dev/null 2>&1) || true
    values+=("$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$out/time-v.txt")")
  done
  local sorted
  sorted=$(printf '%s\n' "${values[@]}" | sort -n)
  local median max faults
  median=$(echo "$sorted" | sed -n 6p)
  max=$(echo "$sorted" | tail -1)
  faults=$(awk -F': ' '/Minor .*page faults/ { print $2 }' "$out/time-v.txt")
  printf '  %-34s median %5d KiB, max %5d KiB, minor page faults %s\n' "$name" "$median" "$max" "$faults"
  "${helpers[@]}" fact "$facts" "rss.$name.max_kib" "$max"
}
peak zorep "rm -f zorep.ini report.txt" "$zorep"
peak cp "rm -f copy.txt" cp source.txt copy.txt
peak python "rm -f reference.txt" "$python" "$root/bench/reference_report.py" game.dat reference.txt

section "Whole process: instructions (valgrind --tool=callgrind)"
export_once "$zorep" valgrind --tool=callgrind --callgrind-out-file="$out/callgrind-zorep.out" --log-file=/dev/null
(cd "$run" && rm -f copy.txt && valgrind --tool=callgrind --callgrind-out-file="$out/callgrind-cp.out" --log-file=/dev/null cp source.txt copy.txt)
valgrind --tool=callgrind --callgrind-out-file="$out/callgrind-true.out" --log-file=/dev/null /bin/true
"${helpers[@]}" instructions "$facts" zorep "$out/callgrind-zorep.out" \
  cp "$out/callgrind-cp.out" "/bin/true" "$out/callgrind-true.out"

section "Sizes"
strip -o "$out/zorep.stripped" "$zorep"
printf '  %-44s %9s bytes (stripped %s)\n' "build/bench/zorep (Linux, Release)" \
  "$(stat -c %s "$zorep")" "$(stat -c %s "$out/zorep.stripped")"
echo "  zorep needs: $(ldd "$zorep" | awk '/=>/ { print $1 }' | tr '\n' ' ')"
"${helpers[@]}" fact "$facts" size.zorep "$(stat -c %s "$zorep")"
if [ -n "$exe" ]; then
  x86_64-w64-mingw32-strip -o "$out/zorep.stripped.exe" "$exe"
  dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ { print $3 }' | sort -f | tr '\n' ' ')
  static=true
  grep -qiE '(^| )lib[^ ]*\.dll' <<<"$dlls" && static=false
  printf '  %-44s %9s bytes (stripped %s)\n' "build/windows/zorep.exe (static, MinSizeRel)" \
    "$(stat -c %s "$exe")" "$(stat -c %s "$out/zorep.stripped.exe")"
  echo "  zorep.exe imports: $dlls"
  "${helpers[@]}" fact "$facts" size.zorep_exe "$(stat -c %s "$exe")"
  "${helpers[@]}" fact "$facts" size.zorep_exe_static "$static"
else
  echo "  build/windows/zorep.exe: not measured, the Windows build failed"
fi

# ---------------------------------------------------------------------------
section "Micro-benchmarks (build/bench/bench/zorep_bench)"
if [ "$MICRO" = 1 ]; then
  micro=(--benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_min_time=0.2)
else
  micro=(--benchmark_filter='ReadSave|WriteStage|RememberedPaths|ExportRun' --benchmark_min_time=0.01)
fi
"$bench" "${micro[@]}" --benchmark_out="$out/micro.json" --benchmark_out_format=json \
  >"$out/micro.txt" 2>&1
"${helpers[@]}" micro "$facts" "$out/micro.json"

# ---------------------------------------------------------------------------
section "The search for the game's Wine prefix (build/bench/bench/zorep_prefix_bench)"
if [ "${PREFIX_ROUNDS:-21}" -gt 0 ]; then
  "$root/build/bench/bench/zorep_prefix_bench" "${PREFIX_ROUNDS:-21}" 150 5 "${HOSTILE_ROUNDS:-5}" |
    tee "$out/prefix-search.txt"
  grep '^fact ' "$out/prefix-search.txt" | while read -r _ key value; do
    "${helpers[@]}" fact "$facts" "$key" "$value"
  done
else
  echo "skipped (PREFIX_ROUNDS=0)"
fi

# ---------------------------------------------------------------------------
section "Goals"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
"${helpers[@]}" summary "$facts"
echo
echo "raw data: $out"
