#!/bin/bash
# Everything CI runs; for the inner loop of a change, the quick preset is
# enough (README.md, "Testing"): scripts/quick.sh.
#
# Builds zorep three ways and runs every test of each, whatever its label
# (quick, medium, slow, root, wine): the Linux build (with its end-to-end
# runs, also under valgrind, and the 2^32 stored reals), the Linux build
# under AddressSanitizer and UndefinedBehaviorSanitizer, and the Windows
# build under Wine (unit tests and the desktop end-to-end suite, in code
# pages 932 and 1252), each through its ci- preset, which turns warnings
# into errors.  The tests labelled root mount file systems and add users:
# run as root (CI does), or they are reported as skipped.  The 32-bit
# Windows build is the program alone, compiled, linked and checked for what
# ships (nothing here runs it).  Each zorep.exe is shown reproducible once:
# the x86 one here by scripts/reproducible_exe.sh, the x64 one by
# scripts/check_release.sh, whose two clones must give the same archives.
# Then the static analysers, the fuzz targets for a bounded time each
# (ZOREP_FUZZ_SECONDS, 60 by default), and the release archives.
#
# These stages are independent of one another but for the static analysis,
# which reads the compile databases of the Linux and Windows builds (it
# starts once those stages have ended, whether they passed or not); they
# run two at a time (ZOREP_TEST_JOBS), so that one's waiting (on Wine, on
# fsync) is the other's computing.  Within a stage its tests run several at
# a time too (ctest -j: four of the Windows build, whose suites under Wine
# mostly wait, three of the Linux build, two under the sanitizers), the
# long suites each split into shares that run at once (tests/CMakeLists.txt,
# zorep_add_suite).  Each stage writes its output to
# build/test-logs/STAGE.log; a line says when it passed or failed, the end
# of the log of each that failed follows at the end, then each stage's
# time, and last the lines of each failed log that name a failure.  The
# status is 1 when any stage failed.
#
# Usage: scripts/test.sh [STAGE...]   (default: every stage; the names are
# those of the table at the end, e.g. scripts/test.sh native fuzz)
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2
scripts/deps.sh all || exit 1

# NAME, the stages it waits for, and what it does (a function stage_NAME).
# The order is the order in which they start: the longest first.
stages=(windows native asan release fuzz windows-i686 reproducible analyze)
declare -A after=([analyze]="native windows")
declare -A what=(
  [windows]="ci-windows: the Windows build, its unit tests and suites under Wine"
  [native]="ci-native: the Linux build and every test of it"
  [asan]="ci-asan: the Linux build and its tests under the sanitizers"
  [release]="scripts/check_release.sh: two clones, the same archives"
  [fuzz]="scripts/fuzz.sh: the fuzz targets"
  [windows-i686]="ci-windows-i686: the 32-bit zorep.exe and what ships in it"
  [reproducible]="scripts/reproducible_exe.sh: two builds of the 32-bit zorep.exe, the same bytes"
  [analyze]="scripts/analyze.sh: clang-tidy and cppcheck"
)

# preset PRESET [CTEST_JOBS]: configures, builds and tests PRESET.
preset() {
  cmake --preset "$1" >/dev/null && cmake --build --preset "$1" &&
    ctest --preset "$1" -j "${2:-1}"
}
stage_windows() { preset ci-windows 4; }
stage_native() { preset ci-native 3; }
stage_asan() { preset ci-asan 2; }
stage_windows-i686() { preset ci-windows-i686; }
stage_reproducible() { scripts/reproducible_exe.sh cmake/mingw-w64-i686.cmake; }
stage_analyze() { scripts/analyze.sh; }
stage_fuzz() { scripts/fuzz.sh; }
# The release's checks build and compare two whole clones on a machine that
# the other stages keep busy; a failure is run once more, to tell a fault
# (which fails both runs) from a hiccup of the machine, and the first run's
# failures are shown at the end all the same.
stage_release() {
  scripts/check_release.sh && return 0
  grep '^FAIL' "$logs/release.log" >"$logs/release.first-failures"
  echo "== check_release.sh failed; once more"
  scripts/check_release.sh
}

