# shellcheck shell=bash disable=SC2034  # the constants are for the suites that source this
# Checks shared by the end-to-end suites (sourced, not run): the counting of
# scenarios, what a report and a zorep.ini must look like, what a folder may
# hold afterwards, and a writer of system.reg files for test prefixes.
#
# A scenario is a function that returns 0 when everything held; a check that
# does not hold says why through `fail REASON` and returns 1, so a scenario
# reads as a list of steps each ended by `|| return`:
#
#   scenario_example() {
#     ...run the program...
#     check_report "$dir/report.txt" || return
#     check_settings "$dir/zorep.ini" "$save" "$dir/report.txt" || return
#   }
#   run_scenario example scenario_example
#   ...
#   finish
#
# A suite may define scenario_ended NAME OK (OK is 1 when the scenario
# passed): it runs after every scenario, to end what the scenario left.
# Sourcing this file defines functions and constants and does nothing else.

# The report: a header line of 49 bytes that ends in two CR LF, then the
# column labels and 62 stage lines, each ended by one: 2 + 1 + 62 line ends.
REPORT_SIZE=5278
REPORT_START='2001/11/28 23:59:58'
REPORT_CRLF=65

PASSED=0
FAILED=0
REASON=

# Notes why the running scenario failed; always returns 1.
fail() {
  REASON=$1
  return 1
}

now() { date +%s.%N; }

# Runs FUNCTION as the scenario NAME and prints "PASS NAME" or
# "FAIL NAME: reason".
run_scenario() {
  local name=$1 function=$2 ok=0
  REASON=
  SCENARIO_STARTED=$(now)
  if "$function"; then
    ok=1
    PASSED=$((PASSED + 1))
    echo "PASS $name"
  else
    FAILED=$((FAILED + 1))
    echo "FAIL $name: ${REASON:-unknown}"
  fi
  if declare -F scenario_ended >/dev/null; then
    scenario_ended "$name" "$ok"
  fi
}

# Prints the closing count; fails when any scenario failed.
finish() {
  echo "$PASSED passed, $FAILED failed"
  [ "$FAILED" = 0 ]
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
