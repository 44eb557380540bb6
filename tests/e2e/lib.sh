# shellcheck shell=bash disable=SC2034  # the constants are for the suites that source this
# Checks shared by the end-to-end suites (sourced, not run): the counting of
# scenarios, what a report and a zorep.ini must look like, what a folder may
# hold afterwards, and a writer of system.reg files for test prefixes.
#
# A scenario is a function that returns 0 when everything held; a check that
# does not hold says why through `fail REASON` and returns 1, so a scenario
# reads as a list of steps each ended by `|| return`.  A step that cannot be
# taken here (a tool is missing, the system refuses a mount) ends the
# scenario through `skip REASON || return`: it is counted as skipped, never
# as passed.  A suite puts its own setting up (reading its arguments, making
# its folders) in a function `suite_setup`, declares its scenarios in order
# and hands its arguments to run_suite:
#
#   suite_setup() { zorep=$1 ...; }
#   scenario_example() {
#     ...run the program...
#     check_report "$dir/report.txt" || return
#     check_settings "$dir/zorep.ini" "$save" "$dir/report.txt" || return
#   }
#   add_scenario example scenario_example
#   add_scenario --root full-disk scenario_full_disk   # mounts, adds users...
#   add_scenario --with example again scenario_again   # uses what example left
#   run_suite "$@"
#
# `SUITE --list` prints the scenario names, one a line, and sets up nothing.
# Otherwise run_suite runs suite_setup with the arguments, then the
# scenarios that the environment selects:
#   ZOREP_E2E_PART=root   only those declared --root (they mount file
#                         systems or add users); without root each prints
#                         SKIP, and nothing is set up;
#   ZOREP_E2E_PART=user   only the others;
#   ZOREP_E2E_ONLY="a b"  only the scenarios named (while working on them; a
#                         scenario that needs another's results then fails);
#   ZOREP_E2E_SHARD=K/N   only the K-th of N shares (K from 1): the scenarios
#                         of the part are dealt out in turn, each with those
#                         declared --with it, which follow it in its share.
#                         N runs of a suite at once, each with a work folder
#                         of its own, run every scenario once.
# It prints "PASS name (T s)", "FAIL name: reason (T s)" or "SKIP name:
# reason" for each (T: the seconds it took),
# then "N passed, M failed, K skipped", and exits with 1 when any failed, 77
# (ctest's SKIP_RETURN_CODE) when none failed and any was skipped, else 0.
#
# A suite may define scenario_ended NAME OK (OK is 1 when the scenario
# passed): it runs after every scenario that ran, to end what it left.
# Sourcing this file defines functions and constants and does nothing else.

# The report: a header line of 49 bytes that ends in two CR LF, then the
# column labels and 62 stage lines, each ended by one: 2 + 1 + 62 line ends.
REPORT_SIZE=5278
REPORT_START='2001/11/28 23:59:58'
REPORT_CRLF=65

PASSED=0
FAILED=0
SKIPPED=0
REASON=
SKIP_REASON=
SCENARIO_NAMES=()
SCENARIO_FUNCTIONS=()
SCENARIO_NEEDS_ROOT=()
SCENARIO_WITH=()  # the index of the scenario each is declared --with, or empty

# Notes why the running scenario failed; always returns 1.
fail() {
  REASON=$1
  return 1
}

# Notes why the running scenario cannot be carried out here; always returns
# 1, and the scenario is counted as skipped.
skip() {
  SKIP_REASON=$1
  return 1
}

now() { date +%s.%N; }
# The seconds since THEN (a `now`), to a tenth.
seconds_since() { perl -e 'printf "%.1f", $ARGV[1] - $ARGV[0]' "$1" "$(now)"; }

# Declares the scenario NAME, run by FUNCTION; with --root, one that needs
# root (it mounts a file system or adds a user); with --with EARLIER, one
# that uses what the scenario EARLIER (declared before it) left or set up,
# and so runs after it in the same share (ZOREP_E2E_SHARD).
add_scenario() {
  local root=0 with=
  while [ $# -gt 2 ]; do
    case $1 in
      --root) root=1 ;;
      --with) with=$2; shift ;;
      *) break ;;
    esac
    shift
  done
  local earlier=
  if [ -n "$with" ]; then
    for earlier in "${!SCENARIO_NAMES[@]}" none; do
      [ "$earlier" = none ] || [ "${SCENARIO_NAMES[$earlier]}" != "$with" ] || break
    done
    if [ "$earlier" = none ]; then
      echo "add_scenario: $1 is declared --with $with, which is not declared before it" >&2
      exit 2
    fi
  fi
  SCENARIO_NAMES+=("$1")
  SCENARIO_FUNCTIONS+=("$2")
  SCENARIO_NEEDS_ROOT+=("$root")
  SCENARIO_WITH+=("$earlier")
}

