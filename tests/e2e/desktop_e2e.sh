#!/bin/bash
# End-to-end runs of the Linux zorep with the desktop's own dialogs: zenity
# on a private Xvfb display, its windows driven with xdotool (x11_lib.sh),
# the results checked in the files zorep leaves (lib.sh).  Each scenario is
# one row of the table at the end: how zorep is started (its standard input,
# its options, its locale), what is done in its windows, and what must come
# of it.
#
# Usage: desktop_e2e.sh ZOREP SAMPLE_SAVE WORK_DIR
#        desktop_e2e.sh --list        (the scenario names; see lib.sh)
#
# WORK_DIR belongs to this script: a home folder of its own for the dialogs
# (GTK keeps its recent files there), the user's state folder (where a run
# from the desktop keeps zorep.ini), logs/, screenshots/ and one folder per
# scenario under scenarios/, all made afresh.  Prints "PASS name" or
# "FAIL name: reason" per scenario, then "N passed, M failed"; the exit
# status is non-zero when anything failed, and 77 (skipped) when zenity,
# xterm, Xvfb or xdotool is not installed.  Xvfb, zorep and every dialog it
# opened are ended by their process IDs.
set -uo pipefail
here=$(dirname "$(realpath "$0")")
source "$here/lib.sh"
source "$here/x11_lib.sh"

# What zorep's dialogs are called.
OPEN_C='Zanteros data export - choose the save file'
SAVE_C='Zanteros data export - choose the report file'
OPEN_JA='ザンテロス データ出力プログラム - 入力ファイル選択'
SAVE_JA='ザンテロス データ出力プログラム - 出力ファイル選択'
ANY_TITLE='(Zanteros data export|ザンテロス データ出力プログラム) - .*'
NO_TOOL='zorep shows its dialogs with zenity or kdialog, and neither is installed. Install one of them, or start zorep in a terminal.'
NO_DISPLAY="The dialogs cannot be shown: the desktop's display does not answer (DISPLAY or WAYLAND_DISPLAY names a display that is not there). Start zorep --terminal in a terminal."

RUN_LIMIT=60     # seconds a single run may take at most
FIRST_WINDOW=30  # seconds to wait for the first dialog
NEXT_WINDOW=20   # seconds to wait for any later window
EXIT_WAIT=20     # seconds to wait for zorep to end after the last step

