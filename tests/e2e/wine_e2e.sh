#!/bin/bash
# End-to-end runs of zorep.exe under 64-bit Wine on a private Xvfb display:
# its dialogs driven with xdotool, the results checked in the files it
# leaves.  The harness is in wine_lib.sh, the checks in lib.sh.
#
# Usage: tests/e2e/wine_e2e.sh ZOREP_EXE SAMPLE_SAVE WORK_DIR
#        tests/e2e/wine_e2e.sh --list        (the scenario names)
#
# WORK_DIR belongs to this script (see wine_lib.sh).  Prints "PASS name",
# "FAIL name: reason" or "SKIP name: reason" per scenario, then "N passed, M
# failed, K skipped"; the exit status is 1 when anything failed, 77 when
# anything was skipped (see lib.sh, also for ZOREP_E2E_PART and
# ZOREP_E2E_ONLY).
set -uo pipefail
here=$(dirname "$(realpath "$0")")
source "$here/lib.sh"
source "$here/wine_lib.sh"

suite_setup() {
  wine_setup "$@"

  # The Linux build's report of the sample (a test of the native build
  # checks it): zorep.exe must write the same bytes.
  REFERENCE=$(dirname "$SAMPLE")/sample-report.txt
  [ -f "$REFERENCE" ] || { echo "no reference report at $REFERENCE" >&2; exit 2; }
  # The small programs that some scenarios run beside zorep.exe.
  HELPERS=${ZOREP_E2E_HELPERS:-}
  # The folders of the scenarios with names outside any one code page.
  UNICODE_SAVE_DIR=$SCENARIOS/café/セーブ/😀
  UNICODE_OUT=$SCENARIOS/unicode-out
  # The small disk of the full-disk scenario; whatever ends the suite, it
  # goes with it (once Wine is gone).
  SMALL_DISK=$WORK/small-disk
  trap 'cleanup; ! mountpoint -q "$SMALL_DISK" || umount "$SMALL_DISK"' EXIT
}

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

  check_report "$dir/report.txt" "$REFERENCE" || return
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
  click_cancel "$OPEN"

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

# Answers the message box WID, titled like a dialog, with KEY (Return
# takes its default button).
answer_box() {
  local wid=$1 key=$2
  click_at "$wid" 10 10
  sleep 0.2
  xdotool key "$key"
}

# Waits for the save dialog of a running zorep.exe, then types NAME into it;
# the dialog's window is then in SAVE.
save_as() {
  if ! SAVE=$(wait_window "$SAVE_TITLE" "$NEXT_WINDOW"); then
    import -window root "$SHOTS/${FUNCNAME[1]}-no-save-dialog.png" 2>/dev/null
    fail "the save dialog did not appear (the screen: $SHOTS/${FUNCNAME[1]}-no-save-dialog.png)"
    return
  fi
  wait_no_window "$OPEN_TITLE" 5 || fail "the open dialog stayed open beside the save dialog" || return
  sleep 0.5
  enter_name "$SAVE" "$1"
}

# Names that no single code page holds, typed into both dialogs: a save in
# folders named with an accent, katakana and an emoji; the report named
# résumé.txt in a folder that holds resume.txt, which a best-fit name would
# overwrite.  zorep.ini then holds the byte-order mark and UTF-8.
scenario_unicode_names() {
  local log=$LOGS/unicode-names.log save_win report_win
  mkdir -p "$UNICODE_SAVE_DIR" "$UNICODE_OUT"
  cp "$SAMPLE" "$UNICODE_SAVE_DIR/sample.dat"
  printf 'an older report, not to be touched\r\n' >"$UNICODE_OUT/resume.txt"
  cp "$UNICODE_OUT/resume.txt" "$FIXTURES/resume.txt"
  save_win=$(winpath "$UNICODE_SAVE_DIR/sample.dat")
  report_win=$(winpath "$UNICODE_OUT/résumé.txt")

  start_at_open_dialog "$UNICODE_OUT" "$log" || return
  enter_name "$OPEN" "$save_win"
  save_as "résumé.txt" || return
  check_ended "after the save dialog" || return

  check_report "$UNICODE_OUT/résumé.txt" "$REFERENCE" || return
  check_same "$FIXTURES/resume.txt" "$UNICODE_OUT/resume.txt" || fail "resume.txt was changed" || return
  check_same "$SAMPLE" "$UNICODE_SAVE_DIR/sample.dat" || fail "the save file was changed" || return
  [ "$(hex_of <"$UNICODE_OUT/zorep.ini")" = "$(printf '\xEF\xBB\xBF%s\r\n%s\r\n' "$save_win" "$report_win" | hex_of)" ] ||
    fail "zorep.ini holds '$(tr '\r\n' '|/' <"$UNICODE_OUT/zorep.ini")', not the mark and both names in UTF-8" || return
  check_files "$UNICODE_OUT" resume.txt résumé.txt zorep.ini || return
  cp "$UNICODE_OUT/zorep.ini" "$FIXTURES/zorep-unicode.ini"
}

