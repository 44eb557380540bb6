# shellcheck shell=bash disable=SC2034  # the constants are for the suites that source this
# The harness of the desktop suite (sourced after lib.sh, not run): a private
# Xvfb display, a Wine prefix of its own, zorep.exe started and stopped by its
# PID, and its dialogs driven with xdotool (with the helpers of x11_lib.sh,
# which this file sources).  Every wait has a deadline, and every process
# started here is ended when the suite exits: by its PID, or with
# `wineserver -k` for this suite's own WINEPREFIX.
#
# wine_setup ZOREP_EXE SAMPLE_SAVE WORK_DIR prepares all of it, in the locale
# ZOREP_WINE_LANG (ja_JP.UTF-8 when unset).  WORK_DIR belongs to the suite:
# it keeps the prefix there, plus screenshots/, logs/, and fixtures/ and one
# folder per scenario under scenarios/ (all but the first two made afresh on
# every run).
#
# Booting a prefix takes Wine some tens of seconds; the suite's is a fresh
# copy of a prefix booted once for the locale and the Wine version and never
# run in, the template, kept in ZOREP_WINE_TEMPLATES (the build's folder for
# them when the tests run it; WORK_DIR itself when unset).  Suites that run
# at once share it: the first boots it, under a lock, the others wait.

source "$(dirname "${BASH_SOURCE[0]}")/x11_lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../../cmake/wine-prefix.sh"

# What the program shows: in Japanese where the system's interface is
# Japanese, in English elsewhere (set by wine_setup from the locale).
OPEN_TITLE=
SAVE_TITLE=
SIGNATURE='Kz_arc SaveData ver2.4'

# Where the controls sit in the file dialog, from its left and from its
# bottom edge: the dialog is 420 pixels wide with no window manager to
# decorate it, and its height follows the locale's font (239 pixels under
# ja_JP, 220 under en_US).
NAME_FIELD_X=200
NAME_FIELD_FROM_BOTTOM=49
CANCEL_X=373
CANCEL_FROM_BOTTOM=20

RUN_LIMIT=60     # seconds a single zorep.exe run may take at most
FIRST_WINDOW=40  # seconds to wait for the first dialog (Wine may start slowly)
NEXT_WINDOW=20   # seconds to wait for any later window
EXIT_WAIT=20     # seconds to wait for the program to end after the last step

WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver

STARTED_WINE=

# ---- setting up and tearing down ---------------------------------------------