suite_setup() {
  if [ $# -ne 3 ]; then
    echo "usage: $0 ZOREP SAMPLE_SAVE WORK_DIR" >&2
    exit 2
  fi
  local tool
  for tool in Xvfb xdotool zenity xterm import perl timeout ps; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "skipped: $tool is not installed (scripts/deps.sh desktop installs it)"
      exit 77
    fi
  done
  ZOREP=$(realpath "$1")
  SAMPLE=$(realpath "$2")
  mkdir -p "$3" || exit 2
  WORK=$(realpath "$3")
  REFERENCE=$(dirname "$SAMPLE")/sample-report.txt
  [ -f "$REFERENCE" ] || { echo "no reference report at $REFERENCE" >&2; exit 2; }
  TIMEOUT=$(command -v timeout)
  LOGS=$WORK/logs
  SHOTS=$WORK/screenshots
  SCENARIOS=$WORK/scenarios
  STATE=$WORK/state
  rm -rf "$LOGS" "$SHOTS" "$SCENARIOS" "$WORK/home" "$STATE"
  mkdir -p "$LOGS" "$SHOTS" "$SCENARIOS" "$WORK/home" || exit 2

  # The dialogs see this suite's display and home only, and no other
  # desktop's session; the game is installed nowhere.
  export HOME=$WORK/home XDG_STATE_HOME=$STATE
  export NO_AT_BRIDGE=1 GDK_BACKEND=x11
  export WINEPREFIX=$WORK/no-prefix
  unset WAYLAND_DISPLAY KDE_FULL_SESSION XDG_CURRENT_DESKTOP DBUS_SESSION_BUS_ADDRESS

  trap cleanup EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM HUP
  start_display

  # A folder where notify-send is the only program: it notes its arguments,
  # one a line, in $WORK/notify-send.log.  And one where xterm is the only
  # program: no zenity, no kdialog, one terminal.
  NO_TOOL_PATH=$WORK/no-tool-bin
  mkdir -p "$NO_TOOL_PATH"
  cat >"$NO_TOOL_PATH/notify-send" <<EOF
#!/bin/sh
for argument in "\$@"; do printf '%s\n' "\$argument"; done >>'$WORK/notify-send.log'
EOF
  chmod 755 "$NO_TOOL_PATH/notify-send"
  XTERM_PATH=$WORK/xterm-bin
  mkdir -p "$XTERM_PATH"
  ln -sf "$(command -v xterm)" "$XTERM_PATH/xterm"
}

cleanup() {
  stop_watch
  stop_zorep
  stop_display
}

# ---- the steps of a row ------------------------------------------------------

LAST=       # the program that showed the window of the step before
OPEN_TITLE=
SAVE_TITLE=
RUN_DIR=    # the row's working folder
SAVE_NAME=  # the save the row chooses, in RUN_DIR

# Waits for a window named TITLE of a process that zorep started, other
# than the one that showed the window of the step before (each dialog is a
# zenity of its own; X may give its window the id of an earlier one); sets
# WID and LAST.  Fails early when zorep has ended.
next_window() {
  local title=$1 seconds=$2 what=$3 limit pid id
  limit=$(deadline_in "$seconds")
  while before "$limit"; do
    for pid in $(descendants_of "$ZOREP_PID"); do
      [ "$pid" != "$LAST" ] || continue
      id=$(xdotool search --all --pid "$pid" --name "^$title\$" 2>/dev/null | head -n 1)
      if [ -n "$id" ]; then
        WID=$id
        LAST=$pid
        sleep 0.5
        return 0
      fi
    done
    kill -0 "$ZOREP_PID" 2>/dev/null || break
    sleep 0.2
  done
  fail "no $what appeared"
}

# The terminal window that zorep opened for its prompts: xterm's, found by
# its class; sets WID.
terminal_window() {
  local limit id
  limit=$(deadline_in "$FIRST_WINDOW")
  while before "$limit"; do
    id=$(xdotool search --onlyvisible --class XTerm 2>/dev/null | head -n 1)
    if [ -n "$id" ]; then
      WID=$id
      sleep 1
      return 0
    fi
    kill -0 "$ZOREP_PID" 2>/dev/null || break
    sleep 0.2
  done
  fail "no terminal window appeared"
}

# Fails unless the window of the step before was given a text that holds
# WORDS (zenity's arguments, read from the process).
window_says() {
  local words=$1 arguments
  arguments=$(tr '\0' '\n' <"/proc/$LAST/cmdline" 2>/dev/null)
  [[ $arguments == *"$words"* ]] || fail "the window does not say $words: $(tr '\n' ' ' <<<"$arguments")"
}

# Focuses window WID, types TEXT and presses KEY.
type_into() {
  local text=$1 key=$2
  xdotool windowfocus --sync "$WID" 2>/dev/null
  sleep 0.3
  if [ -n "$text" ]; then
    type_text "$text"
    sleep 0.5
  fi
  xdotool key "$key"
}

# The untitled window of the save chooser's own question, "replace it?":
# visible, and neither the screen's size nor a GTK helper's pixel.
confirmation_window() {
  local limit id geometry width height
  limit=$(deadline_in "$NEXT_WINDOW")
  while before "$limit"; do
    for id in $(xdotool search --onlyvisible --name '^$' 2>/dev/null); do
      geometry=$(xdotool getwindowgeometry --shell "$id" 2>/dev/null) || continue
      width=$(sed -n 's/^WIDTH=//p' <<<"$geometry")
      height=$(sed -n 's/^HEIGHT=//p' <<<"$geometry")
      if [ "${width:-0}" -gt 200 ] && [ "$width" -lt 1000 ] && [ "${height:-0}" -gt 50 ] &&
         [ "$height" -lt 400 ]; then
        WID=$id
        return 0
      fi
    done
    sleep 0.2
  done
  return 1
}

# One step: open:NAME and save:NAME choose NAME (taken in the row's folder)
# in the open or save chooser; first takes the first name the open chooser
# lists in the folder it starts in; cancel-open and cancel-save press Escape
# there; warning and error take the message box under the open chooser's
# title (the error must say why: UTF-8); yes, no and enter answer the question under the save chooser's
# title (Alt+Y, Escape, Enter), which must name report.txt; replace answers
# the save chooser's own question before it replaces a file; wrote takes the
# box that says where the report went, which must name it; type:TEXT types
# TEXT and Enter into the terminal window.
step() {
  local step=$1 shot=$2
  case $step in
    open:*)
      next_window "$OPEN_TITLE" "$FIRST_WINDOW" "open chooser" || return
      [ -z "$shot" ] || screenshot "$WID" "$SHOTS/$shot-open.png" || true
      type_into "$RUN_DIR/${step#open:}" Return ;;
    first)
      next_window "$OPEN_TITLE" "$FIRST_WINDOW" "open chooser" || return
      [ -z "$shot" ] || screenshot "$WID" "$SHOTS/$shot-open.png" || true
      type_into "" Return ;;
    save:*)
      next_window "$SAVE_TITLE" "$FIRST_WINDOW" "save chooser" || return
      type_into "${step#save:}" Return ;;
    cancel-open)
      next_window "$OPEN_TITLE" "$FIRST_WINDOW" "open chooser" || return
      type_into "" Escape ;;
    cancel-save)
      next_window "$SAVE_TITLE" "$NEXT_WINDOW" "save chooser" || return
      type_into "" Escape ;;
    warning | error)
      next_window "$OPEN_TITLE" "$NEXT_WINDOW" "$step under the open chooser's title" || return
      [ "$step" = warning ] || window_says "UTF-8" || return
      [ -z "$shot" ] || screenshot "$WID" "$SHOTS/$shot-$step.png" || true
      type_into "" Return ;;
    yes | no | enter)
      next_window "$SAVE_TITLE" "$NEXT_WINDOW" "question under the save chooser's title" || return
      window_says "$RUN_DIR/report.txt" || return
      [ -z "$shot" ] || screenshot "$WID" "$SHOTS/$shot-question.png" || true
      case $step in
        yes) type_into "" alt+y ;;
        no) type_into "" Escape ;;
        enter) type_into "" Return ;;
      esac ;;
    replace)
      confirmation_window || fail "the save chooser did not ask before replacing" || return
      type_into "" Return ;;
    wrote)
      next_window "$SAVE_TITLE" "$NEXT_WINDOW" "box that says where the report went" || return
      window_says "$RUN_DIR/report.txt" || return
      [ -z "$shot" ] || screenshot "$WID" "$SHOTS/$shot-wrote.png" || true
      type_into "" Return ;;
    type:*)
      terminal_window || return
      type_into "${step#type:}" Return ;;
    *)
      fail "no step named $step" ;;
  esac
}

