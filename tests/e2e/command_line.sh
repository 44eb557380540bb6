#!/bin/bash
# The command line of zorep, for scripts: exports without any dialog in each
# format, standard output, and every way it can fail, each row checked in
# its exit status, what it wrote, what it said and what the folder holds.
# zorep.ini must stay as it was in every row.
# Usage: command_line.sh ZOREP SAMPLE_SAVE SAMPLE_REPORT WORK_DIR VERSION [RUNNER...]
#        command_line.sh --list        (the scenario names; see lib.sh)
# RUNNER (the Wine loader for zorep.exe, say) runs ZOREP; the names given
# to zorep are relative to the row's folder, which every system reads alike.
# Under Wine, ZOREP_COMPANION names zorep.com, the console program beside
# zorep.exe, and ZOREP_E2E_HELPERS the folder of the test's helper programs
# (tests/e2e/helpers): the companion's rows run it from cmd and batch files,
# on a console whose screen is read back, and zorep.exe without a console.
# The rows that need a console or a message box show them on an Xvfb
# display of their own, in a Wine prefix of their own (WORK_DIR-display-prefix,
# kept from one run to the next as the runner's prefix is).
set -u
here=$(dirname "$(realpath "$0")")
fixtures=$here/../fixtures
source "$here/lib.sh"

