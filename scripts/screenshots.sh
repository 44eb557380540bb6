#!/bin/bash
# Makes the README's screenshots of zorep.exe's windows, whole with their
# frames and title bars: docs/open-dialog.png, docs/save-dialog.png and
# docs/warning.png.  zorep.exe runs under 64-bit Wine in a virtual desktop
# (`explorer /desktop=...`), where Wine draws the frames itself, on a private
# Xvfb display; the dialogs are driven with the desktop suite's helpers
# (tests/e2e/wine_lib.sh).  Everything it starts is ended when it exits.
#
# Usage: scripts/screenshots.sh   (from any folder; works in build/screenshots/)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/deps.sh screenshots >&2 || exit 1
echo "== building zorep.exe (release-windows preset)"
if ! { cmake --preset release-windows && cmake --build --preset release-windows --target zorep; } \
  >build/screenshots.log 2>&1; then
  tail -n 20 build/screenshots.log
  exit 1
fi

source tests/e2e/lib.sh
source tests/e2e/wine_lib.sh
wine_setup build/release-windows/zorep.exe examples/sample.dat build/screenshots
# The caption buttons are glyphs of Wine's Marlett font, which this prefix
# does not find among Debian's Wine fonts by itself: without it the close
# button shows a plain "r".
cp -n /usr/share/wine/fonts/marlett.ttf "$PREFIX/drive_c/windows/Fonts/" 2>/dev/null

# Wine's frame around a dialog: a border of 3 pixels on each side and a
# caption of 19 above the client area, where wine_lib.sh's positions count
# from.  The name field lies 49 pixels above the client area's bottom edge
# (the dialog's height follows the locale's font).
FRAME_X=3
FRAME_BOTTOM=3
FIELD_FROM_BOTTOM=${NAME_FIELD_FROM_BOTTOM:-49}
DESKTOP=zorep,1024x768

# Starts zorep.exe in a virtual desktop in folder $1; its open dialog's
# window is then in OPEN.
start_in_desktop() {
  local dir=$1 log=$LOGS/$(basename "$1").log
  (cd "$dir" && exec timeout -k 5 "$RUN_LIMIT" "$WINE" explorer "/desktop=$DESKTOP" "$EXE") >>"$log" 2>&1 &
  ZOREP_PID=$!
  OPEN=$(wait_window "$OPEN_TITLE" "$FIRST_WINDOW") || fail "the open dialog did not appear" || return
  sleep 1
}

# Types NAME into the file name field of dialog WID, without pressing Return.
type_name() {
  local height
  height=$(xdotool getwindowgeometry --shell "$1" | sed -n 's/^HEIGHT=//p')
  click_at "$1" $((NAME_FIELD_X + FRAME_X)) $((height - FRAME_BOTTOM - FIELD_FROM_BOTTOM))
  sleep 0.3
  xdotool type --delay 25 -- "$2"
  sleep 0.5
}

# The virtual desktop may outlive the program: ends this prefix's processes.
end_desktop() {
  stop_zorep
  "$WINESERVER" -k >/dev/null 2>&1
  sleep 1
}

# Waits up to 20 seconds for file $1.
wait_file() {
  local limit
  limit=$(deadline_in 20)
  while before "$limit"; do
    [ -s "$1" ] && return 0
    sleep 0.2
  done
  return 1
}

# The open dialog with the sample's name typed in, then the save dialog with
# a report's name typed in.
shots_of_a_run() {
  local dir=$SCENARIOS/run save
  mkdir -p "$dir"
  cp "$SAMPLE" "$dir/Save00.dat"
  start_in_desktop "$dir" || return
  type_name "$OPEN" Save00.dat
  screenshot "$OPEN" "$SHOTS/open-dialog.png" || fail "the open dialog stayed blank" || return
  xdotool key Return
  save=$(wait_window "$SAVE_TITLE" "$NEXT_WINDOW") || fail "the save dialog did not appear" || return
  sleep 1
  type_name "$save" ステージ成績
  screenshot "$save" "$SHOTS/save-dialog.png" || fail "the save dialog stayed blank" || return
  xdotool key Return
  wait_file "$dir/ステージ成績.txt" || fail "no report was written" || return
  check_report "$dir/ステージ成績.txt" || return
}

# The warning for a file that is not a save file of the game.
shot_of_the_warning() {
  local dir=$SCENARIOS/warning box
  mkdir -p "$dir"
  printf 'not a save file\r\n' >"$dir/memo.dat"
  start_in_desktop "$dir" || return
  type_name "$OPEN" memo.dat
  xdotool key Return
  box=$(wait_window "$OPEN_TITLE" "$NEXT_WINDOW" "$OPEN" "$OPEN") || fail "no warning appeared" || return
  sleep 1
  screenshot "$box" "$SHOTS/warning.png" || fail "the warning stayed blank" || return
}

run_scenario "the open and save dialogs" shots_of_a_run
end_desktop
run_scenario "the warning" shot_of_the_warning
end_desktop

if [ "$FAILED" = 0 ]; then
  for shot in open-dialog save-dialog warning; do
    # Without the metadata that would change from one run to the next.
    convert "$SHOTS/$shot.png" -strip "docs/$shot.png"
    echo "docs/$shot.png: $(identify -format '%wx%h' "docs/$shot.png")"
  done
fi
finish