# ---- a row -------------------------------------------------------------------

# The fixtures a row names: broken.dat (the sample's first 3,000 bytes with
# "ver2.4" turned into "ver2.3", so that only the signature is wrong),
# report.txt (an older report), SAVE01.DAT (the save under an upper-case
# name, the only file of the folder) or not-utf-8 (the run starts in a
# folder whose name is not UTF-8, holding the save and a second save named
# "(null)", what zenity prints for such a name).
make_fixture() {
  local name=$1
  case $name in
    broken.dat)
      head -c 3000 "$SAMPLE" >"$RUN_DIR/broken.dat"
      printf '3' | dd of="$RUN_DIR/broken.dat" bs=1 seek=21 conv=notrunc status=none ;;
    report.txt)
      printf 'an older report\r\n' >"$RUN_DIR/report.txt" ;;
    SAVE01.DAT)
      mv "$RUN_DIR/game.dat" "$RUN_DIR/SAVE01.DAT"
      SAVE_NAME=SAVE01.DAT ;;
    not-utf-8)
      RUN_DIR=$RUN_DIR/$'save-\xff'
      mkdir "$RUN_DIR"
      mv "$RUN_DIR/../game.dat" "$RUN_DIR/game.dat"
      cp "$SAMPLE" "$RUN_DIR/(null)" ;;
  esac
}

