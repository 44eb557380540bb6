#!/bin/bash
# End-to-end runs of the Linux zorep with the desktop's own dialogs: zenity
# on a private Xvfb display, its windows driven with xdotool (x11_lib.sh),
# the results checked in the files zorep leaves (lib.sh).  Each scenario is
# one row of the table at the end: how zorep is started (its standard input,
# its options, its locale), what is done in its windows, and what must come
# of it.
#
# Usage: desktop_e2e.sh ZOREP SAMPLE_SAVE WORK_DIR
#
# WORK_DIR belongs to this script: a home folder of its own for the dialogs
# (GTK keeps its recent files there), logs/, screenshots/ and one folder per
# scenario under scenarios/, all made afresh.  Prints "PASS name" or
# "FAIL name: reason" per scenario, then "N passed, M failed"; the exit
# status is non-zero when anything failed, and 77 (skipped) when zenity,
# Xvfb or xdotool is not installed.  Xvfb, zorep and every dialog it opened
# are ended by their process IDs.
set -uo pipefail
here=$(dirname "$(realpath "$0")")
source "$here/lib.sh"
source "$here/x11_lib.sh"

if [ $# -ne 3 ]; then
  echo "usage: $0 ZOREP SAMPLE_SAVE WORK_DIR" >&2
  exit 2
fi
for tool in Xvfb xdotool zenity import perl timeout ps; do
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
rm -rf "$LOGS" "$SHOTS" "$SCENARIOS" "$WORK/home"
mkdir -p "$LOGS" "$SHOTS" "$SCENARIOS" "$WORK/home" || exit 2

# What zorep's dialogs are called.
OPEN_C='Zanteros data export - choose the save file'
SAVE_C='Zanteros data export - choose the report file'
OPEN_JA='ザンテロス データ出力プログラム - 入力ファイル選択'
SAVE_JA='ザンテロス データ出力プログラム - 出力ファイル選択'
ANY_TITLE='(Zanteros data export|ザンテロス データ出力プログラム) - .*'
NO_TOOL='zorep shows its dialogs with zenity or kdialog, and neither is installed. Install one of them, or start zorep in a terminal.'

RUN_LIMIT=60     # seconds a single run may take at most
FIRST_WINDOW=30  # seconds to wait for the first dialog
NEXT_WINDOW=20   # seconds to wait for any later window
EXIT_WAIT=20     # seconds to wait for zorep to end after the last step

# The dialogs see this suite's display and home only, and no other
# desktop's session; the game is installed nowhere.
export HOME=$WORK/home
export NO_AT_BRIDGE=1 GDK_BACKEND=x11
export WINEPREFIX=$WORK/no-prefix
unset WAYLAND_DISPLAY KDE_FULL_SESSION XDG_CURRENT_DESKTOP DBUS_SESSION_BUS_ADDRESS

cleanup() {
  stop_watch
  stop_zorep
  stop_display
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP
start_display

# A folder where notify-send is the only program: it notes its arguments,
# one a line, in $WORK/notify-send.log.
NO_TOOL_PATH=$WORK/no-tool-bin
mkdir -p "$NO_TOOL_PATH"
cat >"$NO_TOOL_PATH/notify-send" <<EOF
#!/bin/sh
for argument in "\$@"; do printf '%s\n' "\$argument"; done >>'$WORK/notify-send.log'
EOF
chmod 755 "$NO_TOOL_PATH/notify-send"

# ---- the steps of a row ------------------------------------------------------

LAST=       # the program that showed the window of the step before
OPEN_TITLE=
SAVE_TITLE=

# Waits for a window named TITLE of a process that zorep started, other
# than the one that showed the window of the step before (each dialog is a
# zenity of its own; X may give its window the id of an earlier one); sets
# WID.  Fails early when zorep has ended.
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

# One step: open:NAME and save:NAME choose NAME (taken in the scenario's
# folder) in the open or save chooser; cancel-open and cancel-save press
# Escape there; warning takes the message box under the open chooser's
# title; yes and no answer the question under the save chooser's title;
# replace answers the save chooser's own question before it replaces a file.
step() {
  local step=$1 dir=$2 shot=$3
  case $step in
    open:*)
      next_window "$OPEN_TITLE" "$FIRST_WINDOW" "open chooser" || return
      [ -z "$shot" ] || screenshot "$WID" "$SHOTS/$shot-open.png" || true
      type_into "$dir/${step#open:}" Return ;;
    save:*)
      next_window "$SAVE_TITLE" "$FIRST_WINDOW" "save chooser" || return
      type_into "${step#save:}" Return ;;
    cancel-open)
      next_window "$OPEN_TITLE" "$FIRST_WINDOW" "open chooser" || return
      type_into "" Escape ;;
    cancel-save)
      next_window "$SAVE_TITLE" "$NEXT_WINDOW" "save chooser" || return
      type_into "" Escape ;;
    warning)
      next_window "$OPEN_TITLE" "$NEXT_WINDOW" "warning under the open chooser's title" || return
      [ -z "$shot" ] || screenshot "$WID" "$SHOTS/$shot-warning.png" || true
      type_into "" Return ;;
    yes | no)
      next_window "$SAVE_TITLE" "$NEXT_WINDOW" "question under the save chooser's title" || return
      [ -z "$shot" ] || screenshot "$WID" "$SHOTS/$shot-question.png" || true
      if [ "$step" = yes ]; then type_into "" Return; else type_into "" Escape; fi ;;
    replace)
      confirmation_window || fail "the save chooser did not ask before replacing" || return
      type_into "" Return ;;
    *)
      fail "no step named $step" ;;
  esac
}