# Whether the scenario of index I belongs to the part ZOREP_E2E_PART selects.
in_part() {
  case ${ZOREP_E2E_PART:-all} in
    root) [ "${SCENARIO_NEEDS_ROOT[$1]}" = 1 ] ;;
    user) [ "${SCENARIO_NEEDS_ROOT[$1]}" = 0 ] ;;
    *) true ;;
  esac
}

# Sets SHARE_OF[I] to the share (0 to N-1) of each scenario of the part: the
# scenarios dealt out in turn, each declared --with another in that one's.
deal_shares() {
  local count=$1 i dealt=0
  SHARE_OF=()
  for i in "${!SCENARIO_NAMES[@]}"; do
    in_part "$i" || continue
    if [ -n "${SCENARIO_WITH[$i]}" ]; then
      SHARE_OF[i]=${SHARE_OF[${SCENARIO_WITH[$i]}]:-0}
    else
      SHARE_OF[i]=$((dealt % count))
      dealt=$((dealt + 1))
    fi
  done
}

# Runs FUNCTION as the scenario NAME and prints "PASS NAME", "FAIL NAME:
# reason" or "SKIP NAME: reason".
run_scenario() {
  local name=$1 function=$2 ok=0
  REASON=
  SKIP_REASON=
  SCENARIO_STARTED=$(now)
  if "$function"; then
    ok=1
    PASSED=$((PASSED + 1))
    echo "PASS $name ($(seconds_since "$SCENARIO_STARTED") s)"
  elif [ -n "$SKIP_REASON" ]; then
    SKIPPED=$((SKIPPED + 1))
    echo "SKIP $name: $SKIP_REASON"
  else
    FAILED=$((FAILED + 1))
    echo "FAIL $name: ${REASON:-unknown} ($(seconds_since "$SCENARIO_STARTED") s)"
  fi
  if declare -F scenario_ended >/dev/null; then
    scenario_ended "$name" "$ok"
  fi
}

# Lists the scenarios (--list) or sets the suite up and runs those selected
# (see the top of this file); then finishes.
run_suite() {
  local i name set_up=0
  if [ "${1:-}" = --list ]; then
    printf '%s\n' "${SCENARIO_NAMES[@]}"
    exit 0
  fi
  case ${ZOREP_E2E_PART:-all} in
    all | root | user) ;;
    *)
      echo "ZOREP_E2E_PART must be all, root or user, not ${ZOREP_E2E_PART}" >&2
      exit 2 ;;
  esac
  local share=1 shares=1
  if [ -n "${ZOREP_E2E_SHARD:-}" ]; then
    if ! [[ $ZOREP_E2E_SHARD =~ ^([1-9][0-9]*)/([1-9][0-9]*)$ ]] ||
      [ "${BASH_REMATCH[1]}" -gt "${BASH_REMATCH[2]}" ]; then
      echo "ZOREP_E2E_SHARD must be K/N with 1 <= K <= N, not $ZOREP_E2E_SHARD" >&2
      exit 2
    fi
    share=${BASH_REMATCH[1]}
    shares=${BASH_REMATCH[2]}
  fi
  deal_shares "$shares"
  for i in "${!SCENARIO_NAMES[@]}"; do
    name=${SCENARIO_NAMES[$i]}
    if [ -n "${ZOREP_E2E_ONLY:-}" ] && [[ " $ZOREP_E2E_ONLY " != *" $name "* ]]; then
      continue
    fi
    in_part "$i" || continue
    [ "${SHARE_OF[$i]}" = $((share - 1)) ] || continue
    if [ "${SCENARIO_NEEDS_ROOT[$i]}" = 1 ] && [ "$(id -u)" != 0 ]; then
      SKIPPED=$((SKIPPED + 1))
      echo "SKIP $name: needs root (it mounts a file system or adds a user)"
      continue
    fi
    if [ $set_up = 0 ]; then
      suite_setup "$@"
      set_up=1
    fi
    run_scenario "$name" "${SCENARIO_FUNCTIONS[$i]}"
  done
  finish
}

# Prints the closing count; exits 1 when any scenario failed (or none was
# selected at all), 77 when none failed and any was skipped, 0 otherwise.
finish() {
  echo "$PASSED passed, $FAILED failed, $SKIPPED skipped"
  [ "$FAILED" = 0 ] || exit 1
  [ $((PASSED + SKIPPED)) != 0 ] || { echo "no scenario was selected" >&2; exit 1; }
  [ "$SKIPPED" = 0 ] || exit 77
  exit 0
}

# ---- bytes -------------------------------------------------------------------

hex_of() { od -An -v -tx1 | tr -d ' \n'; }
crlf_count() { perl -0777 -ne 'print scalar(() = /\r\n/g)' "$1"; }
lone_count() { perl -0777 -ne 'print scalar(() = /\r(?!\n)|(?<!\r)\n/g)' "$1"; }

