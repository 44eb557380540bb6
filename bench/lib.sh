# The beginning that the benchmark scripts share; sourced by them from the
# project's root, with $root set to it.
#
# Settings (environment): RUNS=200 runs per command, ROUNDS=5 hyperfine
# rounds, WARMUP=3 warm-up runs.
RUNS=${RUNS:-200}
ROUNDS=${ROUNDS:-5}
WARMUP=${WARMUP:-3}

section() { printf '\n== %s\n' "$*"; }

# bench_output NAME: build/bench/NAME/, made anew, is $out; everything
# printed from here on goes to its results.txt too.
bench_output() {
  out=$root/build/bench/$1
  rm -rf "$out"
  mkdir -p "$out"
  exec > >(tee "$out/results.txt") 2>&1
}

# bench_tools: the packages of the benchmarks and of a release, $timer
# (hyperfine, else compare_helpers.py's own timing) and $python (Debian's
# python3); says which, and on what machine.
bench_tools() {
  scripts/deps.sh bench release >/dev/null
  timer=hyperfine
  command -v hyperfine >/dev/null || timer=fallback
  python=/usr/bin/python3
  echo "timer: $timer; $(hyperfine --version 2>/dev/null || true); machine: $(nproc) cores,"\
       "Linux $(uname -r); load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
}
