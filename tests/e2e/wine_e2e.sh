#!/bin/bash
# End-to-end runs of zorep.exe under 64-bit Wine on a private Xvfb display:
# its dialogs driven with xdotool, the results checked in the files it
# leaves.  The harness is in wine_lib.sh, the checks in lib.sh.
#
# Usage: tests/e2e/wine_e2e.sh ZOREP_EXE SAMPLE_SAVE WORK_DIR
#
# WORK_DIR belongs to this script (see wine_lib.sh).  Prints "PASS name" or
# "FAIL name: reason" per scenario, then "N passed, M failed"; the exit
# status is non-zero when anything failed.
set -uo pipefail
here=$(dirname "$(realpath "$0")")
source "$here/lib.sh"
source "$here/wine_lib.sh"

wine_setup "$@"

# 1: a whole run: the sample save in, a report name without its extension out.
scenario_complete() {
  local dir=$SCENARIOS/complete log=$LOGS/complete.log save
  mkdir -p "$dir"
  cp "$SAMPLE" "$dir/sample.dat"
  start_at_open_dialog "$dir" "$log" || return
  screenshot "$OPEN" "$SHOTS/open-dialog.png" || fail "the open dialog stayed blank" || return
  enter_name "$OPEN" "$(winpath "$dir/sample.dat")"

  save=$(wait_window "$SAVE_TITLE" "$NEXT_WINDOW") || fail "the save dialog did not appear" || return
  wait_no_window "$OPEN_TITLE" 5 || fail "the open dialog stayed open beside the save dialog" || return
  sleep 0.5
  enter_name "$save" report
  check_ended "after the save dialog" || return

  check_report "$dir/report.txt" || return
  check_settings "$dir/zorep.ini" "$(winpath "$dir/sample.dat")" "$(winpath "$dir/report.txt")" || return
  check_same "$SAMPLE" "$dir/sample.dat" || fail "the save file was changed" || return
  check_files "$dir" report.txt sample.dat zorep.ini || return
  cp "$dir/report.txt" "$FIXTURES/report-first.txt"
  cp "$dir/zorep.ini" "$FIXTURES/zorep-first.ini"
}

# 2: a file of the right size class with a wrong signature: a warning under
# the open dialog's title, then the end; no save dialog, nothing written.
scenario_not_a_save() {
  local dir=$SCENARIOS/not-a-save log=$LOGS/not-a-save.log before_files box
  mkdir -p "$dir"
  # The sample's first 3,000 bytes with "ver2.4" turned into "ver2.3", so
  # only the signature is wrong.
  head -c 3000 "$SAMPLE" >"$dir/broken.dat"
  printf '3' | dd of="$dir/broken.dat" bs=1 seek=21 conv=notrunc status=none
  cp "$dir/broken.dat" "$FIXTURES/broken.dat"
  before_files=$(listing "$dir")

  start_watch "$SAVE_TITLE" "$FIXTURES/save-seen"
  start_at_open_dialog "$dir" "$log" || return
  enter_name "$OPEN" "$(winpath "$dir/broken.dat")"

  # The warning carries the same title as the dialog did; it must be a new
  # window, shown once the dialog itself has gone.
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
  press_ok "$box"

  check_ended "after OK" || return
  ended_writing_nothing "$dir" "$before_files" "$FIXTURES/broken.dat" "$dir/broken.dat" || return
  [ -z "$(windows_named "$SAVE_TITLE")" ] || fail "a save dialog is still open" || return
}

# 3: Cancel in the open dialog ends the run with nothing written.
scenario_cancel() {
  local dir=$SCENARIOS/cancel log=$LOGS/cancel.log before_files
  mkdir -p "$dir"
  cp "$SAMPLE" "$dir/sample.dat"
  before_files=$(listing "$dir")

  start_watch "$SAVE_TITLE" "$FIXTURES/save-seen"
  start_at_open_dialog "$dir" "$log" || return
  click_at "$OPEN" "$CANCEL_X" "$CANCEL_Y"

  check_ended "after Cancel" || return
  ended_writing_nothing "$dir" "$before_files" "$SAMPLE" "$dir/sample.dat" || return
  [ -z "$(windows_named "$OPEN_TITLE")" ] || fail "a window titled like the open dialog is still there" || return
}

# 4: a second run in the first scenario's folder: both dialogs start with the
# remembered names, so Return alone in each writes the same report again.
scenario_remembered() {
  local dir=$SCENARIOS/complete log=$LOGS/remembered.log before_files save
  [ -f "$FIXTURES/report-first.txt" ] && [ -f "$dir/zorep.ini" ] ||
    fail "needs the report and zorep.ini of the complete scenario, which failed" || return
  rm -f "$dir/report.txt"
  before_files=$(listing "$dir")

  start_at_open_dialog "$dir" "$log" || return
  screenshot "$OPEN" "$SHOTS/remembered.png" || fail "the open dialog stayed blank" || return
  enter_name "$OPEN" ""

  save=$(wait_window "$SAVE_TITLE" "$NEXT_WINDOW") ||
    fail "the save dialog did not appear: the open dialog had no remembered name" || return
  wait_no_window "$OPEN_TITLE" 5 || fail "the open dialog stayed open beside the save dialog" || return
  sleep 0.5
  enter_name "$save" ""
  check_ended "after the save dialog: it had no remembered name" || return

  check_report "$dir/report.txt" "$FIXTURES/report-first.txt" || return
  check_same "$FIXTURES/zorep-first.ini" "$dir/zorep.ini" ||
    fail "zorep.ini changed: $(tr '\r\n' '|/' <"$dir/zorep.ini")" || return
  check_no_new_files "$dir" "$before_files" report.txt || return
}

run_scenario complete scenario_complete
run_scenario not-a-save scenario_not_a_save
run_scenario cancel scenario_cancel
run_scenario remembered scenario_remembered
finish
