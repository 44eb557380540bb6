#!/bin/bash
# The page of --format=html in a real browser (headless Chromium): opened
# from the disk with nothing else, its DOM read back and checked against
# the CSV export of the same saves, printed to A4 pages of 31 stages, and
# shown in light and dark colours and zoomed to 200 %.  The screenshots
# and the PDF stay in WORK_DIR as the test's artefacts, for a person to
# look at.
# Usage: html_page.sh ZOREP WORK_DIR
#        html_page.sh --list        (the scenario names; see lib.sh)
set -u
here=$(dirname "$(realpath "$0")")
fixtures=$here/../fixtures
source "$here/lib.sh"

suite_setup() {
  zorep=$(realpath "$1")
  work=$2
  rm -rf "$work"
  mkdir -p "$work"
  work=$(realpath "$work")
  browser=$(command -v chromium || command -v chromium-browser || true)
  python3 "$fixtures/make_saves.py" pair "$work/saves"
  profile=$work/profile
}

# Chromium without a window, a profile of its own, and no sandbox when run
# as root (CI's containers); its chatter on standard error is dropped.
browse() {
  local sandbox=()
  [ "$(id -u)" != 0 ] || sandbox=(--no-sandbox)
  timeout 120 "$browser" --headless "${sandbox[@]}" --disable-gpu --hide-scrollbars \
    --user-data-dir="$profile" --no-first-run --allow-file-access-from-files "$@" 2>/dev/null
}

# The exports of the two saves, as CSV and as a page with the changes, in
# English (LANG): sets page and table.
export_pair() {
  local lang=$1
  page=$work/page-$lang.html
  table=$work/table.csv
  (cd "$work/saves" && LC_ALL=$2 "$zorep" --format=html --compare=older.dat newer.dat "$page" &&
    LC_ALL=C "$zorep" --format=csv --compare=older.dat newer.dat "$table") ||
    fail "the exports failed" || return
}

# The DOM that the browser built from the page holds the 62 rows of the
# CSV, with their changes; the screenshot shows something.
scenario_dom_and_screenshot() {
  local lang why
  [ -n "$browser" ] || skip "chromium is not installed" || return
  for lang in en:C ja:ja_JP.UTF-8; do
    export_pair "${lang%%:*}" "${lang#*:}" || return
    browse --dump-dom "file://$page" >"$work/dom-${lang%%:*}.html" || fail "--dump-dom: status $?" || return
    why=$(html_python "$here/check_formats.py" html "$work/dom-${lang%%:*}.html" "$table" "${lang%%:*}" dom) ||
      fail "the DOM: ${why:-check_formats.py failed}" || return
    browse --window-size=1100,1500 --screenshot="$work/page-${lang%%:*}.png" "file://$page" >/dev/null ||
      fail "--screenshot: status $?" || return
    [ "$(stat -c %s "$work/page-${lang%%:*}.png")" -gt 20000 ] || fail "an empty screenshot" || return
  done
}

# Printed on A4 paper: two pages, 31 stages each.
scenario_print() {
  local pages
  [ -n "$browser" ] || skip "chromium is not installed" || return
  export_pair en C || return
  browse --no-pdf-header-footer --print-to-pdf="$work/page.pdf" "file://$page" >/dev/null ||
    fail "--print-to-pdf: status $?" || return
  pages=$(grep -acE '/Type ?/Page([^s]|$)' "$work/page.pdf")
  [ "$pages" = 2 ] || fail "$pages pages printed, not 2" || return
  # A4 portrait: 595 by 842 points, every page.
  [ "$(grep -acE '/MediaBox \[0 0 59[45](\.[0-9]*)? 84[12](\.[0-9]*)?\]' "$work/page.pdf")" = 2 ] ||
    fail "the pages are not A4 portrait" || return
}

# The page in a dark-mode browser takes dark colours, and at 200 % zoom
# it is drawn at twice the size, the table scrolling rather than cut.
scenario_dark_and_zoomed() {
  local light dark
  [ -n "$browser" ] || skip "chromium is not installed" || return
  command -v convert >/dev/null || skip "ImageMagick is not installed" || return
  export_pair en C || return
  browse --window-size=900,700 --screenshot="$work/light.png" "file://$page" >/dev/null || return
  browse --force-dark-mode --blink-settings=preferredColorScheme=0 --window-size=900,700 \
    --screenshot="$work/dark.png" "file://$page" >/dev/null || return
  # The background's brightness, 0 to 255, where the page has no text.
  light=$(convert "$work/light.png" -format '%[fx:int(255*p{3,3}.intensity)]' info:)
  dark=$(convert "$work/dark.png" -format '%[fx:int(255*p{3,3}.intensity)]' info:)
  [ "$light" -gt 200 ] || fail "the light page's background is $light" || return
  [ "$dark" -lt 60 ] || fail "the dark page's background is $dark" || return
  browse --force-device-scale-factor=2 --window-size=640,900 --screenshot="$work/zoomed.png" \
    "file://$page" >/dev/null || fail "zoomed: status $?" || return
  [ "$(convert "$work/zoomed.png" -format '%w' info:)" = 1280 ] || fail "not drawn at 200 %" || return
}

add_scenario dom-and-screenshot scenario_dom_and_screenshot
add_scenario print scenario_print
add_scenario dark-and-zoomed scenario_dark_and_zoomed
run_suite "$@"