suite_setup() {
  zorep=$(realpath "$1")
  sample=$(realpath "$2")
  sample_report=$(realpath "$3")
  work=$4
  version=$5
  shift 5
  runner=("$@")
  if [ -n "${ZOREP_COMPANION:-}" ]; then
    ZOREP_COMPANION=$(realpath "$ZOREP_COMPANION")
    ZOREP_E2E_HELPERS=$(realpath "$ZOREP_E2E_HELPERS")
  fi
  rm -rf "$work"
  mkdir -p "$work"
  work=$(realpath "$work")
  # A zorep.ini that no export may touch.
  settings=$work/zorep.ini
  printf '/somewhere/Save01.dat\r\n/somewhere/report.txt\r\n' >"$settings"
  # Under Wine, the prefix's wineserver stays for the whole suite (without,
  # it goes a few seconds after each program, and the next start pays for
  # a new one and the prefix's services); the suite's end ends it.
  if [ ${#runner[@]} -gt 0 ] && [ "$(basename "${runner[0]}")" = wine-run.sh ]; then
    "${runner[@]}" --keep-server || { echo "the Wine prefix could not be made" >&2; exit 2; }
    kept_server=1
  fi
}

kept_server=
# What the suite started that outlives a row: the display, and the server.
end_suite() {
  end_display
  [ -z "$kept_server" ] || "${runner[@]}" --end-server
}

# The usage, in either language: under Wine zorep.exe speaks the language
# of the system's interface.
USAGE='usage: zorep|使い方: zorep'
NOT_SAVE='This is not a Zanteros save file\.|ザンテロスのセーブデータではありません。'

# Makes the row's folder $work/NAME with the sample as game.dat, a file
# that is no save as other.dat and a zorep.ini; sets dir.
row() {
  dir=$work/$1
  mkdir -p "$dir"
  cp "$sample" "$dir/game.dat"
  head -c 3000 /dev/zero | tr '\0' K >"$dir/other.dat"
  cp "$settings" "$dir/zorep.ini"
}

# Runs zorep in $dir with ARGUMENT...; leaves the status in $status and what
# it wrote to its standard output and error in $dir/stdout.bin, $dir/said.txt.
# Wine has been seen, rarely, to lose its wineserver just as a program
# starts ("wine client error:0: recvmsg: ..."), before zorep.exe runs at
# all: such a start is made once more, and noted in wine-restarts.log.
zorep() {
  local try
  for try in 1 2; do
    (cd "$dir" && LC_ALL=C timeout 120 "${runner[@]}" "$zorep" "$@" \
      </dev/null >"$dir/stdout.bin" 2>"$dir/said.txt")
    status=$?
    [ ${#runner[@]} -gt 0 ] && head -n 1 "$dir/said.txt" | grep -q '^wine client error' || break
    echo "$dir: $*: $(head -n 1 "$dir/said.txt")" >>"$work/wine-restarts.log"
  done
}

# As zorep, with standard input from what the shell command FEED writes,
# through a pipe; or, when FEED is "<FILE", from the file FILE of $dir.
zorep_fed() {
  local feed=$1
  shift
  if [[ $feed == "<"* ]]; then
    (cd "$dir" && LC_ALL=C timeout 120 "${runner[@]}" "$zorep" "$@" <"${feed#<}" \
      >"$dir/stdout.bin" 2>"$dir/said.txt")
  else
    (cd "$dir" && eval "$feed" | LC_ALL=C timeout 120 "${runner[@]}" "$zorep" "$@" \
      >"$dir/stdout.bin" 2>"$dir/said.txt"; exit "${PIPESTATUS[1]}")
  fi
  status=$?
}

# Fails unless the last run ended with STATUS and said nothing (0) or one
# line (any other status).
check_outcome() {
  local expected=$1 lines
  [ "$status" = "$expected" ] || fail "exit status $status, expected $expected ($(cat "$dir/said.txt"))" || return
  lines=$(wc -l <"$dir/said.txt")
  if [ "$expected" = 0 ]; then
    [ "$lines" = 0 ] || fail "said: $(cat "$dir/said.txt")" || return
  else
    [ "$lines" = 1 ] || fail "said $lines lines: $(cat "$dir/said.txt")" || return
  fi
}

check_settings_kept() {
  cmp -s "$settings" "$dir/zorep.ini" || fail "zorep.ini changed" || return
}

# Fails unless FILE holds the export of the sample in FORMAT.
check_export() {
  local format=$1 file=$2 why
  if [ "$format" = report ]; then
    check_report "$file" "$sample_report" || return
  else
    why=$(python3 "$here/check_formats.py" "$format" "$file" "$sample_report") ||
      fail "${why:-check_formats.py failed}" || return
  fi
}

# Each format into a file, and to standard output, with the option in both
# of its spellings.
scenario_formats() {
  local format
  for format in report text csv json; do
    row "format-$format"
    zorep --format="$format" game.dat "out.$format" || return
    check_outcome 0 || return
    check_export "$format" "$dir/out.$format" || return
    [ ! -s "$dir/stdout.bin" ] || fail "$format: wrote to standard output" || return
    zorep --format "$format" -- game.dat - || return
    check_outcome 0 || return
    check_export "$format" "$dir/stdout.bin" || return
    check_settings_kept || return
    check_files "$dir" game.dat other.dat zorep.ini "out.$format" stdout.bin said.txt || return
  done
  row default-format
  zorep game.dat report || return
  check_outcome 0 || return
  check_report "$dir/report" "$sample_report" || return
  check_files "$dir" game.dat other.dat zorep.ini report stdout.bin said.txt || return
}

# What scripts do with the JSON's time: saves of three times, exported and
# sorted by jq on saved_at alone, come out in the order of their times (a
# string in ISO 8601 sorts as the time does, across a year's end), and
# jq's own fromdateiso8601 reads it once a zone is given (the save holds none).
scenario_json_time() {
  local when name n=0
  row json-time
  for when in 2002-01-05T08:00:00 2001-11-28T23:59:58 2001-12-01T00:00:00 2001-11-28T09:05:07; do
    n=$((n + 1))
    python3 "$fixtures/make_saves.py" at "$dir/game.dat" "$when" "$dir/save$n.dat" || return
    zorep --format=json "save$n.dat" "save$n.json" || return
    check_outcome 0 || return
  done
  name=$(cd "$dir" && jq -s -r 'sort_by(.saved_at) | map(.saved_at) | join(" ")' ./*.json) ||
    fail "jq could not read the exports" || return
  [ "$name" = "2001-11-28T09:05:07 2001-11-28T23:59:58 2001-12-01T00:00:00 2002-01-05T08:00:00" ] ||
    fail "sorted by jq: $name" || return
  name=$(jq -r '.saved_at + "Z" | fromdateiso8601 | todate' "$dir/save2.json" 2>&1) ||
    fail "fromdateiso8601: $name" || return
  [ "$name" = "2001-11-28T23:59:58Z" ] || fail "fromdateiso8601 | todate: $name" || return
  check_settings_kept || return
}

# "-" as SAVE: the save from standard input, through a pipe or from a
# file, in every format, to a file and to standard output ("- -").
scenario_save_from_input() {
  local format feed
  row save-from-input
  for format in report text csv json; do
    for feed in "cat game.dat" "<game.dat"; do
      rm -f "$dir/out.$format"
      zorep_fed "$feed" --format="$format" - "out.$format" || return
      check_outcome 0 || fail "$format, $feed: $REASON" || return
      check_export "$format" "$dir/out.$format" || fail "$format, $feed: $REASON" || return
    done
    zorep_fed "cat game.dat" --format "$format" - - || return
    check_outcome 0 || fail "$format, - -: $REASON" || return
    check_export "$format" "$dir/stdout.bin" || fail "$format, - -: $REASON" || return
  done
  check_settings_kept || return
  check_files "$dir" game.dat other.dat zorep.ini out.report out.text out.csv out.json stdout.bin \
    said.txt || return
}

# Standard input that is no save: status 1, the usual message naming "-",
# nothing written; a save followed by more than a save can hold, and an
# endless one, are read no further than that bound.
scenario_input_not_a_save() {
  local case name feed
  for case in "empty|true" "short|head -c 2367 game.dat" "foreign|cat other.dat" \
    "endless-foreign|cat /dev/zero" "too-long|cat game.dat; head -c 1100000 /dev/zero" \
    "endless|cat game.dat /dev/zero"; do
    IFS='|' read -r name feed <<<"$case"
    row "input-$name"
    zorep_fed "$feed" --format=csv - out.csv || return
    check_outcome 1 || fail "$name: $REASON" || return
    grep -qE "^zorep: -: ($NOT_SAVE)" "$dir/said.txt" ||
      fail "$name: $(cat "$dir/said.txt")" || return
    check_files "$dir" game.dat other.dat zorep.ini stdout.bin said.txt || fail "$name: $REASON" || return
  done
}

# Fails unless the page PAGE holds the values of the CSV export CSV, valid
# HTML5 in the language LANG.
check_page() {
  local why
  why=$(html_python "$here/check_formats.py" html "$1" "$2" "$3") || fail "${why:-check_formats.py failed}" || return
}

# The page: valid HTML5, nothing outside it, its 62 rows the CSV's values,
# from a file and to standard output; its words in the user's language.
scenario_html() {
  row html
  zorep --format=html game.dat page.html || return
  check_outcome 0 || return
  zorep --format=csv game.dat table.csv || return
  check_outcome 0 || return
  # Under Wine the language is the system's: en or ja alike.
  check_page "$dir/page.html" "$dir/table.csv" "$(grep -o 'lang="[a-z]*"' "$dir/page.html" | head -1 | cut -d'"' -f2)" || return
  [ -n "${runner[*]}" ] || grep -q '^<html lang="en">' "$dir/page.html" || fail "LC_ALL=C: not English" || return
  zorep_fed "cat game.dat" --format=html - - || return
  check_outcome 0 || return
  cmp -s "$dir/stdout.bin" "$dir/page.html" || fail "the page to standard output differs" || return
  if [ -z "${runner[*]}" ]; then
    (cd "$dir" && LC_ALL=ja_JP.UTF-8 timeout 120 "$zorep" --format=html game.dat page-ja.html) ||
      fail "Japanese page: status $?" || return
    check_page "$dir/page-ja.html" "$dir/table.csv" ja || return
    grep -q '<h1>ステージの記録</h1>' "$dir/page-ja.html" || fail "the Japanese page's heading" || return
  fi
  check_settings_kept || return
}

# --compare: two saves whose differences the model knows, in csv, json,
# text and html, to files and through standard input and output.
scenario_compare() {
  local format why
  row compare
  python3 "$fixtures/make_saves.py" pair "$dir" || return
  for format in csv json text; do
    zorep --format="$format" --compare=older.dat newer.dat "out.$format" || return
    check_outcome 0 || fail "$format: $REASON" || return
    why=$(python3 "$here/check_formats.py" compare "$format" "$dir/out.$format" "$dir/model.json") ||
      fail "${why:-check_formats.py failed}" || return
    # The save through a pipe and the export to standard output, and the
    # older save through a pipe: the same bytes.
    zorep_fed "cat newer.dat" --format="$format" --compare older.dat - - || return
    check_outcome 0 || fail "$format, - -: $REASON" || return
    cmp -s "$dir/stdout.bin" "$dir/out.$format" || fail "$format: - - differs" || return
    zorep_fed "cat older.dat" --format="$format" --compare=- newer.dat - || return
    check_outcome 0 || fail "$format, --compare=-: $REASON" || return
    cmp -s "$dir/stdout.bin" "$dir/out.$format" || fail "$format: --compare=- differs" || return
  done
  zorep --format=html --compare=older.dat newer.dat out.html || return
  check_outcome 0 || return
  check_page "$dir/out.html" "$dir/out.csv" "$(grep -o 'lang="[a-z]*"' "$dir/out.html" | head -1 | cut -d'"' -f2)" || return
  zorep_fed "cat newer.dat" --format=html --compare=older.dat - - || return
  check_outcome 0 || return
  cmp -s "$dir/stdout.bin" "$dir/out.html" || fail "html: - - differs" || return
  check_settings_kept || return
}

# The same save twice shows no change; --compare with the report is a
# usage error; an older file that is no save, or none, is named.
scenario_compare_failures() {
  local case name args status_wanted expected
  row compare-same
  zorep --format=csv --compare=game.dat game.dat same.csv || return
  check_outcome 0 || return
  [ "$(tail -n +2 "$dir/same.csv" | grep -cv ',,,,,,.$')" = 0 ] || fail "changes between a save and itself" || return
  zorep --format=json --compare=game.dat game.dat same.json || return
  check_outcome 0 || return
  [ "$(grep -c '"change": {}}' "$dir/same.json")" = 62 ] || fail "JSON changes between a save and itself" || return
  for case in "with-report|--compare=game.dat game.dat out.txt|2|compare" \
    "with-report-named|--format=report --compare=game.dat game.dat out.txt|2|compare" \
    "no-value|--format=csv game.dat out.csv --compare|2|--compare" \
    "older-not-a-save|--format=csv --compare=other.dat game.dat out.csv|1|other.dat" \
    "older-missing|--format=json --compare=none.dat game.dat out.json|1|none.dat" \
    "older-as-report|--format=csv --compare=second.dat game.dat second.dat|1|second.dat"; do
    IFS='|' read -r name args status_wanted expected <<<"$case"
    row "compare-$name"
    cp "$sample" "$dir/second.dat"
    # shellcheck disable=SC2086  # the arguments are words
    zorep $args || return
    check_outcome "$status_wanted" || fail "$name: $REASON" || return
    grep -qF -- "$expected" "$dir/said.txt" || fail "$name: does not name $expected: $(cat "$dir/said.txt")" || return
    cmp -s "$sample" "$dir/second.dat" || fail "$name: second.dat changed" || return
    check_files "$dir" game.dat other.dat second.dat zorep.ini stdout.bin said.txt || fail "$name: $REASON" || return
  done
}

# An existing report is replaced whole; "--" lets a name start with "-".
scenario_replace() {
  row replace
  printf 'an older report, longer than nothing\n' >"$dir/out.csv"
  zorep --format=csv game.dat out.csv || return
  check_outcome 0 || return
  check_export csv "$dir/out.csv" || return
  cp "$dir/game.dat" "$dir/-dash.dat"
  zorep -- -dash.dat -dash.txt || return
  check_outcome 0 || return
  check_report "$dir/-dash.txt" "$sample_report" || return
  check_settings_kept || return
}

# Failures: status 1, one line that names the file, and nothing written.
scenario_failures() {
  local case args expected name
  for case in "not-a-save|other.dat out.txt|other.dat" "missing-save|nowhere.dat out.txt|nowhere.dat" \
    "folder-as-report|game.dat folder|folder" "report-in-missing-folder|game.dat none/out.txt|none/out.txt"; do
    IFS='|' read -r name args expected <<<"$case"
    row "$name"
    mkdir "$dir/folder"
    # shellcheck disable=SC2086  # the arguments are words
    zorep $args || return
    check_outcome 1 || fail "$name: $REASON" || return
    grep -qF "$expected" "$dir/said.txt" || fail "$name: does not name $expected: $(cat "$dir/said.txt")" || return
    check_files "$dir" game.dat other.dat zorep.ini folder stdout.bin said.txt || fail "$name: $REASON" || return
    [ -z "$(ls -A "$dir/folder")" ] || fail "$name: the folder changed" || return
    check_settings_kept || return
  done
}

# The save is never the report: as itself, through its folder, by a hard
# link or a symbolic link, nor any other save file.  Status 1, one line that
# names the report's name, every file as it was.
scenario_save_as_report() {
  local case args expected name format
  for case in "same-name|game.dat game.dat|game.dat" "through-folder|game.dat ./game.dat|game.dat" \
    "hard-link|game.dat hard.txt|hard.txt" "symbolic-link|game.dat link.txt|link.txt" \
    "second-save|game.dat second.dat|second.dat"; do
    IFS='|' read -r name args expected <<<"$case"
    row "save-as-report-$name"
    ln "$dir/game.dat" "$dir/hard.txt"
    ln -s game.dat "$dir/link.txt"
    cp "$sample" "$dir/second.dat"
    for format in report text csv json; do
      # shellcheck disable=SC2086  # the arguments are words
      zorep --format="$format" $args || return
      check_outcome 1 || fail "$name, $format: $REASON" || return
      grep -qF "$expected" "$dir/said.txt" || fail "$name: does not name $expected: $(cat "$dir/said.txt")" || return
      for save in game.dat second.dat; do
        cmp -s "$sample" "$dir/$save" || fail "$name, $format: $save changed" || return
      done
      [ -L "$dir/link.txt" ] || fail "$name: the link was replaced" || return
      check_files "$dir" game.dat other.dat zorep.ini hard.txt link.txt second.dat stdout.bin said.txt ||
        fail "$name, $format: $REASON" || return
    done
    check_settings_kept || return
  done
}

# A wrong command line: status 2, one line with the usage, nothing written.
scenario_usage() {
  local args
  row usage
  for args in "--format=xml game.dat out.txt" "--format=csv game.dat" "game.dat out.txt extra" \
    "--bogus" "-x game.dat out.txt" "--format"; do
    # shellcheck disable=SC2086  # the arguments are words
    zorep $args || return
    check_outcome 2 || fail "$args: $REASON" || return
    grep -qE "$USAGE" "$dir/said.txt" || fail "$args: no usage: $(cat "$dir/said.txt")" || return
    check_files "$dir" game.dat other.dat zorep.ini stdout.bin said.txt || fail "$args: $REASON" || return
  done
  # The format forgotten is named as a missing value.
  for args in "--format game.dat" "game.dat out.txt --format" "--format= game.dat out.txt" \
    "--format game.dat out.csv"; do
    # shellcheck disable=SC2086  # the arguments are words
    zorep $args || return
    check_outcome 2 || fail "$args: $REASON" || return
    grep -qE '"--format" (needs a value|には値が要ります)' "$dir/said.txt" ||
      fail "$args: not named a missing value: $(cat "$dir/said.txt")" || return
    check_files "$dir" game.dat other.dat zorep.ini stdout.bin said.txt || fail "$args: $REASON" || return
  done
  check_settings_kept || return
}

# The help and the version, on standard output with status 0.
scenario_help() {
  local option
  row help
  for option in -h --help; do
    zorep "$option" game.dat out.txt || return
    check_outcome 0 || return
    grep -qE "^($USAGE)" "$dir/stdout.bin" || fail "$option: no usage" || return
    grep -q 'csv' "$dir/stdout.bin" || fail "$option: the formats are not named" || return
  done
  for option in -V --version; do
    zorep "$option" || return
    check_outcome 0 || return
    [ "$(tr -d '\r' <"$dir/stdout.bin")" = "zorep $version" ] || fail "$option: $(cat "$dir/stdout.bin")" || return
  done
  check_files "$dir" game.dat other.dat zorep.ini stdout.bin said.txt || return
}

# Standard output on a full device (/dev/full): the help, the version and
# a report to "-" all end with status 1 and one line that says so.
scenario_full_output() {
  local args
  row full-output
  for args in --help --version "game.dat -"; do
    # shellcheck disable=SC2086  # the arguments are words
    (cd "$dir" && LC_ALL=C timeout 120 "${runner[@]}" "$zorep" $args </dev/null >/dev/full \
      2>"$dir/said.txt")
    status=$?
    check_outcome 1 || fail "$args: $REASON" || return
    check_files "$dir" game.dat other.dat zorep.ini said.txt || fail "$args: $REASON" || return
  done
  check_settings_kept || return
}

# ---- zorep.com, the console companion of zorep.exe (Wine only) ----------------

# The name that Windows programs under Wine give the Linux PATH (drive Z:).
windows_name() { printf 'Z:%s' "${1//\//\\}"; }

# Makes the row's folder with zorep.com and, as zorep.exe, a decoy that is
# no zorep (a helper that ends with status 2 and writes nothing), so that
# only the companion answers to `zorep` typed; sets dir.
companion_row() {
  row "$1"
  cp "$ZOREP_COMPANION" "$dir/zorep.com"
  cp "$ZOREP_E2E_HELPERS/hold_file.exe" "$dir/zorep.exe"
}

# Runs COMMAND... through the runner in $dir; what it wrote, standard output
# and error together in the order written, lands in $dir/together.bin.
run_in_row() {
  (cd "$dir" && LC_ALL=C timeout 120 "${runner[@]}" "$@" </dev/null >"$dir/together.bin" 2>&1)
  status=$?
}

# Fails unless $dir/together.bin is, in order: the bytes of FILE exactly,
# then for each STATUS|PATTERN a line PATTERN (when not empty) and a line
# "status STATUS".
check_together() {
  local file=$1 why
  shift
  why=$(python3 - "$dir/together.bin" "$file" "$@" <<'EOF'
import re, sys
together = open(sys.argv[1], "rb").read()
expected = open(sys.argv[2], "rb").read()
if not together.startswith(expected):
    sys.exit("the export is not written first, whole and exactly: %r" % together[:80])
lines = together[len(expected):].decode("utf-8").replace("\r\n", "\n").split("\n")
lines = [line.rstrip() for line in lines if line.strip()]
wanted = []
for step in sys.argv[3:]:
    status, pattern = step.split("|", 1)
    if pattern:
        wanted.append(("line", pattern))
    wanted.append(("status", "status " + status))
if len(lines) != len(wanted):
    sys.exit("expected %d lines after the export, got %r" % (len(wanted), lines))
for line, (kind, text) in zip(lines, wanted):
    if (kind == "status" and line != text) or (kind == "line" and not re.search(text, line)):
        sys.exit("expected %r, got %r (all: %r)" % (text, line, lines))
EOF
  ) || fail "$why" || return
}

# A batch file types `zorep`: the companion runs (before zorep.exe, as
# PATHEXT orders them), the batch waits for it, its output comes before the
# next line of the batch, and %ERRORLEVEL% is its status: 0, 1 and 2.
scenario_companion_batch() {
  companion_row companion-batch
  (cd "$dir" && "${runner[@]}" zorep.com --format=csv game.dat expected.csv >/dev/null 2>&1)
  printf '%s\r\n' '@echo off' 'zorep --format=csv game.dat -' 'echo status %ERRORLEVEL%' \
    'zorep other.dat out.txt' 'echo status %ERRORLEVEL%' 'zorep --bogus' \
    'echo status %ERRORLEVEL%' >"$dir/run.bat"
  check_export csv "$dir/expected.csv" || return
  run_in_row cmd /c run.bat || return
  # The usage of the Windows program, without the Linux options.
  check_together "$dir/expected.csv" "0|" "1|^zorep: other\.dat: " \
    "2|^(?!.*--dialogs).*($USAGE)" || return
  [ ! -e "$dir/out.txt" ] || fail "out.txt was written" || return
}

# The same from `cmd /c`, each status read after its command has ended
# (!ERRORLEVEL! with delayed expansion).
scenario_companion_cmd() {
  companion_row companion-cmd
  (cd "$dir" && "${runner[@]}" zorep.com --format=json game.dat expected.json >/dev/null 2>&1)
  check_export json "$dir/expected.json" || return
  run_in_row cmd /v:on /c \
    'zorep --format=json game.dat - & echo status !ERRORLEVEL! & zorep nowhere.dat - & echo status !ERRORLEVEL!' ||
    return
  check_together "$dir/expected.json" "0|" "1|^zorep: nowhere\.dat: " || return
}

# The README's batch file, as it stands there: each save of a folder into a
# CSV file of its own, and a line for the one that is no save.
scenario_readme_batch() {
  local name
  companion_row readme-batch
  mkdir "$dir/saves"
  cp "$sample" "$dir/saves/first.dat"
  cp "$sample" "$dir/saves/second.dat"
  cp "$dir/other.dat" "$dir/saves/broken.dat"
  python3 - "$here/../../README.md" >"$dir/run.bat" <<'EOF' || fail "no batch example in README.md" || return
import re, sys
blocks = re.findall(r"```bat\n(.*?)```", open(sys.argv[1], encoding="utf-8").read(), re.S)
block = [b for b in blocks if "zorep --format=csv" in b]
if not block:
    sys.exit(1)
sys.stdout.write(block[0].replace("\n", "\r\n"))
EOF
  run_in_row cmd /c run.bat || return
  for name in first second; do
    check_export csv "$dir/$name.csv" || return
  done
  [ ! -e "$dir/broken.csv" ] || fail "broken.csv was written" || return
  [ "$(grep -c . "$dir/together.bin")" = 2 ] && grep -q '^zorep: .*broken\.dat' "$dir/together.bin" &&
    grep -q 'broken\.dat was not exported' "$dir/together.bin" ||
    fail "said: $(cat "$dir/together.bin")" || return
}

# The companion's --help describes the Windows programs alone.
scenario_companion_help() {
  local word
  companion_row companion-help
  run_in_row zorep.com --help || return
  [ "$status" = 0 ] || fail "status $status" || return
  grep -qE "^($USAGE)" "$dir/together.bin" || fail "no usage" || return
  grep -q 'zorep\.com' "$dir/together.bin" || fail "zorep.com is not named" || return
  for word in zenity kdialog Wine --dialogs --terminal Linux; do
    ! grep -q -- "$word" "$dir/together.bin" || fail "the help speaks of $word" || return
  done
}

DISPLAY_PID=
display_runner=()
# Starts an Xvfb display for the rows that show a console or a box, once,
# and a runner with a Wine prefix of their own; skips without Xvfb.
need_display() {
  [ -z "$DISPLAY_PID" ] || return 0
  command -v Xvfb >/dev/null 2>&1 || skip "Xvfb is not installed" || return
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  DISPLAY_PID=$!
  local waited
  for waited in $(seq 1 150); do
    grep -qE '^[0-9]+$' "$work/display" 2>/dev/null && break
    sleep 0.1
  done
  grep -qE '^[0-9]+$' "$work/display" || fail "Xvfb did not start" || return
  export DISPLAY=:$(head -n 1 "$work/display")
  display_runner=("${runner[0]}" "$work-display-prefix")
}

end_display() {
  if [ -n "$DISPLAY_PID" ]; then
    WINEPREFIX=$work-display-prefix /usr/lib/wine/wineserver -k 2>/dev/null
    kill "$DISPLAY_PID" 2>/dev/null
    wait "$DISPLAY_PID" 2>/dev/null
    DISPLAY_PID=
  fi
}

# What the sample's export in FORMAT shows on a console, line by line: the
# characters of its text (the report's code-page-932 lines as what they
# say), without a byte-order mark, line ends or blanks at the ends of lines.
shown_text() {
  local format=$1 file=$2
  python3 - "$format" "$file" <<'EOF'
import sys
data = open(sys.argv[2], "rb").read()
text = data.decode("cp932" if sys.argv[1] == "report" else "utf-8")
text = text.lstrip("\ufeff").replace("\r\n", "\n")
sys.stdout.write("".join(line.rstrip(" ") + "\n" for line in text.split("\n")[:-1]))
EOF
}

# `-` to a console: in each format, with the console's output code page
# 437 and 932, the console's screen shows the export's text exactly, read
# back from its screen buffer (ReadConsoleOutputCharacterW); the status is 0.
scenario_companion_console() {
  local format codepage
  need_display || return
  companion_row companion-console
  for format in report text csv json; do
    (cd "$dir" && "${runner[@]}" zorep.com --format="$format" game.dat "expected.$format" \
      >/dev/null 2>&1)
    check_export "$format" "$dir/expected.$format" || return
    { echo "status 0"; shown_text "$format" "$dir/expected.$format"; } >"$dir/shown.$format"
    for codepage in 437 932; do
      (cd "$dir" && timeout 120 "${display_runner[@]}" "$ZOREP_E2E_HELPERS/console_screen.exe" \
        "$(windows_name "$dir/screen.txt")" "$codepage" "zorep.com --format=$format game.dat -" \
        </dev/null >/dev/null 2>&1)
      [ -f "$dir/screen.txt" ] || fail "$format, $codepage: no screen was read" || return
      cmp -s "$dir/shown.$format" "$dir/screen.txt" ||
        fail "$format, code page $codepage: the console shows $(diff "$dir/shown.$format" "$dir/screen.txt" | head -n 6 | tr '\n' ' ')" ||
        return
      rm -f "$dir/screen.txt"
    done
  done
}

# zorep.exe --help started without a console (from a shortcut): a message
# box that fits the screen (Xvfb's 768 pixels), with a few short lines of
# the Windows program alone; status 0.
scenario_help_without_console() {
  local word lines
  need_display || return
  row help-box
  (cd "$dir" && timeout 120 "${display_runner[@]}" "$ZOREP_E2E_HELPERS/message_box.exe" \
    "$(windows_name "$dir/box.txt")" "\"$(windows_name "$zorep")\" --help" </dev/null >/dev/null 2>&1)
  [ -f "$dir/box.txt" ] || fail "no box was read" || return
  read -r _ height _ screen <"$dir/box.txt"
  [ -n "$height" ] && [ "$height" -gt 0 ] && [ "$height" -lt "$screen" ] ||
    fail "the box is $height pixels high on a screen of $screen: $(head -n 1 "$dir/box.txt")" || return
  lines=$(sed '1d;$d' "$dir/box.txt" | wc -l)
  [ "$lines" -le 12 ] || fail "the box holds $lines lines" || return
  grep -q 'zorep --help' "$dir/box.txt" || fail "the box does not name zorep --help: $(cat "$dir/box.txt")" || return
  for word in zenity kdialog Wine --dialogs --terminal Linux; do
    ! grep -q -- "$word" "$dir/box.txt" || fail "the box speaks of $word" || return
  done
  [ "$(tail -n 1 "$dir/box.txt")" = "status 0" ] || fail "$(tail -n 1 "$dir/box.txt")" || return
}

scenario_ended() {
  [ "$1" != help-without-console ] || end_display
}

add_scenario formats scenario_formats
add_scenario json-time scenario_json_time
add_scenario save-from-input scenario_save_from_input
add_scenario input-not-a-save scenario_input_not_a_save
add_scenario html scenario_html
add_scenario compare scenario_compare
add_scenario compare-failures scenario_compare_failures
add_scenario replace scenario_replace
add_scenario failures scenario_failures
add_scenario save-as-report scenario_save_as_report
add_scenario usage scenario_usage
add_scenario help scenario_help
add_scenario full-output scenario_full_output
if [ -n "${ZOREP_COMPANION:-}" ]; then
  add_scenario companion-batch scenario_companion_batch
  add_scenario companion-cmd scenario_companion_cmd
  add_scenario readme-batch scenario_readme_batch
  add_scenario companion-help scenario_companion_help
  add_scenario companion-console scenario_companion_console
  add_scenario --with companion-console help-without-console scenario_help_without_console
fi
trap end_suite EXIT
run_suite "$@"