# The next run proposes both names: Return alone in each dialog writes the
# report again under the same names.
scenario_unicode_remembered() {
  local log=$LOGS/unicode-remembered.log
  [ -f "$FIXTURES/zorep-unicode.ini" ] || fail "needs the unicode-names scenario, which failed" || return
  rm -f "$UNICODE_OUT/résumé.txt"
  start_at_open_dialog "$UNICODE_OUT" "$log" || return
  enter_name "$OPEN" ""
  save_as "" || fail "the open dialog had no remembered name" || return
  check_ended "after the save dialog: it had no remembered name" || return
  check_report "$UNICODE_OUT/résumé.txt" "$REFERENCE" || return
  check_same "$FIXTURES/resume.txt" "$UNICODE_OUT/resume.txt" || fail "resume.txt was changed" || return
  check_same "$FIXTURES/zorep-unicode.ini" "$UNICODE_OUT/zorep.ini" || fail "zorep.ini changed" || return
  check_files "$UNICODE_OUT" resume.txt résumé.txt zorep.ini || return
}

# Names that code page 1252 holds and 932 does not: zorep.ini takes the
# system's code page when both names fit it (1252, byte for byte as before
# names were UTF-8), the mark and UTF-8 otherwise (932); either way the next
# run proposes both names again.
scenario_code_page_names() {
  local dir=$SCENARIOS/code-page/café log=$LOGS/code-page-names.log save_win report_win expected
  mkdir -p "$dir"
  cp "$SAMPLE" "$dir/sample.dat"
  save_win=$(winpath "$dir/sample.dat")
  report_win=$(winpath "$dir/résumé.txt")
  if [ "${LANG%%.*}" = en_US ]; then
    expected=$(printf '%s\r\n%s\r\n' "$save_win" "$report_win" | iconv -f UTF-8 -t CP1252 | hex_of)
  else
    expected=$(printf '\xEF\xBB\xBF%s\r\n%s\r\n' "$save_win" "$report_win" | hex_of)
  fi

  start_at_open_dialog "$dir" "$log" || return
  enter_name "$OPEN" "$save_win"
  save_as "résumé.txt" || return
  check_ended "after the save dialog" || return
  check_report "$dir/résumé.txt" "$REFERENCE" || return
  [ "$(hex_of <"$dir/zorep.ini")" = "$expected" ] ||
    fail "zorep.ini under $LANG holds $(hex_of <"$dir/zorep.ini"), expected $expected" || return
  cp "$dir/zorep.ini" "$FIXTURES/zorep-code-page.ini"

  rm "$dir/résumé.txt"
  start_at_open_dialog "$dir" "$log" || return
  enter_name "$OPEN" ""
  save_as "" || fail "the open dialog had no remembered name" || return
  check_ended "after the save dialog: it had no remembered name" || return
  check_report "$dir/résumé.txt" "$REFERENCE" || return
  check_same "$FIXTURES/zorep-code-page.ini" "$dir/zorep.ini" || fail "zorep.ini changed" || return
  check_files "$dir" résumé.txt sample.dat zorep.ini || return
}

# Libraries of Windows planted beside zorep.exe, with Wine told to prefer a
# native one of each name: the ones that its libraries or the stack
# protector's set-up once pulled in, and every one that a run of zorep.exe
# is seen to load.  A program that loads them the usual way runs each (the
# control); zorep.exe shows its dialog without running any.  The libraries
# that the system maps from its own folder in every process (ntdll,
# kernel32, kernelbase, the C runtime) are not tried: Windows never looks
# for them beside a program.
# The zorep.ini in the user's own folder for programs (%LOCALAPPDATA%\zorep)
# of the suite's prefix, when there is one.
user_settings() {
  find "$PREFIX/drive_c/users" -path '*/AppData/Local/zorep/zorep.ini' 2>/dev/null | head -n 1
}