# Starts zorep in RUN_DIR in LOCALE, its standard input INPUT: null for
# /dev/null, or pipe:TEXT for a pipe carrying TEXT (printf's escapes), with
# PATH and DISPLAY; then the options.
start_run() {
  local locale=$1 input=$2 path=$3 display=$4 log=$5
  shift 5
  if [ "$input" = null ]; then
    (cd "$RUN_DIR" && exec env LC_ALL="$locale" PATH="$path" DISPLAY="$display" "$TIMEOUT" -k 5 "$RUN_LIMIT" "$ZOREP" "$@") \
      </dev/null >"$log" 2>&1 &
  else
    (cd "$RUN_DIR" && exec env LC_ALL="$locale" PATH="$path" DISPLAY="$display" "$TIMEOUT" -k 5 "$RUN_LIMIT" "$ZOREP" "$@") \
      < <(printf '%b' "${input#pipe:}") >"$log" 2>&1 &
  fi
  ZOREP_PID=$!
}

# One row: NAME|LOCALE|INPUT|OPTIONS|FIXTURES|STEPS|STATUS|FILES|REPORT
# FILES: what the row's folder holds afterwards, where state:zorep.ini
# stands for a zorep.ini in the user's state folder (none must be there
# otherwise, nor in the home folder); REPORT: the file that must hold the
# sample's report, or -.  A row without steps must show no window.  The
# row named no-tool runs where only notify-send is; in-a-terminal where
# xterm is the only program; stale-display with DISPLAY naming a display
# that is not there.
run_row() {
  local name locale input options fixtures steps status files report
  IFS='|' read -r name locale input options fixtures steps status files report <<<"$1"
  local log=$LOGS/$name.log path=$PATH display=$DISPLAY fixture item argument file
  local -a arguments=() names=()
  RUN_DIR=$SCENARIOS/$name
  SAVE_NAME=game.dat
  mkdir -p "$RUN_DIR"
  cp "$SAMPLE" "$RUN_DIR/game.dat"
  rm -rf "$STATE"
  for fixture in $fixtures; do make_fixture "$fixture"; done
  for argument in $options; do arguments+=("$argument"); done
  if [ "$locale" = ja_JP.UTF-8 ]; then
    OPEN_TITLE=$OPEN_JA SAVE_TITLE=$SAVE_JA
  else
    OPEN_TITLE=$OPEN_C SAVE_TITLE=$SAVE_C
  fi
  case $name in
    no-tool) path=$NO_TOOL_PATH ;;
    in-a-terminal) path=$XTERM_PATH ;;
    stale-display) display=:4711 ;;
  esac
  rm -f "$WORK/notify-send.log"
  LAST=

  start_watch "$ANY_TITLE" "$WORK/window-seen"
  start_run "$locale" "$input" "$path" "$display" "$log" "${arguments[@]}"
  for item in $steps; do
    if ! step "$item" "$name"; then
      import -window root "$SHOTS/$name-failed.png" 2>/dev/null
      REASON="$item: $REASON (the screen: screenshots/$name-failed.png)"
      return 1
    fi
  done
  wait_exit "$EXIT_WAIT" || fail "zorep did not end (it said: $(tr '\n' ' ' <"$log"))" || return
  stop_watch
  [ "$EXIT_STATUS" = "$status" ] ||
    fail "exit status $EXIT_STATUS, expected $status (it said: $(tr '\n' ' ' <"$log"))" || return
  if [ -z "$steps" ]; then
    [ ! -e "$WORK/window-seen" ] || fail "a dialog appeared" || return
  fi
  for file in $files; do
    [ "$file" = state:zorep.ini ] || names+=("$file")
  done
  check_files "$RUN_DIR" "${names[@]}" || return
  [ ! -e "$HOME/zorep.ini" ] || fail "zorep.ini was written into the home folder" || return
  if [ "$report" != - ]; then
    check_report "$RUN_DIR/$report" "$REFERENCE" || return
  fi
  if [[ " $files " == *" zorep.ini "* ]]; then
    check_settings "$RUN_DIR/zorep.ini" "$RUN_DIR/$SAVE_NAME" "$RUN_DIR/report.txt" || return
  elif [[ " $files " == *" state:zorep.ini "* ]]; then
    check_settings "$STATE/zorep/zorep.ini" "$RUN_DIR/$SAVE_NAME" "$RUN_DIR/report.txt" || return
  else
    [ ! -e "$STATE/zorep" ] || fail "a zorep.ini was written into the user's state folder" || return
  fi
  if [ "$report" = - ] && [[ " $files " == *" report.txt "* ]]; then
    [ "$(cat "$RUN_DIR/report.txt")" = $'an older report\r' ] || fail "the older report was changed" || return
  fi
  row_checks "$name" "$log"
}