if [ $# -gt 0 ]; then
  for name in "$@"; do
    [ -n "${what[$name]:-}" ] || { echo "test.sh: no stage $name (stages: ${stages[*]})" >&2; exit 2; }
  done
  stages=("$@")
fi
jobs=${ZOREP_TEST_JOBS:-2}
logs=build/test-logs
rm -rf "$logs"
mkdir -p "$logs" || exit 2

declare -A state pid_of started took
for name in "${stages[@]}"; do state[$name]=waiting; done
running=0
failed=()
began=$(date +%s)

# Whether every stage NAME waits for has ended (0), or they are still to
# come (1).  It waits for their build folders, not for their tests: it runs
# whether they passed or failed.  A stage left out of this run does not hold
# anything up.
ready() {
  local before
  for before in ${after[$1]:-}; do
    case ${state[$before]:-passed} in
      waiting | running) return 1 ;;
    esac
  done
  return 0
}

start_ready() {
  local name
  for name in "${stages[@]}"; do
    [ "$running" -lt "$jobs" ] || return 0
    [ "${state[$name]}" = waiting ] || continue
    ready "$name" || continue
    echo "== $(date +%H:%M:%S) start $name: ${what[$name]}"
    started[$name]=$(date +%s)
    # The stage's processor time (user and system, of all it ran) goes
    # to STAGE.cpu, to tell a stage that computes from one that waits.
    (
      "stage_$name"
      status=$?
      times >"$logs/$name.cpu"
      exit "$status"
    ) >"$logs/$name.log" 2>&1 </dev/null &
    pid_of[$!]=$name
    state[$name]=running
    running=$((running + 1))
  done
}

# Each stage runs in a process group of its own (set -m), which ends with
# it when this script is stopped.
set -m
stop_all() {
  local pid
  for pid in "${!pid_of[@]}"; do
    kill -- "-$pid" 2>/dev/null
  done
}
trap 'stop_all; exit 130' INT
trap 'stop_all; exit 143' TERM HUP

start_ready
while [ "$running" -gt 0 ]; do
  wait -n -p done_pid
  status=$?
  name=${pid_of[$done_pid]:-}
  [ -n "$name" ] || continue
  unset "pid_of[$done_pid]"
  running=$((running - 1))
  took[$name]=$(($(date +%s) - started[$name]))
  if [ "$status" = 0 ]; then
    state[$name]=passed
    echo "PASS $name in ${took[$name]} s"
  else
    state[$name]=failed
    failed+=("$name")
    echo "FAIL $name in ${took[$name]} s, exit status $status (log: $logs/$name.log)"
  fi
  start_ready
done

for name in "${failed[@]}"; do
  [ -s "$logs/$name.log" ] || continue
  echo
  echo "== the end of $logs/$name.log"
  tail -n 40 "$logs/$name.log"
done

# The seconds of processor time that FILE, the output of `times`, gives
# for the children (its last line: "0m1.5s 0m0.2s" for user and system), or
# "-".
cpu_seconds() {
  [ -s "$1" ] || { echo -; return; }
  tail -n 1 "$1" | awk '{ t = 0; for (i = 1; i <= 2; i++) { split($i, p, /[ms]/); t += p[1] * 60 + p[2] } printf "%.0f", t }'
}

echo
echo "== stages, ${jobs} at a time ($(nproc) cores; load average $(cut -d' ' -f1-3 /proc/loadavg))"
for name in "${stages[@]}"; do
  printf '  %-13s %-8s %5s s %5s s cpu  %s\n' "$name" "${state[$name]}" "${took[$name]:-0}" \
    "$(cpu_seconds "$logs/$name.cpu")" "${what[$name]}"
done
echo "  in all: $(($(date +%s) - began)) s"
if [ -s "$logs/release.first-failures" ]; then
  echo
  echo "== the release's checks failed once before they ${state[release]:-ran} on a second run:"
  cat "$logs/release.first-failures"
fi
# Last, where a reader of only the end of this output still sees them: the
# lines of each failed stage's log that name a failure (its checks' FAIL
# lines, GoogleTest's and CTest's failures, compilers' errors, the
# analysers' findings).
for name in "${failed[@]}"; do
  echo
  echo "== what failed in $logs/$name.log"
  grep -E '^FAIL|\[  FAILED  \]|\*\*\*Failed|\*\*\*Timeout|[Ee]rror:|warning:|: (style|performance|portability):|^not ok' \
    "$logs/$name.log" | head -n 40
done
[ ${#failed[@]} = 0 ]
