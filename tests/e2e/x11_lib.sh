# shellcheck shell=bash
# The harness shared by the suites that drive windows (sourced after lib.sh,
# not run): a private Xvfb display, the windows found by their exact
# titles, keys typed into them, screenshots, and the program under test
# started in the background, waited for and ended by its process ID.  Every
# wait has a deadline.
#
# A suite sets WORK and LOGS (where Xvfb's log goes) before start_display,
# keeps the program's process ID in ZOREP_PID, and calls stop_watch,
# stop_zorep and stop_display when it ends.

XVFB_PID=
ZOREP_PID=
WATCH_PID=

# ---- the display -------------------------------------------------------------

# Starts a private Xvfb on the first free display (-displayfd) and exports
# DISPLAY.
start_display() {
  local display_file=$WORK/display limit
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
  DISPLAY=:$(head -n1 "$display_file")
  export DISPLAY
}

# Ends the Xvfb of start_display.
stop_display() {
  if [ -n "$XVFB_PID" ] && kill -0 "$XVFB_PID" 2>/dev/null; then
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
  fi
  XVFB_PID=
}

# ---- time --------------------------------------------------------------------

# True while `deadline` (from `now`) lies in the future.
before() { perl -e 'exit(($ARGV[0] > $ARGV[1]) ? 0 : 1)' "$1" "$(now)"; }

deadline_in() { perl -e 'printf "%.3f", $ARGV[0] + $ARGV[1]' "$(now)" "$1"; }

# ---- windows -----------------------------------------------------------------

# Window ids whose name is exactly TITLE (one a line, possibly none).
windows_named() {
  xdotool search --name "^$1\$" 2>/dev/null
}

# Waits up to SECONDS for a window named TITLE whose id is not EXCLUDE and,
# when GONE is given, until window GONE no longer carries the title.  Prints
# the id.  Fails early when the program (ZOREP_PID) has already ended.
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

# The height of window WID in pixels.
window_height() {
  xdotool getwindowgeometry --shell "$1" | sed -n 's/^HEIGHT=//p'
}

# Types TEXT into the focused window.  A character that the keyboard map
# lacks is bound first to a spare key (one with no symbol) for as long as
# the text takes, and the program is given a second to see the new map
# before any key arrives: xdotool's own binding lasts one key press, and a
# program busy under load (Wine above all) that read the map after it was
# undone took the key for nothing.  Past the spare keys, xdotool binds the
# rest itself.
type_text() {
  local LC_ALL=C.UTF-8
  local text=$1 char i key
  local -a spare=() bound=()
  local -A held=()
  for ((i = 0; i < ${#text}; i++)); do
    char=${text:i:1}
    [[ $char != [[:ascii:]] ]] || continue
    [ -z "${held[$char]:-}" ] || continue
    if [ ${#spare[@]} = 0 ] && [ ${#bound[@]} = 0 ]; then
      mapfile -t spare < <(xmodmap -pke 2>/dev/null | awk 'NF == 3 && $2 > 8 { print $2 }')
    fi
    [ ${#bound[@]} -lt ${#spare[@]} ] || break
    key=${spare[${#bound[@]}]}
    xmodmap -e "keycode $key = $(printf 'U%04X U%04X' "'$char" "'$char")" 2>/dev/null || break
    held[$char]=$key
    bound+=("$key")
  done
  [ ${#bound[@]} = 0 ] || sleep 1
  xdotool type --delay 40 -- "$text"
  if [ ${#bound[@]} -gt 0 ]; then
    sleep 0.5
    for key in "${bound[@]}"; do xmodmap -e "keycode $key =" 2>/dev/null; done
  fi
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

# ---- the program -------------------------------------------------------------

# Waits up to SECONDS for the program to end; sets EXIT_STATUS (empty when it
# had to be stopped).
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

# Ends the program and every process it started (the programs that show its
# dialogs, say), each by its process ID: the program first, so that it
# starts nothing more, then what is left of its descendants.
stop_zorep() {
  [ -n "$ZOREP_PID" ] || return 0
  local descendants
  descendants=$(descendants_of "$ZOREP_PID")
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
  local pid
  for pid in $descendants; do
    kill -KILL "$pid" 2>/dev/null
  done
}

# The process IDs of every descendant of process PID, one a line.
descendants_of() {
  local child
  for child in $(ps -o pid= --ppid "$1" 2>/dev/null); do
    echo "$child"
    descendants_of "$child"
  done
}