# A whole run in folder DIR (output to LOG): sample.dat in, REPORT.txt out.
whole_run() {
  local dir=$1 log=$2 report=$3
  start_at_open_dialog "$dir" "$log" || return
  enter_name "$OPEN" sample.dat
  save_as "$report" || return
  check_ended "after the save dialog" || return
}

PLANTED_ALWAYS="crypt32.dll bcrypt.dll rsaenh.dll uxtheme.dll comctl32.dll version.dll"
PLANTED_NEVER=" ntdll.dll kernel32.dll kernelbase.dll msvcrt.dll ucrtbase.dll win32u.dll "
scenario_planted_libraries() {
  local dir=$SCENARIOS/planted log=$LOGS/planted.log trace=$LOGS/planted-trace.log
  local names=() name overrides=
  [ -n "$HELPERS" ] || fail "ZOREP_E2E_HELPERS is not set" || return
  mkdir -p "$dir"
  cp "$SAMPLE" "$dir/sample.dat"

  # What a whole run of zorep.exe loads, both dialogs included.
  WINEDEBUG=+loaddll whole_run "$dir" "$trace" first || return
  read -r -a names <<<"$PLANTED_ALWAYS $(grep -o 'Loaded L"[^"]*\.dll"' "$trace" |
    sed 's/.*\\//; s/"$//' | tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')"
  mapfile -t names < <(printf '%s\n' "${names[@]}" | sort -u)
  local tried=()
  for name in "${names[@]}"; do
    [[ $PLANTED_NEVER == *" $name "* ]] && continue
    tried+=("$name")
    cp "$HELPERS/uxtheme.dll" "$dir/$name"
    overrides+="${overrides:+,}${name%.dll}"
  done
  cp "$EXE" "$HELPERS/load_library.exe" "$dir/"
  local environment="$WINEDLLOVERRIDES;$overrides=n,b"
  (cd "$dir" && WINEDLLOVERRIDES="$environment" timeout -k 5 "$RUN_LIMIT" "$WINE" load_library.exe \
    $PLANTED_ALWAYS) >>"$log" 2>&1
  for name in $PLANTED_ALWAYS; do
    [ -f "$dir/planted-$name-ran" ] ||
      fail "the control did not run the planted $name: the scenario proves nothing here" || return
  done
  rm -f "$dir"/planted-*-ran "$dir/zorep.ini"

  local exe=$EXE
  EXE=$dir/zorep.exe
  WINEDLLOVERRIDES="$environment" whole_run "$dir" "$log" second
  local ran=$?
  EXE=$exe
  [ $ran = 0 ] || fail "$REASON (tried: ${tried[*]})" || return
  check_report "$dir/second.txt" "$REFERENCE" || return
  ran=$(cd "$dir" && ls planted-*-ran 2>/dev/null | sed 's/^planted-//; s/-ran$//' | tr '\n' ' ')
  [ -z "$ran" ] || fail "zorep.exe ran the planted $ran(tried: ${tried[*]})" || return
  echo "planted and not run: ${tried[*]}" >>"$log"
}

# The report held open without sharing by another program: replacing it
# fails with the message that names the cause; the report stays as it was
# and no temporary file is left.
scenario_held_report() {
  local dir=$SCENARIOS/held log=$LOGS/held.log holder
  [ -n "$HELPERS" ] || fail "ZOREP_E2E_HELPERS is not set" || return
  mkdir -p "$dir"
  cp "$SAMPLE" "$dir/sample.dat"
  printf 'the report of an earlier run\r\n' >"$dir/report.txt"
  cp "$dir/report.txt" "$FIXTURES/held-report.txt"
  (cd "$dir" && exec timeout -k 5 "$RUN_LIMIT" "$WINE" "$HELPERS/hold_file.exe" report.txt held.ready) \
    >>"$log" 2>&1 &
  holder=$!
  local limit
  limit=$(deadline_in "$FIRST_WINDOW")
  while [ ! -e "$dir/held.ready" ] && before "$limit" && kill -0 "$holder" 2>/dev/null; do
    sleep 0.2
  done
  [ -e "$dir/held.ready" ] || fail "the holding program did not start" || return

  replace_refused "$dir" "$log" report.txt "could not be created" held-report.png
  local ok=$?
  rm -f "$dir/held.ready"
  wait "$holder"
  [ $ok = 0 ] || return
  check_same "$FIXTURES/held-report.txt" "$dir/report.txt" || fail "the held report was changed" || return
  check_files "$dir" report.txt sample.dat || return
}

# Exports the sample in folder DIR (output to LOG) to the existing report
# NAME, answers Yes to the dialog's question before replacing it, and
# expects a message instead of a report (WHAT it says, for a failure), kept
# as screenshot SHOT; OK ends the run.
replace_refused() {
  local dir=$1 log=$2 name=$3 what=$4 shot=$5 prompt box
  start_at_open_dialog "$dir" "$log" || return
  enter_name "$OPEN" "$(winpath "$dir/sample.dat")"
  save_as "$name" || return
  prompt=$(wait_window "$SAVE_TITLE" "$NEXT_WINDOW" "$SAVE") || fail "no question before replacing" || return
  sleep 0.3
  answer_box "$prompt" Return
  box=$(wait_window "$SAVE_TITLE" "$NEXT_WINDOW" "$SAVE" "$prompt") ||
    fail "no message that the report $what" || return
  sleep 0.3
  screenshot "$box" "$SHOTS/$shot" || true
  answer_box "$box" Return
  cancel_returned_save_dialog "$box" || return
}

# After the message box BOX that a report could not be written, the save
# dialog comes back, and Cancel in it ends the run.
cancel_returned_save_dialog() {
  local again
  again=$(wait_window "$SAVE_TITLE" "$NEXT_WINDOW" "$1") ||
    fail "the save dialog did not come back after the message" || return
  sleep 0.5
  click_cancel "$again"
  check_ended "after Cancel in the save dialog that came back" || return
}

# Answers Yes (the default button) to the save dialog's question before it
# replaces a file.
answer_yes() {
  local prompt
  prompt=$(wait_window "$SAVE_TITLE" "$NEXT_WINDOW" "$SAVE") || fail "no question before replacing" || return
  sleep 0.3
  answer_box "$prompt" Return
}

# Exports the sample in folder DIR (output to LOG) over its existing
# report.txt, answering Yes to the dialog's question, and checks the new
# report.
replace_report() {
  local dir=$1 log=$2
  start_at_open_dialog "$dir" "$log" || return
  enter_name "$OPEN" "$(winpath "$dir/sample.dat")"
  save_as report.txt || return
  answer_yes || return
  check_ended "after replacing the report" || return
  check_report "$dir/report.txt" "$REFERENCE" || return
}

# A read-only report (the read-only attribute, which Wine gives a file
# without write rights on the host): after Yes to the dialog's question,
# the message that it cannot be created, and the report as it was.
scenario_read_only() {
  local dir=$SCENARIOS/read-only log=$LOGS/read-only.log
  mkdir -p "$dir"
  cp "$SAMPLE" "$dir/sample.dat"
  printf 'the report of an earlier run\r\n' >"$dir/report.txt"
  cp "$dir/report.txt" "$FIXTURES/read-only-report.txt"
  chmod 444 "$dir/report.txt"
  replace_refused "$dir" "$log" report.txt "could not be created" read-only.png || return
  check_same "$FIXTURES/read-only-report.txt" "$dir/report.txt" || fail "the read-only report was changed" || return
  [ "$(stat -c %a "$dir/report.txt")" = 444 ] || fail "the report is no longer read-only" || return
  check_files "$dir" report.txt sample.dat || return
}

# The identity digits of the temporary names of the destination Windows
# names $1 (Z:\...): FNV-1a (64 bits) over its UTF-16 units, ASCII letters
# in upper case.
identity_of() {
  python3 - "$1" <<'PYTHON'
import sys
h = 0xCBF29CE484222325
for b in sys.argv[1].upper().encode("utf-16-le"):
    h = ((h ^ b) * 0x100000001B3) % (1 << 64)
print("%016x" % h)
PYTHON
}

# Sixteen new files that killed runs left beside the report (the sixteen
# names the Windows build once made from the process number, which every
# fresh Wine session repeats, made every export fail): the export works,
# removes them, and leaves a file of another report's alone.
scenario_sixteen_leftovers() {
  local dir=$SCENARIOS/sixteen log=$LOGS/sixteen.log identity i other
  mkdir -p "$dir"
  cp "$SAMPLE" "$dir/sample.dat"
  printf 'the report of an earlier run\r\n' >"$dir/report.txt"
  identity=$(identity_of "$(winpath "$dir/report.txt")") || fail "no identity" || return
  for i in $(seq 0 15); do
    printf 'an unfinished report' >"$dir/.zorep-$identity$(printf '%08x' $((i * 4096 + 7))).tmp"
  done
  other=.zorep-$(identity_of "$(winpath "$dir/other.txt")")0000abcd.tmp
  printf "another report's unfinished file" >"$dir/$other"

  replace_report "$dir" "$log" || return
  check_files "$dir" "$other" report.txt sample.dat zorep.ini || return
}

# The report's attributes, as Wine keeps them on the host (hidden and
# system in the extended attribute user.DOSATTRIB), stay with the new
# report.
scenario_attributes_kept() {
  local dir=$SCENARIOS/attributes log=$LOGS/attributes.log attributes
  mkdir -p "$dir"
  cp "$SAMPLE" "$dir/sample.dat"
  printf 'the report of an earlier run\r\n' >"$dir/report.txt"
  python3 -c 'import os, sys; os.setxattr(sys.argv[1], "user.DOSATTRIB", b"0x6")' "$dir/report.txt" ||
    fail "this file system keeps no extended attributes" || return
  replace_report "$dir" "$log" || return
  attributes=$(python3 -c 'import os, sys; print(int(os.getxattr(sys.argv[1], "user.DOSATTRIB").split(b"\0")[0], 16))' \
    "$dir/report.txt" 2>/dev/null) || fail "the new report has no attributes" || return
  [ $((attributes & 6)) = 6 ] || fail "the new report's attributes are $attributes, not hidden and system" || return
  check_files "$dir" report.txt sample.dat zorep.ini || return
}

# Links of the host, which Wine resolves: the report's name is a link, so
# the file it leads to is replaced and the link stays; zorep.ini is a link
# planted in its place, which is replaced by a file of its own while what it
# led to stays as it was.
scenario_links() {
  local dir=$SCENARIOS/links log=$LOGS/links.log prompt
  mkdir -p "$dir/elsewhere"
  cp "$SAMPLE" "$dir/sample.dat"
  printf 'an older report\r\n' >"$dir/elsewhere/target.txt"
  printf 'not a settings file\r\n' >"$dir/elsewhere/planted.ini"
  cp "$dir/elsewhere/planted.ini" "$FIXTURES/planted.ini"
  ln -s elsewhere/target.txt "$dir/report.txt"
  ln -s elsewhere/planted.ini "$dir/zorep.ini"

  start_at_open_dialog "$dir" "$log" || return
  enter_name "$OPEN" "$(winpath "$dir/sample.dat")"
  save_as "report.txt" || return
  prompt=$(wait_window "$SAVE_TITLE" "$NEXT_WINDOW" "$SAVE") || fail "no question before replacing" || return
  sleep 0.3
  answer_box "$prompt" Return
  check_ended "after replacing the report" || return

  [ "$(readlink "$dir/report.txt")" = elsewhere/target.txt ] || fail "report.txt is no longer the link" || return
  check_report "$dir/elsewhere/target.txt" "$REFERENCE" || return
  [ ! -L "$dir/zorep.ini" ] || fail "zorep.ini is still the planted link" || return
  check_settings "$dir/zorep.ini" "$(winpath "$dir/sample.dat")" "$(winpath "$dir/report.txt")" || return
  check_same "$FIXTURES/planted.ini" "$dir/elsewhere/planted.ini" || fail "the file zorep.ini led to was written" || return
  check_files "$dir" elsewhere report.txt sample.dat zorep.ini || return
  check_files "$dir/elsewhere" planted.ini target.txt || return
}

# FIFOs of the host, which Wine opens without waiting: as zorep.ini, read
# as no file at all (the open dialog appears); chosen as the report's name,
# the message that it is no regular file, and the FIFO stays.
scenario_fifos() {
  local dir=$SCENARIOS/fifos log=$LOGS/fifos.log box
  mkdir -p "$dir"
  cp "$SAMPLE" "$dir/sample.dat"
  mkfifo "$dir/zorep.ini" "$dir/fifo.txt"

  start_at_open_dialog "$dir" "$log" || return
  enter_name "$OPEN" "$(winpath "$dir/sample.dat")"
  save_as "fifo.txt" || return
  box=$(wait_window "$SAVE_TITLE" "$NEXT_WINDOW" "$SAVE") ||
    fail "no message that the report could not be created" || return
  sleep 0.3
  screenshot "$box" "$SHOTS/fifo-report.png" || true
  answer_box "$box" Return

  # The save dialog comes back with the name that failed: another one works.
  local again
  again=$(wait_window "$SAVE_TITLE" "$NEXT_WINDOW" "$SAVE" "$box") ||
    fail "the save dialog did not come back after the message" || return
  sleep 0.5
  enter_name "$again" "$(winpath "$dir/report.txt")"
  check_ended "after the second name" || return
  check_report "$dir/report.txt" "$REFERENCE" || return
  # Wine shows its host's FIFO as no file at all: the names go to the user's
  # own folder, as for a folder that holds no zorep.ini and refuses one.
  local ini
  ini=$(user_settings)
  [ -n "$ini" ] || fail "zorep.ini is not in the user's folder" || return
  check_settings "$ini" "$(winpath "$dir/sample.dat")" "$(winpath "$dir/report.txt")" || return
  rm -r "$(dirname "$ini")"

  [ -p "$dir/fifo.txt" ] && [ -p "$dir/zorep.ini" ] || fail "a FIFO was replaced" || return
  check_files "$dir" fifo.txt report.txt sample.dat zorep.ini || return
}

# A report replaced on a full disk: a small tmpfs, reached as drive T: of
# the prefix, holds an older report and a filler that takes every byte
# left.  Writing the new report fails; the message names the full disk, the
# older report stays byte for byte and no temporary file is left.  Needs
# root; skipped where the system refuses to mount a tmpfs.
mount_small_disk() {
  mkdir -p "$SMALL_DISK" && mount -t tmpfs -o size=16k,mode=0777 tmpfs "$SMALL_DISK" 2>/dev/null
}

unmount_small_disk() {
  rm -f "$PREFIX/dosdevices/t:"
  umount "$SMALL_DISK" 2>/dev/null || { "$WINESERVER" -k >/dev/null 2>&1; umount "$SMALL_DISK"; }
}

scenario_full_disk() {
  mount_small_disk || skip "this system refuses to mount a tmpfs" || return
  full_disk_steps
  local ok=$?
  unmount_small_disk
  return $ok
}

full_disk_steps() {
  local dir=$SCENARIOS/full-disk log=$LOGS/full-disk.log
  mkdir -p "$dir"
  cp "$SAMPLE" "$dir/sample.dat"
  head -c 2000 "$REFERENCE" >"$SMALL_DISK/report.txt"
  cp "$SMALL_DISK/report.txt" "$FIXTURES/full-disk-report.txt"
  dd if=/dev/zero of="$SMALL_DISK/filler" bs=1k >/dev/null 2>&1
  [ "$(df --output=avail "$SMALL_DISK" | tail -1 | tr -d ' ')" = 0 ] || fail "the small disk is not full" || return
  ln -sfn "$SMALL_DISK" "$PREFIX/dosdevices/t:"

  replace_refused "$dir" "$log" 'T:\report.txt' "could not be written" full-disk.png || return

  check_same "$FIXTURES/full-disk-report.txt" "$SMALL_DISK/report.txt" || fail "the older report was changed" || return
  check_files "$SMALL_DISK" filler report.txt || return
  check_files "$dir" sample.dat || return
}

# A save file dropped on zorep.exe (its one argument): the save dialog comes
# first, and the report and zorep.ini are as after choosing it.
scenario_dropped_save() {
  local dir=$SCENARIOS/dropped log=$LOGS/dropped.log save
  mkdir -p "$dir"
  cp "$SAMPLE" "$dir/sample.dat"
  start_watch "$OPEN_TITLE" "$FIXTURES/open-seen"
  start_zorep "$dir" "$log" "$(winpath "$dir/sample.dat")"
  save=$(wait_window "$SAVE_TITLE" "$FIRST_WINDOW") || fail "the save dialog did not appear" || return
  sleep 1  # the process's first window: Wine may still be settling it
  enter_name "$save" report
  check_ended "after the save dialog" || return
  stop_watch
  [ ! -e "$FIXTURES/open-seen" ] || fail "the open dialog appeared" || return
  check_report "$dir/report.txt" "$REFERENCE" || return
  check_settings "$dir/zorep.ini" "$(winpath "$dir/sample.dat")" "$(winpath "$dir/report.txt")" || return
}

# Two saves dropped on zorep.exe at once (or sent to it together): a run
# for each, a save dialog for each report, and neither save written over.
scenario_two_dropped_saves() {
  local dir=$SCENARIOS/two-dropped log=$LOGS/two-dropped.log first second
  mkdir -p "$dir"
  cp "$SAMPLE" "$dir/a.dat"
  cp "$SAMPLE" "$dir/b.dat"
  start_watch "$OPEN_TITLE" "$FIXTURES/open-seen"
  start_zorep "$dir" "$log" "$(winpath "$dir/a.dat")" "$(winpath "$dir/b.dat")"
  first=$(wait_window "$SAVE_TITLE" "$FIRST_WINDOW") || fail "no save dialog for the first save" || return
  sleep 1  # the process's first window: Wine may still be settling it
  enter_name "$first" report-a
  second=$(wait_window "$SAVE_TITLE" "$NEXT_WINDOW" "" "$first") ||
    fail "no save dialog for the second save" || return
  sleep 0.5
  enter_name "$second" report-b
  check_ended "after the second save dialog" || return
  stop_watch
  [ ! -e "$FIXTURES/open-seen" ] || fail "the open dialog appeared" || return
  check_same "$SAMPLE" "$dir/a.dat" || fail "the first save was changed" || return
  check_same "$SAMPLE" "$dir/b.dat" || fail "the second save was changed" || return
  check_report "$dir/report-a.txt" "$REFERENCE" || return
  check_report "$dir/report-b.txt" "$REFERENCE" || return
  check_settings "$dir/zorep.ini" "$(winpath "$dir/b.dat")" "$(winpath "$dir/report-b.txt")" || return
  check_files "$dir" a.dat b.dat report-a.txt report-b.txt zorep.ini || return
}

# zorep.ini names a save in a folder of 258 characters, over what the
# dialogs take as a folder (248): the open dialog opens at each of two
# starts in a row (it once crashed while it was created, at every start),
# and Cancel leaves zorep.ini as it was.
scenario_long_remembered_folder() {
  local dir=$SCENARIOS/long-remembered log=$LOGS/long-remembered.log folder before_files
  local -i missing
  mkdir -p "$dir"
  folder=$SCENARIOS/long-remembered-save/
  missing=$((258 - 2 - ${#folder}))
  [ "$missing" -gt 0 ] || skip "the work folder is too long for a folder of 258 characters" || return
  while [ "$missing" -gt 0 ]; do
    if [ "$missing" -gt 101 ]; then
      folder+=$(printf '%*s' 100 '' | tr ' ' f)/
      missing=$((missing - 101))
    else
      folder+=$(printf '%*s' "$missing" '' | tr ' ' f)
      missing=0
    fi
  done
  [ "${#folder}" -eq 256 ] || fail "the folder made is ${#folder} characters long" || return
  mkdir -p "$folder"
  cp "$SAMPLE" "$folder/sample.dat"
  printf '%s\r\n%s\r\n' "$(winpath "$folder/sample.dat")" "$(winpath "$dir/report.txt")" >"$dir/zorep.ini"
  cp "$dir/zorep.ini" "$FIXTURES/long-remembered.ini"
  before_files=$(listing "$dir")
  local run
  for run in first second; do
    start_at_open_dialog "$dir" "$log" || fail "$run start: $REASON" || return
    click_cancel "$OPEN"
    check_ended "after Cancel at the $run start" || return
    check_same "$FIXTURES/long-remembered.ini" "$dir/zorep.ini" || fail "zorep.ini was changed" || return
    check_no_new_files "$dir" "$before_files" || return
  done
}

# ".txt" added to the name typed makes that of another existing file:
# zorep.exe asks, naming the file, and Return answers No, bringing the save
# dialog back; the existing file stays.
scenario_replace_question() {
  local dir=$SCENARIOS/question log=$LOGS/question.log question
  mkdir -p "$dir"
  cp "$SAMPLE" "$dir/sample.dat"
  printf 'an older report\r\n' >"$dir/report.txt"
  cp "$dir/report.txt" "$FIXTURES/question-report.txt"
  start_at_open_dialog "$dir" "$log" || return
  enter_name "$OPEN" sample.dat
  save_as report || return
  question=$(wait_window "$SAVE_TITLE" "$NEXT_WINDOW" "$SAVE") || fail "no question before replacing" || return
  sleep 0.3
  screenshot "$question" "$SHOTS/replace-question.png" || true
  answer_box "$question" Return
  cancel_returned_save_dialog "$question" || return
  check_same "$FIXTURES/question-report.txt" "$dir/report.txt" || fail "Return replaced the report" || return
  check_files "$dir" report.txt sample.dat || return
}

# A working folder that refuses new files (a read-only mount): the report
# goes elsewhere, zorep.ini to the user's own folder for programs, and the
# next run started there proposes both names.
scenario_read_only_folder() {
  local dir=$SCENARIOS/read-only-folder out=$SCENARIOS/read-only-folder-out log=$LOGS/read-only-folder.log
  mkdir -p "$dir" "$out"
  cp "$SAMPLE" "$dir/sample.dat"
  mount --bind "$dir" "$dir" && mount -o remount,bind,ro "$dir" ||
    skip "this system refuses a read-only mount" || return
  read_only_steps "$dir" "$out" "$log"
  local ok=$?
  "$WINESERVER" -k >/dev/null 2>&1
  umount "$dir" || ok=1
  return $ok
}

read_only_steps() {
  local dir=$1 out=$2 log=$3 ini save
  ini=$(user_settings)
  [ -z "$ini" ] || rm -r "$(dirname "$ini")"
  start_at_open_dialog "$dir" "$log" || return
  enter_name "$OPEN" sample.dat
  save_as "$(winpath "$out/report.txt")" || return
  check_ended "after the save dialog" || return
  check_report "$out/report.txt" "$REFERENCE" || return
  check_files "$dir" sample.dat || return
  ini=$(user_settings)
  [ -n "$ini" ] || fail "zorep.ini is not in the user's folder" || return
  check_settings "$ini" "$(winpath "$dir/sample.dat")" "$(winpath "$out/report.txt")" || return

  rm "$out/report.txt"
  start_at_open_dialog "$dir" "$log" || return
  enter_name "$OPEN" ""
  save=$(wait_window "$SAVE_TITLE" "$NEXT_WINDOW") || fail "no save dialog: no save was proposed" || return
  sleep 0.5
  enter_name "$save" ""
  check_ended "after the save dialog: it had no remembered name" || return
  check_report "$out/report.txt" "$REFERENCE" || return
  rm -r "$(dirname "$ini")"
}

add_scenario complete scenario_complete
add_scenario not-a-save scenario_not_a_save
add_scenario cancel scenario_cancel
add_scenario --with complete remembered scenario_remembered
add_scenario unicode-names scenario_unicode_names
add_scenario --with unicode-names unicode-remembered scenario_unicode_remembered
add_scenario code-page-names scenario_code_page_names
add_scenario planted-libraries scenario_planted_libraries
add_scenario held-report scenario_held_report
add_scenario links scenario_links
add_scenario fifos scenario_fifos
add_scenario read-only scenario_read_only
add_scenario sixteen-leftovers scenario_sixteen_leftovers
add_scenario attributes-kept scenario_attributes_kept
add_scenario dropped-save scenario_dropped_save
add_scenario replace-question scenario_replace_question
add_scenario two-dropped-saves scenario_two_dropped_saves
add_scenario long-remembered-folder scenario_long_remembered_folder
add_scenario --root read-only-folder scenario_read_only_folder
add_scenario --root full-disk scenario_full_disk
run_suite "$@"
