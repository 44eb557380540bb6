#!/bin/bash
# End-to-end run of zorep.exe under 64-bit Wine on a private Xvfb display.
#
# Usage: tests/e2e/wine_e2e.sh ZOREP_EXE SAMPLE_SAVE WORK_DIR
#
# WORK_DIR belongs to this script: it keeps a Wine prefix there (reused when
# it already holds a system.reg), plus screenshots/, logs/ and one folder per
# scenario under scenarios/ (those are made afresh on every run).  The
# dialogs are driven with xdotool; every wait has a deadline, and every
# process the script starts is ended by its PID when the script exits.
#
# Prints "PASS name" or "FAIL name: reason" per scenario, then
# "N passed, M failed"; the exit status is non-zero when anything failed.
set -uo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 ZOREP_EXE SAMPLE_SAVE WORK_DIR" >&2
  exit 2
fi

for tool in Xvfb xdotool import convert perl iconv timeout; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "missing tool: $tool" >&2
    exit 2
  fi
done

WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver
if [ ! -x "$WINE" ] || [ ! -x "$WINESERVER" ]; then
  echo "64-bit Wine not found at $WINE" >&2
  exit 2
fi

[ -f "$1" ] || { echo "no such program: $1" >&2; exit 2; }
[ -f "$2" ] || { echo "no such save file: $2" >&2; exit 2; }
mkdir -p "$3" || exit 2
EXE=$(realpath "$1")
SAMPLE=$(realpath "$2")
WORK=$(realpath "$3")

# What the program shows and writes.
OPEN_TITLE='ザンテロス データ出力プログラム - 入力ファイル選択'
SAVE_TITLE='ザンテロス データ出力プログラム - 出力ファイル選択'
SIGNATURE='Kz_arc SaveData ver2.4'
REPORT_SIZE=5278
REPORT_START='2001/11/28 23:59:58'
# The header line (49 bytes) ends in two CR LF; the column labels and the 62
# stage lines end in one each: 2 + 1 + 62.
REPORT_CRLF=65

# Where the controls sit, relative to the file dialog's top-left corner (the
# dialog is 420x239 with no window manager to decorate it).
NAME_FIELD_X=200
NAME_FIELD_Y=190
CANCEL_X=373
CANCEL_Y=219

RUN_LIMIT=60     # seconds a single zorep.exe run may take at most
FIRST_WINDOW=40  # seconds to wait for the first dialog (Wine may start slowly)
NEXT_WINDOW=20   # seconds to wait for any later window
EXIT_WAIT=20     # seconds to wait for the program to end after the last step

PREFIX=$WORK/wineprefix
SHOTS=$WORK/screenshots
LOGS=$WORK/logs
SCENARIOS=$WORK/scenarios
FIXTURES=$WORK/fixtures

export WINEPREFIX=$PREFIX
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8

XVFB_PID=
ZOREP_PID=
WATCH_PID=
STARTED_WINE=