# What some rows must show besides.
row_checks() {
  local name=$1 log=$2
  case $name in
    prompts-on-a-pipe)
      [ "$(tail -n 1 "$log")" = "Wrote $RUN_DIR/report.txt (5278 bytes)." ] ||
        fail "no success line: $(tail -n 1 "$log")" ;;
    no-tool)
      [ "$(cat "$log")" = "zorep: $NO_TOOL" ] || fail "said: $(cat "$log")" || return
      [ "$(cat "$WORK/notify-send.log" 2>/dev/null)" = "$(printf '%s\n' --app-name=zorep --icon=zorep zorep "$NO_TOOL")" ] ||
        fail "notify-send was given: $(tr '\n' '|' <"$WORK/notify-send.log" 2>/dev/null)" ;;
    stale-display)
      [ "$(cat "$log")" = "zorep: $NO_DISPLAY" ] || fail "said: $(cat "$log")" ;;
  esac
}

scenario_ended() {
  stop_watch
  stop_zorep
}

# The scenarios.  A run from the desktop keeps zorep.ini in the user's
# state folder (state:zorep.ini), never in the folder it started in; a run
# with the prompts keeps it there as always.
ROWS=(
  # name|locale|stdin|options|fixtures|steps|status|files|report
  "complete|C.UTF-8|null|||open:game.dat save:report wrote|1|game.dat report.txt state:zorep.ini|report.txt"
  "dropped-save|C.UTF-8|null|game.dat||save:report wrote|1|game.dat report.txt state:zorep.ini|report.txt"
  "cancel|C.UTF-8|null|||cancel-open|1|game.dat|-"
  "not-a-save|ja_JP.UTF-8|null||broken.dat|open:broken.dat warning|1|broken.dat game.dat|-"
  "replace-extended-yes|ja_JP.UTF-8|null||report.txt|open:game.dat save:report yes wrote|1|game.dat report.txt state:zorep.ini|report.txt"
  "replace-extended-no|C.UTF-8|null||report.txt|open:game.dat save:report no cancel-save|1|game.dat report.txt|-"
  "replace-extended-enter-keeps|C.UTF-8|null||report.txt|open:game.dat save:report enter cancel-save|1|game.dat report.txt|-"
  "replace-chosen|C.UTF-8|null||report.txt|open:game.dat save:report.txt replace wrote|1|game.dat report.txt state:zorep.ini|report.txt"
  "upper-case-save-listed|C.UTF-8|null||SAVE01.DAT|first save:report wrote|1|SAVE01.DAT report.txt state:zorep.ini|report.txt"
  "name-not-utf-8|C.UTF-8|null||not-utf-8|first error cancel-open|1|(null) game.dat|-"
  "dialogs-on-a-pipe|C.UTF-8|pipe:game.dat\\nreport\\n|--dialogs||open:game.dat save:report wrote|1|game.dat report.txt state:zorep.ini|report.txt"
  "prompts-on-a-pipe|C.UTF-8|pipe:game.dat\\nreport\\n||||1|game.dat report.txt zorep.ini|report.txt"
  "terminal-asked-for|C.UTF-8|null|--terminal|||1|game.dat|-"
  "in-a-terminal|C.UTF-8|null|||type:game.dat type:report type:|1|game.dat report.txt state:zorep.ini|report.txt"
  "no-tool|C.UTF-8|null||||3|game.dat|-"
  "stale-display|C.UTF-8|null||||3|game.dat|-"
)
for row in "${ROWS[@]}"; do
  name=${row%%|*}
  eval "row_$(tr -c 'a-zA-Z0-9_\n' _ <<<"$name")() { run_row $(printf '%q' "$row"); }"
  add_scenario "$name" "row_$(tr -c 'a-zA-Z0-9_\n' _ <<<"$name")"
done
run_suite "$@"