# Fails unless FILE holds the same bytes as ORIGINAL.
check_same() {
  local original=$1 file=$2
  [ -f "$file" ] || fail "$(basename "$file") is missing" || return
  cmp -s "$original" "$file" || fail "$(basename "$file") differs from $original" || return
}

# ---- the report and the settings ---------------------------------------------

# Fails unless FILE is a whole report: its size, its header and where it
# ends, CR LF line ends only, and Shift-JIS text throughout; and, when
# REFERENCE is given, the same bytes as that report.
check_report() {
  local file=$1 reference=${2:-} name size crlf
  name=$(basename "$file")
  [ -f "$file" ] ||
    fail "$name was not written (folder holds: $(listing "$(dirname "$file")" | tr '\n' ' '))" || return
  size=$(stat -c %s "$file")
  [ "$size" = "$REPORT_SIZE" ] || fail "$name has $size bytes, expected $REPORT_SIZE" || return
  [ "$(head -c ${#REPORT_START} "$file")" = "$REPORT_START" ] ||
    fail "$name starts with '$(head -c ${#REPORT_START} "$file")'" || return
  [ "$(head -c 49 "$file" | tail -c 4 | hex_of)" = 0d0a0d0a ] ||
    fail "the first 49 bytes of $name do not end in CR LF CR LF" || return
  crlf=$(crlf_count "$file")
  [ "$crlf" = "$REPORT_CRLF" ] || fail "$name has $crlf CR LF, expected $REPORT_CRLF" || return
  [ "$(lone_count "$file")" = 0 ] || fail "$name has a CR or LF outside a CR LF pair" || return
  [ "$(tail -c 2 "$file" | hex_of)" = 0d0a ] || fail "$name does not end in CR LF" || return
  iconv -f CP932 -t UTF-8 "$file" >/dev/null 2>&1 || fail "$name is not Shift-JIS text" || return
  if [ -n "$reference" ]; then
    cmp -s "$reference" "$file" || fail "$name differs from the report $reference" || return
  fi
}

# Fails unless FILE (a zorep.ini) holds exactly two lines, SAVE and REPORT,
# each ended by CR LF.
check_settings() {
  local file=$1 save=$2 report=$3 name
  name=$(basename "$file")
  [ -f "$file" ] || fail "$name was not written" || return
  [ "$(hex_of <"$file")" = "$(printf '%s\r\n%s\r\n' "$save" "$report" | hex_of)" ] ||
    fail "$name holds '$(tr '\r\n' '|/' <"$file")', expected two lines: '$save' and '$report'" || return
}

# ---- folders -----------------------------------------------------------------

# The names in folder DIR, hidden ones too, one a line, in byte order.
listing() { (cd "$1" && ls -A | LC_ALL=C sort); }

# Fails unless folder DIR holds exactly the files NAME...: nothing left
# behind (a temporary file, a partial report) and nothing missing.
check_files() {
  local dir=$1 expected actual
  shift
  expected=$(printf '%s\n' "$@" | LC_ALL=C sort)
  actual=$(listing "$dir")
  [ "$actual" = "$expected" ] ||
    fail "$(basename "$dir") holds: $(tr '\n' ' ' <<<"$actual")(expected: $(tr '\n' ' ' <<<"$expected"))" ||
    return
}

# Fails unless folder DIR holds exactly what BEFORE (its earlier `listing`)
# named, plus the files NAME....
check_no_new_files() {
  local dir=$1 before=$2 names
  shift 2
  mapfile -t names <<<"$before"
  [ -n "$before" ] || names=()
  check_files "$dir" "${names[@]}" "$@"
}

# ---- the page ----------------------------------------------------------------

# A Python with the HTML5 parser (python3-html5lib): Debian's own, where
# another python3 comes first in PATH.
html_python() {
  local python
  for python in python3 /usr/bin/python3; do
    if "$python" -c 'import html5lib' 2>/dev/null; then
      "$python" "$@"
      return
    fi
  done
  echo "python3-html5lib is not installed"
  return 1
}

# ---- fixtures ----------------------------------------------------------------

# Prints a system.reg that holds one key, KEY, with the lines VALUE_LINE...
# (written as regedit writes them: "name"="value", backslashes doubled).
system_reg_text() {
  local key=$1
  shift
  printf '%s\n' 'WINE REGISTRY Version 2' '' '#arch=win64' '' "[$key] 1700000000" "$@"
}

# Writes PREFIX/system.reg holding the key KEY with the lines VALUE_LINE....
write_system_reg() {
  local prefix=$1
  shift
  mkdir -p "$prefix" && system_reg_text "$@" >"$prefix/system.reg"
}