# Checks the tools and the arguments, then starts the display and readies
# the prefix; sets EXE, SAMPLE, WORK, SHOTS, LOGS, SCENARIOS and FIXTURES.
# Exits with status 2 when the suite cannot run at all.
wine_setup() {
  if [ $# -ne 3 ]; then
    echo "usage: $0 ZOREP_EXE SAMPLE_SAVE WORK_DIR" >&2
    exit 2
  fi
  local tool
  for tool in Xvfb xdotool xmodmap import convert perl iconv timeout; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "missing tool: $tool" >&2
      exit 2
    fi
  done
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

  PREFIX=$WORK/wineprefix
  SHOTS=$WORK/screenshots
  LOGS=$WORK/logs
  SCENARIOS=$WORK/scenarios
  FIXTURES=$WORK/fixtures

  export WINEPREFIX=$PREFIX
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  # The locale gives Wine its system code page: ja_JP.UTF-8 gives 932,
  # en_US.UTF-8 gives 1252.
  export LANG=${ZOREP_WINE_LANG:-ja_JP.UTF-8}
  export LC_ALL=$LANG
  # Wine takes the interface's language from the locale too.
  if [[ $LANG == ja* ]]; then
    OPEN_TITLE='ザンテロス データ出力プログラム - 入力ファイル選択'
    SAVE_TITLE='ザンテロス データ出力プログラム - 出力ファイル選択'
  else
    OPEN_TITLE='Zanteros data export - choose the save file'
    SAVE_TITLE='Zanteros data export - choose the report file'
  fi

  trap cleanup EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM HUP

  # Nothing from an earlier run may stand in for this run's results.
  rm -rf "$SCENARIOS" "$FIXTURES"
  mkdir -p "$SHOTS" "$LOGS" "$FIXTURES" "$SCENARIOS" || exit 2
  rm -f "$SHOTS"/*.png "$LOGS"/*.log

  start_display
  prepare_prefix

  if [ "$(head -c ${#SIGNATURE} "$SAMPLE")" != "$SIGNATURE" ]; then
    echo "$SAMPLE does not start with the save signature" >&2
    exit 2
  fi
}

# Makes PREFIX afresh from the template of the locale (booted first when
# there is none yet: cmake/wine-prefix.sh), after ending a server that an
# earlier run may have left there with an old display.
prepare_prefix() {
  local template
  STARTED_WINE=1
  if [ -f "$PREFIX/system.reg" ]; then
    "$WINESERVER" -k >/dev/null 2>&1
    timeout 20 "$WINESERVER" -w
  fi
  rm -rf "$PREFIX"
  template=$(wine_template "${ZOREP_WINE_TEMPLATES:-$WORK}" "$LOGS/wineboot.log") || {
    echo "could not make the Wine prefix (see $LOGS/wineboot.log)" >&2
    exit 2
  }
  copy_prefix "$template" "$PREFIX" || { echo "could not copy $template to $PREFIX" >&2; exit 2; }
}

cleanup() {
  stop_watch
  stop_zorep
  if [ -n "$STARTED_WINE" ]; then
    "$WINESERVER" -k >/dev/null 2>&1
  fi
  stop_display
}

# Run after every scenario (see run_scenario): after a failure nothing may be
# left for the next one (the program, its windows, and any other process of
# this prefix); the time each took goes to logs/timings.log.
scenario_ended() {
  local name=$1 ok=$2
  if [ "$ok" != 1 ]; then
    stop_watch
    stop_zorep
    "$WINESERVER" -k >/dev/null 2>&1
  fi
  stop_watch
  stop_zorep
  echo "$name $(seconds_since "$SCENARIO_STARTED") s" >>"$LOGS/timings.log"
}

# ---- windows -----------------------------------------------------------------

# Z:\path\to\thing for a Unix path (Wine maps Z: to /).
winpath() {
  local p=${1//\//\\}
  printf 'Z:%s' "$p"
}

# Clicks the Cancel button of file dialog WID.
click_cancel() {
  local wid=$1
  click_at "$wid" "$CANCEL_X" $(($(window_height "$wid") - CANCEL_FROM_BOTTOM))
}

# Clicks into the dialog's file name field, then types TEXT (may be empty)
# in place of what it holds, and presses Return.
enter_name() {
  local wid=$1 text=$2
  click_at "$wid" "$NAME_FIELD_X" $(($(window_height "$wid") - NAME_FIELD_FROM_BOTTOM))
  sleep 0.3
  if [ -n "$text" ]; then
    # What is typed replaces what the field holds (a proposal).
    xdotool key ctrl+a
    sleep 0.2
    type_text "$text"
    sleep 0.3
  fi
  xdotool key Return
}

# Clicks the OK button of message box WID (centred, about 22 pixels above
# its bottom edge); when the box is still there, focuses it and presses
# Return.
press_ok() {
  local wid=$1 geometry width height
  geometry=$(xdotool getwindowgeometry --shell "$wid")
  width=$(sed -n 's/^WIDTH=//p' <<<"$geometry")
  height=$(sed -n 's/^HEIGHT=//p' <<<"$geometry")
  click_at "$wid" $((width / 2)) $((height - 22))
  if ! wait_no_window "$OPEN_TITLE" 3; then
    click_at "$wid" $((width / 2)) $((height / 2))
    xdotool key Return
  fi
}

# ---- the program -------------------------------------------------------------

start_zorep() {
  local dir=$1 log=$2
  shift 2
  (cd "$dir" && exec timeout -k 5 "$RUN_LIMIT" "$WINE" "$EXE" "$@") >>"$log" 2>&1 &
  ZOREP_PID=$!
  STARTED_WINE=1
}

# Starts zorep.exe in folder $1 (output to log $2, with the arguments that
# follow) and waits until its open
# dialog is there; its window is then in OPEN.  (Not for a command
# substitution: the program's PID must stay with the script.)
start_at_open_dialog() {
  local try
  for try in 1 2; do
    start_zorep "$@"
    if OPEN=$(wait_window "$OPEN_TITLE" "$FIRST_WINDOW"); then
      sleep 0.5
      return 0
    fi
    # Wine has been seen, rarely and under load, never to show a process's
    # first window; a second start tells that apart from a dialog that zorep
    # does not show.  Nothing is written before the dialog.
    echo "start_at_open_dialog: no open dialog at try $try" >>"$2"
    stop_zorep
  done
  fail "the open dialog did not appear, twice"
}

# ---- checks of a desktop run -------------------------------------------------

# Fails unless zorep.exe ended (within EXIT_WAIT) with exit status 1;
# WHEN says after what ("after Cancel") for the message.
check_ended() {
  wait_exit "$EXIT_WAIT" || fail "zorep.exe did not end $1" || return
  [ "$EXIT_STATUS" = 1 ] || fail "exit status $EXIT_STATUS, expected 1" || return
}

# The end of a run that must leave everything as it was: exit status 1, no
# save dialog seen, no new file in folder $1 (whose listing before was $2),
# and the input $4 still the same as its original $3.
ended_writing_nothing() {
  stop_watch
  [ "$EXIT_STATUS" = 1 ] || fail "exit status $EXIT_STATUS, expected 1" || return
  [ ! -e "$FIXTURES/save-seen" ] || fail "a save dialog appeared" || return
  check_no_new_files "$1" "$2" || return
  check_same "$3" "$4" || fail "the input file was changed" || return
}