# ---- a row -------------------------------------------------------------------

# The fixtures a row names: broken.dat (the sample's first 3,000 bytes with
# "ver2.4" turned into "ver2.3", so that only the signature is wrong) or
# report.txt (an older report).
make_fixture() {
  local dir=$1 name=$2
  case $name in
    broken.dat)
      head -c 3000 "$SAMPLE" >"$dir/broken.dat"
      printf '3' | dd of="$dir/broken.dat" bs=1 seek=21 conv=notrunc status=none ;;
    report.txt)
      printf 'an older report\r\n' >"$dir/report.txt" ;;
  esac
}

# Starts zorep in DIR in LOCALE, its standard input INPUT: null for
# /dev/null, or pipe:TEXT for a pipe carrying TEXT (printf's escapes); then
# the options.  no-tool as the locale's neighbour runs it with a PATH where
# only notify-send is.
start_run() {
  local dir=$1 locale=$2 input=$3 path=$4 log=$5
  shift 5
  if [ "$input" = null ]; then
    (cd "$dir" && exec env LC_ALL="$locale" PATH="$path" "$TIMEOUT" -k 5 "$RUN_LIMIT" "$ZOREP" "$@") \
      </dev/null >"$log" 2>&1 &
  else
    (cd "$dir" && exec env LC_ALL="$locale" PATH="$path" "$TIMEOUT" -k 5 "$RUN_LIMIT" "$ZOREP" "$@") \
      < <(printf '%b' "${input#pipe:}") >"$log" 2>&1 &
  fi
  ZOREP_PID=$!
}