cleanup() {
  stop_watch
  stop_zorep
  if [ -n "$STARTED_WINE" ]; then
    "$WINESERVER" -k >/dev/null 2>&1
  fi
  if [ -n "$XVFB_PID" ] && kill -0 "$XVFB_PID" 2>/dev/null; then
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
  fi
  XVFB_PID=
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# Z:\path\to\thing for a Unix path (Wine maps Z: to /).
winpath() {
  local p=${1//\//\\}
  printf 'Z:%s' "$p"
}

now() { date +%s.%N; }

# True while `deadline` (from `now`) lies in the future.
before() { perl -e 'exit(($ARGV[0] > $ARGV[1]) ? 0 : 1)' "$1" "$(now)"; }

deadline_in() { perl -e 'printf "%.3f", $ARGV[0] + $ARGV[1]' "$(now)" "$1"; }

# Window ids whose name is exactly TITLE (one a line, possibly none).
windows_named() {
  xdotool search --name "^$1\$" 2>/dev/null
}

# Waits up to SECONDS for a window named TITLE whose id is not EXCLUDE and,
# when GONE is given, until window GONE no longer carries the title.  Prints
# the id.  Fails early when zorep.exe has already ended.
wait_window() {
  local title=$1 seconds=$2 exclude=${3:-} gone=${4:-}
  local limit id found
  limit=$(deadline_in "$seconds")
  while before "$limit"; do
    found=
    local ids
    ids=$(windows_named "$title")
    if [ -n "$gone" ] && grep -qx "$gone" <<<"$ids"; then
      ids=
    fi
    for id in $ids; do
      if [ "$id" != "$exclude" ]; then
        found=$id
        break
      fi
    done
    if [ -n "$found" ]; then
      echo "$found"
      return 0
    fi
    if [ -n "$ZOREP_PID" ] && ! kill -0 "$ZOREP_PID" 2>/dev/null; then
      return 2
    fi
    sleep 0.2
  done
  return 1
}

# Waits up to SECONDS until no window is named TITLE.
wait_no_window() {
  local title=$1 seconds=$2 limit
  limit=$(deadline_in "$seconds")
  while before "$limit"; do
    [ -z "$(windows_named "$title")" ] && return 0
    sleep 0.2
  done
  return 1
}

start_zorep() {
  local dir=$1 log=$2
  (cd "$dir" && exec timeout -k 5 "$RUN_LIMIT" "$WINE" "$EXE") >>"$log" 2>&1 &
  ZOREP_PID=$!
  STARTED_WINE=1
}

# Starts zorep.exe in folder $1 (output to log $2) and waits until its open
# dialog is there; its window is then in OPEN.  (Not for a command
# substitution: the program's PID must stay with the script.)
start_at_open_dialog() {
  start_zorep "$1" "$2"
  OPEN=$(wait_window "$OPEN_TITLE" "$FIRST_WINDOW") || fail "the open dialog did not appear" || return
  sleep 0.5
}

# Waits for zorep.exe to end; sets EXIT_STATUS (empty when it had to be
# stopped).
wait_exit() {
  local seconds=$1 limit
  limit=$(deadline_in "$seconds")
  EXIT_STATUS=
  while before "$limit"; do
    if ! kill -0 "$ZOREP_PID" 2>/dev/null; then
      wait "$ZOREP_PID"
      EXIT_STATUS=$?
      ZOREP_PID=
      return 0
    fi
    sleep 0.2
  done
  stop_zorep
  return 1
}

stop_zorep() {
  [ -n "$ZOREP_PID" ] || return 0
  if kill -0 "$ZOREP_PID" 2>/dev/null; then
    kill "$ZOREP_PID" 2>/dev/null
    local i
    for i in $(seq 1 25); do
      kill -0 "$ZOREP_PID" 2>/dev/null || break
      sleep 0.2
    done
    kill -KILL "$ZOREP_PID" 2>/dev/null
  fi
  wait "$ZOREP_PID" 2>/dev/null
  ZOREP_PID=
}

# Notes in FLAG whenever a window named TITLE exists, until stop_watch.
start_watch() {
  local title=$1 flag=$2
  rm -f "$flag"
  (
    while :; do
      if [ -n "$(windows_named "$title")" ]; then
        echo seen >"$flag"
      fi
      sleep 0.15
    done
  ) &
  WATCH_PID=$!
}

stop_watch() {
  [ -n "$WATCH_PID" ] || return 0
  kill "$WATCH_PID" 2>/dev/null
  wait "$WATCH_PID" 2>/dev/null
  WATCH_PID=
}

click_at() {
  local wid=$1 x=$2 y=$3
  xdotool mousemove --window "$wid" "$x" "$y" click 1
}

# Clicks into the dialog's file name field, then types TEXT (may be empty)
# and presses Return.
enter_name() {
  local wid=$1 text=$2
  click_at "$wid" "$NAME_FIELD_X" "$NAME_FIELD_Y"
  sleep 0.3
  if [ -n "$text" ]; then
    xdotool type --delay 25 -- "$text"
    sleep 0.3
  fi
  xdotool key Return
}

# Saves window WID as OUT (and the whole screen as OUT with -screen) once the
# window has been drawn: a window still blank gives an image of few colours.
screenshot() {
  local wid=$1 out=$2 i colours
  for i in $(seq 1 15); do
    import -window "$wid" "$out" 2>/dev/null
    colours=$(convert "$out" -format '%k' info: 2>/dev/null || echo 0)
    if [ "${colours:-0}" -gt 20 ]; then
      import -window root "${out%.png}-screen.png" 2>/dev/null
      return 0
    fi
    sleep 0.2
  done
  return 1
}

listing() { (cd "$1" && ls -A | LC_ALL=C sort); }

# Fails unless folder $1 holds exactly the files listed in $2.
no_new_files() {
  local after
  after=$(listing "$1")
  [ "$after" = "$2" ] || fail "files appeared: $(comm -13 <(echo "$2") <(echo "$after") | tr '\n' ' ')"
}

# The end of a run that must leave everything as it was: exit status 1, no
# save dialog seen, no new file in folder $1 (whose listing before was $2),
# and the input $4 still the same as its original $3.
ended_writing_nothing() {
  stop_watch
  [ "$EXIT_STATUS" = 1 ] || fail "exit status $EXIT_STATUS, expected 1" || return
  [ ! -e "$FIXTURES/save-seen" ] || fail "a save dialog appeared" || return
  no_new_files "$1" "$2" || return
  cmp -s "$3" "$4" || fail "the input file was changed"
}

crlf_count() { perl -0777 -ne 'print scalar(() = /\r\n/g)' "$1"; }
lone_count() { perl -0777 -ne 'print scalar(() = /\r(?!\n)|(?<!\r)\n/g)' "$1"; }
hex_of() { od -An -v -tx1 | tr -d ' \n'; }

# ---- the display and the prefix ------------------------------------------

# Nothing from an earlier run may stand in for this run's results.
rm -rf "$SCENARIOS" "$FIXTURES"
mkdir -p "$SHOTS" "$LOGS" "$FIXTURES" "$SCENARIOS" || exit 2
rm -f "$SHOTS"/*.png "$LOGS"/*.log

display_file=$WORK/display
rm -f "$display_file"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$display_file" \
  >"$LOGS/xvfb.log" 2>&1 &
XVFB_PID=$!
limit=$(deadline_in 15)
while before "$limit"; do
  if grep -qE '^[0-9]+$' "$display_file" 2>/dev/null; then
    break
  fi
  kill -0 "$XVFB_PID" 2>/dev/null || break
  sleep 0.1
done
if ! grep -qE '^[0-9]+$' "$display_file" 2>/dev/null; then
  echo "Xvfb did not start (see $LOGS/xvfb.log)" >&2
  exit 2
fi
export DISPLAY=:$(head -n1 "$display_file")

STARTED_WINE=1
if [ ! -f "$PREFIX/system.reg" ]; then
  timeout -k 5 120 "$WINE" wineboot -i >"$LOGS/wineboot.log" 2>&1
  timeout 60 "$WINESERVER" -w
  if [ ! -f "$PREFIX/system.reg" ]; then
    echo "could not make the Wine prefix (see $LOGS/wineboot.log)" >&2
    exit 2
  fi
else
  # A server left over from an earlier run may still hold an old display.
  "$WINESERVER" -k >/dev/null 2>&1
fi

if [ "$(head -c ${#SIGNATURE} "$SAMPLE")" != "$SIGNATURE" ]; then
  echo "$SAMPLE does not start with the save signature" >&2
  exit 2
fi

# ---- scenarios -------------------------------------------------------------

PASSED=0
FAILED=0
REASON=

fail() {
  REASON=$1
  return 1
}

# 1: a whole run: the sample save in, a report name without its extension out.
scenario_complete() {
  local dir=$SCENARIOS/complete log=$LOGS/complete.log
  mkdir -p "$dir"
  cp "$SAMPLE" "$dir/sample.dat"
  start_at_open_dialog "$dir" "$log" || return
  screenshot "$OPEN" "$SHOTS/open-dialog.png" || fail "the open dialog stayed blank" || return
  enter_name "$OPEN" "$(winpath "$dir/sample.dat")"

  local save
  save=$(wait_window "$SAVE_TITLE" "$NEXT_WINDOW") || fail "the save dialog did not appear" || return
  wait_no_window "$OPEN_TITLE" 5 || fail "the open dialog stayed open beside the save dialog" || return
  sleep 0.5
  enter_name "$save" report

  wait_exit "$EXIT_WAIT" || fail "zorep.exe did not end after the save dialog" || return
  [ "$EXIT_STATUS" = 1 ] || fail "exit status $EXIT_STATUS, expected 1" || return

  local report=$dir/report.txt ini=$dir/zorep.ini
  [ -f "$report" ] || fail "report.txt was not written (folder holds: $(listing "$dir" | tr '\n' ' '))" || return
  local size
  size=$(stat -c %s "$report")
  [ "$size" = "$REPORT_SIZE" ] || fail "report.txt has $size bytes, expected $REPORT_SIZE" || return
  [ "$(head -c ${#REPORT_START} "$report")" = "$REPORT_START" ] ||
    fail "report.txt starts with '$(head -c ${#REPORT_START} "$report")'" || return
  [ "$(head -c 49 "$report" | tail -c 4 | hex_of)" = 0d0a0d0a ] ||
    fail "the first 49 bytes of report.txt do not end in CR LF CR LF" || return
  local crlf
  crlf=$(crlf_count "$report")
  [ "$crlf" = "$REPORT_CRLF" ] || fail "report.txt has $crlf CR LF, expected $REPORT_CRLF" || return
  [ "$(lone_count "$report")" = 0 ] || fail "report.txt has a CR or LF outside a CR LF pair" || return
  [ "$(tail -c 2 "$report" | hex_of)" = 0d0a ] || fail "report.txt does not end in CR LF" || return
  iconv -f CP932 -t UTF-8 "$report" >/dev/null 2>&1 || fail "report.txt is not Shift-JIS text" || return

  [ -f "$ini" ] || fail "zorep.ini was not written" || return
  local expected
  expected="$(winpath "$dir/sample.dat")"$'\r\n'"$(winpath "$dir/report.txt")"$'\r\n'
  [ "$(hex_of <"$ini")" = "$(printf '%s' "$expected" | hex_of)" ] ||
    fail "zorep.ini holds '$(tr '\r\n' '|/' <"$ini")', expected two lines: the save and the report path" ||
    return

  cmp -s "$SAMPLE" "$dir/sample.dat" || fail "the save file was changed" || return
  local files
  files=$(listing "$dir" | tr '\n' ' ')
  [ "$files" = "report.txt sample.dat zorep.ini " ] || fail "the folder holds: $files" || return
  cp "$report" "$FIXTURES/report-first.txt"
  cp "$ini" "$FIXTURES/zorep-first.ini"
}

# 2: a file of the right size class with a wrong signature: a warning under
# the open dialog's title, then the end; no save dialog, nothing written.
scenario_not_a_save() {
  local dir=$SCENARIOS/not-a-save log=$LOGS/not-a-save.log
  mkdir -p "$dir"
  # The sample's first 3,000 bytes with "ver2.4" turned into "ver2.3", so
  # only the signature is wrong.
  head -c 3000 "$SAMPLE" >"$dir/broken.dat"
  printf '3' | dd of="$dir/broken.dat" bs=1 seek=21 conv=notrunc status=none
  cp "$dir/broken.dat" "$FIXTURES/broken.dat"
  local before_files
  before_files=$(listing "$dir")

  start_watch "$SAVE_TITLE" "$FIXTURES/save-seen"
  start_at_open_dialog "$dir" "$log" || return
  enter_name "$OPEN" "$(winpath "$dir/broken.dat")"

  # The warning carries the same title as the dialog did; it must be a new
  # window, shown once the dialog itself has gone.
  local box
  if ! box=$(wait_window "$OPEN_TITLE" "$NEXT_WINDOW" "$OPEN" "$OPEN"); then
    if [ -e "$FIXTURES/save-seen" ]; then
      fail "the save dialog appeared instead of a warning"
    else
      fail "no message box titled like the open dialog appeared"
    fi
    return
  fi
  sleep 0.3
  screenshot "$box" "$SHOTS/warning.png" || fail "the message box stayed blank" || return
  local geometry width height
  geometry=$(xdotool getwindowgeometry --shell "$box")
  width=$(sed -n 's/^WIDTH=//p' <<<"$geometry")
  height=$(sed -n 's/^HEIGHT=//p' <<<"$geometry")
  # The OK button sits centred, about 22 pixels above the bottom edge.
  click_at "$box" $((width / 2)) $((height - 22))
  if ! wait_no_window "$OPEN_TITLE" 3; then
    click_at "$box" $((width / 2)) $((height / 2))
    xdotool key Return
  fi

  wait_exit "$EXIT_WAIT" || fail "zorep.exe did not end after OK" || return
  ended_writing_nothing "$dir" "$before_files" "$FIXTURES/broken.dat" "$dir/broken.dat" || return
  [ -z "$(windows_named "$SAVE_TITLE")" ] || fail "a save dialog is still open" || return
}

# 3: Cancel in the open dialog ends the run with nothing written.
scenario_cancel() {
  local dir=$SCENARIOS/cancel log=$LOGS/cancel.log
  mkdir -p "$dir"
  cp "$SAMPLE" "$dir/sample.dat"
  local before_files
  before_files=$(listing "$dir")

  start_watch "$SAVE_TITLE" "$FIXTURES/save-seen"
  start_at_open_dialog "$dir" "$log" || return
  click_at "$OPEN" "$CANCEL_X" "$CANCEL_Y"

  wait_exit "$EXIT_WAIT" || fail "zorep.exe did not end after Cancel" || return
  ended_writing_nothing "$dir" "$before_files" "$SAMPLE" "$dir/sample.dat" || return
  [ -z "$(windows_named "$OPEN_TITLE")" ] || fail "a window titled like the open dialog is still there" || return
}

# 4: a second run in the first scenario's folder: both dialogs start with the
# remembered names, so Return alone in each writes the same report again.
scenario_remembered() {
  local dir=$SCENARIOS/complete log=$LOGS/remembered.log
  [ -f "$FIXTURES/report-first.txt" ] && [ -f "$dir/zorep.ini" ] ||
    fail "needs the report and zorep.ini of the complete scenario, which failed" || return
  rm -f "$dir/report.txt"
  local before_files
  before_files=$(listing "$dir")

  start_at_open_dialog "$dir" "$log" || return
  screenshot "$OPEN" "$SHOTS/remembered.png" || fail "the open dialog stayed blank" || return
  enter_name "$OPEN" ""

  local save
  save=$(wait_window "$SAVE_TITLE" "$NEXT_WINDOW") ||
    fail "the save dialog did not appear: the open dialog had no remembered name" || return
  wait_no_window "$OPEN_TITLE" 5 || fail "the open dialog stayed open beside the save dialog" || return
  sleep 0.5
  enter_name "$save" ""

  wait_exit "$EXIT_WAIT" || fail "zorep.exe did not end: the save dialog had no remembered name" || return
  [ "$EXIT_STATUS" = 1 ] || fail "exit status $EXIT_STATUS, expected 1" || return
  [ -f "$dir/report.txt" ] || fail "report.txt was not written again (folder holds: $(listing "$dir" | tr '\n' ' '))" || return
  local size
  size=$(stat -c %s "$dir/report.txt")
  [ "$size" = "$REPORT_SIZE" ] || fail "report.txt has $size bytes, expected $REPORT_SIZE" || return
  cmp -s "$FIXTURES/report-first.txt" "$dir/report.txt" || fail "the second report differs from the first" || return
  cmp -s "$FIXTURES/zorep-first.ini" "$dir/zorep.ini" || fail "zorep.ini changed: $(tr '\r\n' '|/' <"$dir/zorep.ini")" || return
  local after_files
  after_files=$(listing "$dir")
  [ "$after_files" = "$(printf '%s\nreport.txt\n' "$before_files" | LC_ALL=C sort)" ] ||
    fail "the folder holds: $(echo "$after_files" | tr '\n' ' ')" || return
}

run_scenario() {
  local name=$1 function=$2 started
  REASON=
  started=$(now)
  if "$function"; then
    PASSED=$((PASSED + 1))
    echo "PASS $name"
  else
    FAILED=$((FAILED + 1))
    echo "FAIL $name: ${REASON:-unknown}"
    # Leave nothing behind for the next scenario: the program, its windows,
    # and any other process of this prefix.
    stop_watch
    stop_zorep
    "$WINESERVER" -k >/dev/null 2>&1
  fi
  stop_watch
  stop_zorep
  perl -e 'printf "%s %.1f s\n", $ARGV[0], $ARGV[2] - $ARGV[1]' "$name" "$started" "$(now)" >>"$LOGS/timings.log"
}

run_scenario complete scenario_complete
run_scenario not-a-save scenario_not_a_save
run_scenario cancel scenario_cancel
run_scenario remembered scenario_remembered

echo "$PASSED passed, $FAILED failed"
[ "$FAILED" = 0 ]
