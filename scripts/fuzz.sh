#!/bin/bash
# Builds the libFuzzer targets (the "fuzz" preset: clang, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each for a bounded time on a copy of
# its seed corpus in build/fuzz/fuzzing/corpus/TARGET/, so that what the
# fuzzer adds to a corpus stays out of the source tree (and is built upon by
# the next run; remove that folder to start from the seeds alone).  Any
# finding fails the run; the input that caused it is kept in
# build/fuzz/fuzzing/artifacts/TARGET/ and the fuzzer's output in
# build/fuzz/fuzzing/logs/TARGET.log.
#
# The targets run two at a time (ZOREP_FUZZ_JOBS), each on one core.
#
# Usage: fuzz.sh [SECONDS] [TARGET...]
#   SECONDS  time for each target (default $ZOREP_FUZZ_SECONDS, or 60)
#   TARGET   save_report, report, settings, wine_registry, lutris_prefix
#            (default: all)
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2
source tests/e2e/lib.sh

seconds=${ZOREP_FUZZ_SECONDS:-60}
if [ $# -gt 0 ] && [[ $1 =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(save_report report settings wine_registry lutris_prefix)

# What the build needs, from Debian's packages, when it is not there yet.
scripts/deps.sh fuzz

build=build/fuzz
work=$build/fuzzing
mkdir -p "$work/logs"
echo "== building the fuzz targets"
if ! { cmake --preset fuzz && cmake --build --preset fuzz; } >"$work/logs/build.log" 2>&1; then
  tail -n 40 "$work/logs/build.log"
  echo "the fuzz build failed (log: $work/logs/build.log)"
  echo "0 passed, ${#targets[@]} failed"
  exit 1
fi

# Seeds too long to keep in the source tree: lines at the edge of the
# 4,096-byte name buffers.
long_seeds() {
  local corpus=$1 target=$2 a4090 b4091
  a4090=$(printf '%*s' 4090 '' | tr ' ' a)
  b4091=$(printf '%*s' 4091 '' | tr ' ' b)
  case $target in
    settings)
      printf '/tmp/%s\r\n/tmp/%s\r\n' "$a4090" "$b4091" >"$corpus/generated-4095-and-4096" ;;
    wine_registry)
      system_reg_text 'Software\\Wow6432Node\\Kelvane\\Setup' "\"Kz_arc\"=\"C:\\\\$a4090\"" \
        >"$corpus/generated-long-value" ;;
  esac
}

# Limits of each run: inputs may grow past 4,096 bytes where the lines of
# the file are that long.
max_len() {
  case $1 in
    settings | wine_registry | lutris_prefix) echo 16384 ;;
    *) echo 4096 ;;
  esac
}

# The targets write and read their files on every input: a folder in memory
# makes them about twice as fast.  The script's own folder, removed at the end
# with whatever a target left behind after a finding.
scratch_base=$work
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch_base=/dev/shm
scratch=$(mktemp -d "$scratch_base/zorep-fuzz-run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# fuzz TARGET: runs the target, and prints one line that says how it went;
# the status is 1 when it found anything or could not run.
fuzz() {
  local target=$1 program=$build/fuzz/fuzz_$1 seeds=fuzz/corpus/$1
  local corpus=$work/corpus/$1 artifacts=$work/artifacts/$1 log=$work/logs/$1.log
  local start status took runs inputs found what
  if [ ! -x "$program" ] || [ ! -d "$seeds" ]; then
    echo "FAIL fuzz_$target: no such target"
    return 1
  fi
  mkdir -p "$corpus" "$artifacts"
  rm -f "$artifacts"/*
  cp -R "$seeds"/. "$corpus"/
  long_seeds "$corpus" "$target"

  start=$(date +%s)
  # The outer limit only guards against a fuzzer that does not stop by itself.
  TMPDIR=$scratch UBSAN_OPTIONS=print_stacktrace=1 \
    timeout --kill-after=10 $((seconds + 300)) "$program" \
      -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -max_len="$(max_len "$target")" \
      -artifact_prefix="$artifacts/" "$corpus" >"$log" 2>&1
  status=$?
  took=$(($(date +%s) - start))
  runs=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$log" | tail -n 1)
  inputs=$(find "$corpus" -type f | wc -l)
  found=$(find "$artifacts" -type f | head -n 1)
  if [ $status = 0 ] && [ -z "$found" ]; then
    echo "PASS fuzz_$target: ${runs:-?} runs in ${took} s, corpus of $inputs inputs"
    return 0
  fi
  what=$(grep -m 1 -E 'check failed|ERROR: (Address|Leak)Sanitizer|ERROR: libFuzzer|runtime error' "$log")
  echo "FAIL fuzz_$target: exit status $status${what:+: $what}"
  echo "     input: ${found:-none kept}; log: $log"
  return 1
}

jobs=${ZOREP_FUZZ_JOBS:-2}
passed=0
failed=0
running=0
for target in "${targets[@]}"; do
  if [ $running -ge "$jobs" ]; then
    if wait -n; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
    running=$((running - 1))
  fi
  fuzz "$target" &
  running=$((running + 1))
done
while [ $running -gt 0 ]; do
  if wait -n; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
  running=$((running - 1))
done

echo "$passed passed, $failed failed"
[ $failed = 0 ]
