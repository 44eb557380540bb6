#!/bin/bash
# The command line of zorep, for scripts: exports without any dialog in each
# format, standard output, and every way it can fail, each row checked in
# its exit status, what it wrote, what it said and what the folder holds.
# zorep.ini must stay as it was in every row.
# Usage: command_line.sh ZOREP SAMPLE_SAVE SAMPLE_REPORT WORK_DIR VERSION [RUNNER...]
#        command_line.sh --list        (the scenario names; see lib.sh)
# RUNNER (the Wine loader for zorep.exe, say) runs ZOREP; the names given
# to zorep are relative to the row's folder, which every system reads alike.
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
  rm -rf "$work"
  mkdir -p "$work"
  work=$(realpath "$work")
  # A zorep.ini that no export may touch.
  settings=$work/zorep.ini
  printf '/somewhere/Save01.dat\r\n/somewhere/report.txt\r\n' >"$settings"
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
zorep() {
  (cd "$dir" && LC_ALL=C timeout 120 "${runner[@]}" "$zorep" "$@" \
    </dev/null >"$dir/stdout.bin" 2>"$dir/said.txt")
  status=$?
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

# A Python with the HTML5 parser (python3-html5lib): Debian's own, where
# another python3 comes first in PATH.
html_python() {
  local python
  for python in python3 /usr/bin/python3; do
    if "$python" -c 'import html5lib' 2>/dev/null; then
      "$python" "$@"
      return
    fi
  done
  echo "python3-html5lib is not installed"
  return 1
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
run_suite "$@"