# One row: NAME|LOCALE|INPUT|OPTIONS|FIXTURES|STEPS|STATUS|FILES|REPORT
# (FILES: what the folder holds afterwards; REPORT: the file that must hold
# the sample's report, or -).  A row without steps must show no window.
run_row() {
  local name locale input options fixtures steps status files report
  IFS='|' read -r name locale input options fixtures steps status files report <<<"$1"
  local dir=$SCENARIOS/$name log=$LOGS/$name.log path=$PATH fixture item argument
  local -a arguments=()
  mkdir -p "$dir"
  cp "$SAMPLE" "$dir/game.dat"
  for fixture in $fixtures; do make_fixture "$dir" "$fixture"; done
  for argument in $options; do arguments+=("$argument"); done
  if [ "$locale" = ja_JP.UTF-8 ]; then
    OPEN_TITLE=$OPEN_JA SAVE_TITLE=$SAVE_JA
  else
    OPEN_TITLE=$OPEN_C SAVE_TITLE=$SAVE_C
  fi
  [ "$name" != no-tool ] || path=$NO_TOOL_PATH
  rm -f "$WORK/notify-send.log"
  LAST=

  start_watch "$ANY_TITLE" "$WORK/window-seen"
  start_run "$dir" "$locale" "$input" "$path" "$log" "${arguments[@]}"
  for item in $steps; do
    if ! step "$item" "$dir" "$name"; then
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
  # shellcheck disable=SC2086  # the names are words
  check_files "$dir" $files || return
  if [ "$report" != - ]; then
    check_report "$dir/$report" "$REFERENCE" || return
  fi
  if [[ " $files " == *" zorep.ini "* ]]; then
    check_settings "$dir/zorep.ini" "$dir/game.dat" "$dir/report.txt" || return
  elif [[ " $files " == *" report.txt "* ]]; then
    [ "$(cat "$dir/report.txt")" = $'an older report\r' ] || fail "the older report was changed" || return
  fi
  row_checks "$name" "$dir" "$log"
}

# What some rows must show besides.
row_checks() {
  local name=$1 dir=$2 log=$3
  case $name in
    prompts-on-a-pipe)
      [ "$(tail -n 1 "$log")" = "Wrote $dir/report.txt (5278 bytes)." ] ||
        fail "no success line: $(tail -n 1 "$log")" ;;
    no-tool)
      [ "$(cat "$log")" = "zorep: $NO_TOOL" ] || fail "said: $(cat "$log")" || return
      [ "$(cat "$WORK/notify-send.log" 2>/dev/null)" = "$(printf '%s\n' --app-name=zorep --icon=zorep zorep "$NO_TOOL")" ] ||
        fail "notify-send was given: $(tr '\n' '|' <"$WORK/notify-send.log" 2>/dev/null)" ;;
  esac
}

scenario_ended() {
  stop_watch
  stop_zorep
}

# The scenarios.  ZOREP_E2E_ONLY="name ..." runs only those named.
ROWS=(
  # name|locale|stdin|options|fixtures|steps|status|files|report
  "complete|C.UTF-8|null|||open:game.dat save:report|1|game.dat report.txt zorep.ini|report.txt"
  "dropped-save|C.UTF-8|null|game.dat||save:report|1|game.dat report.txt zorep.ini|report.txt"
  "cancel|C.UTF-8|null|||cancel-open|1|game.dat|-"
  "not-a-save|ja_JP.UTF-8|null||broken.dat|open:broken.dat warning|1|broken.dat game.dat|-"
  "replace-extended-yes|ja_JP.UTF-8|null||report.txt|open:game.dat save:report yes|1|game.dat report.txt zorep.ini|report.txt"
  "replace-extended-no|C.UTF-8|null||report.txt|open:game.dat save:report no cancel-save|1|game.dat report.txt|-"
  "replace-chosen|C.UTF-8|null||report.txt|open:game.dat save:report.txt replace|1|game.dat report.txt zorep.ini|report.txt"
  "dialogs-on-a-pipe|C.UTF-8|pipe:game.dat\\nreport\\n|--dialogs||open:game.dat save:report|1|game.dat report.txt zorep.ini|report.txt"
  "prompts-on-a-pipe|C.UTF-8|pipe:game.dat\\nreport\\n||||1|game.dat report.txt zorep.ini|report.txt"
  "terminal-asked-for|C.UTF-8|null|--terminal|||1|game.dat|-"
  "no-tool|C.UTF-8|null||||3|game.dat|-"
)
for row in "${ROWS[@]}"; do
  name=${row%%|*}
  if [ -n "${ZOREP_E2E_ONLY:-}" ] && [[ " $ZOREP_E2E_ONLY " != *" $name "* ]]; then
    continue
  fi
  # shellcheck disable=SC2329  # run by run_scenario
  row_scenario() { run_row "$row"; }
  run_scenario "$name" row_scenario
done
finish
