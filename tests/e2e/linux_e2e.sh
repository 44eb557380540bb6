#!/bin/bash
# End-to-end runs of the Linux zorep: answers on standard input, results
# checked in the files it leaves (the checks are in lib.sh).
# Usage: linux_e2e.sh ZOREP SAMPLE_SAVE WORK_DIR VERSION
#        linux_e2e.sh --list        (the scenario names; see lib.sh)
# With ZOREP_RUNNER set (say "valgrind --error-exitcode=99"), every run of
# zorep goes through it.
set -u
source "$(dirname "$(realpath "$0")")/lib.sh"

suite_setup() {
  zorep=$(realpath "$1")
  sample=$(realpath "$2")
  work=$3
  version=$4
  rm -rf "$work"
  mkdir -p "$work"
  work=$(realpath "$work")
}

# Runs zorep in folder $1 with the answers $2 and the arguments that follow;
# leaves its exit status in $status, its standard output in $1/stdout.txt
# and what it said in $1/said.txt.  Fails when ZOREP_RUNNER found errors.
# The game is looked for in $prefix alone (a prefix without a registry
# when unset), or, with $home set, in that home folder with WINEPREFIX
# unset.  The locale is $locale, C when unset.
run() {
  local dir=$1 answers=$2 environment
  shift 2
  if [ -n "${home:-}" ]; then
    environment=(-u WINEPREFIX -u XDG_STATE_HOME HOME="$home")
  else
    environment=(-u XDG_STATE_HOME WINEPREFIX="${prefix:-$work/no-prefix}" HOME="$work/no-home")
  fi
  (cd "$dir" && printf '%b' "$answers" |
    env "${environment[@]}" LC_ALL="${locale:-C}" timeout 60 ${ZOREP_RUNNER:-} "$zorep" "$@" \
      >"$dir/stdout.txt" 2>"$dir/said.txt")
  status=$?
  [ $status != 99 ] || fail "${ZOREP_RUNNER:-zorep} found errors: $dir/said.txt" || return
}

# Fails unless the last run ended with exit status 1.
check_status() {
  [ "$status" = 1 ] || fail "exit status $status" || return
}

# Makes the folder $work/NAME, sets dir to it and puts the sample there as
# game.dat.
scenario() {
  dir=$work/$1
  mkdir -p "$dir"
  cp "$sample" "$dir/game.dat"
}

# 1. A complete run, the report name typed without ".txt".
scenario_complete() {
  scenario complete
  run "$dir" 'game.dat\nreport\n' || return
  check_status || return
  check_report "$dir/report.txt" || return
  check_settings "$dir/zorep.ini" "$dir/game.dat" "$dir/report.txt" || return
  [ ! -s "$dir/stdout.txt" ] || fail "standard output is not empty" || return
  [ "$(tail -n 1 "$dir/said.txt")" = "Wrote $dir/report.txt (5278 bytes)." ] ||
    fail "no success line: $(tail -n 1 "$dir/said.txt")" || return
  check_files "$dir" game.dat report.txt said.txt stdout.txt zorep.ini || return
}

# 2. The next run proposes both remembered names; empty answers take them.
scenario_remembered() {
  dir=$work/complete
  rm -f "$dir/report.txt"
  run "$dir" '\n\n' || return
  check_status || return
  grep -q "Proposed: $dir/game.dat" "$dir/said.txt" || fail "no proposed save" || return
  check_report "$dir/report.txt" || return
}

# 3. The remembered report exists now: replacing it needs a yes.
scenario_replace_no() {
  dir=$work/complete
  printf 'older' >"$dir/report.txt"
  run "$dir" '\n\nn\n' || return
  [ "$(cat "$dir/report.txt")" = older ] || fail "report replaced without a yes" || return
}

scenario_replace_yes() {
  dir=$work/complete
  run "$dir" '\n\nyes\n' || return
  check_report "$dir/report.txt" || return
}

# 4. A file without the signature: the warning, in UTF-8 in a Japanese
# locale, in English otherwise, and nothing else.
scenario_not_a_save() {
  local locale=ja_JP.UTF-8
  scenario not-a-save
  head -c 3000 /dev/zero >"$dir/other.dat"
  run "$dir" 'other.dat\nreport\n' || return
  check_status || return
  grep -q 'ザンテロスのセーブデータではありません。' "$dir/said.txt" || fail "no warning" || return
  ! grep -q '出力ファイル選択' "$dir/said.txt" || fail "the save prompt was shown" || return
  check_files "$dir" game.dat other.dat said.txt stdout.txt || return
  locale=en_US.UTF-8
  run "$dir" 'other.dat\nreport\n' || return
  grep -q '^This is not a Zanteros save file.$' "$dir/said.txt" || fail "no English warning" || return
  ! grep -q 'choose the report file' "$dir/said.txt" || fail "the save prompt was shown" || return
}

# 5. Cancels: an empty answer without a proposal, and the end of the input.
scenario_cancel() {
  local first
  scenario cancel
  run "$dir" '\n' || return
  first=$status
  run "$dir" 'game.dat\n' || return
  [ "$first" = 1 ] && [ "$status" = 1 ] || fail "exit status $first/$status" || return
  check_files "$dir" game.dat said.txt stdout.txt || return
}

# 6. ".txt" is added to any other ending.
scenario_extension() {
  scenario extension
  run "$dir" 'game.dat\nsub.csv\n' || return
  check_report "$dir/sub.csv.txt" || return
}

# 7. A huge save file (5 GiB, sparse): only its first records are read.
scenario_huge() {
  local ok=0
  scenario huge
  truncate -s 5G "$dir/game.dat"
  run "$dir" 'game.dat\nreport\n' && check_report "$dir/report.txt" && ok=1
  rm -f "$dir/game.dat"
  [ $ok = 1 ]
}

# 8. First run with the game installed in a Wine prefix: its Save00.dat is proposed.
scenario_default_save() {
  local prefix
  scenario default-save
  prefix=$dir/prefix
  mkdir -p "$prefix/dosdevices" "$dir/drive_c/Games/Kz/save"
  ln -s "$dir/drive_c" "$prefix/dosdevices/c:"
  cp "$sample" "$dir/drive_c/Games/Kz/save/Save00.dat"
  write_system_reg "$prefix" 'Software\\Wow6432Node\\Kelvane\\Setup' '"Kz_arc"="C:\\Games\\Kz"'
  run "$dir" '\nreport\n' || return
  grep -q "Proposed: $dir/prefix/dosdevices/c:/Games/Kz/save/Save00.dat" "$dir/said.txt" ||
    fail "not proposed: $(cat "$dir/said.txt")" || return
  check_report "$dir/report.txt" || return
}

# 9. The game in a Proton prefix of a second Steam library, found with HOME
# pointing at a fake home folder and WINEPREFIX unset.
scenario_proton() {
  local home prefix
  scenario proton
  home=$dir/home
  mkdir -p "$home/.local/share/Steam/steamapps/compatdata/10/pfx"
  printf '"libraryfolders"\n{\n\t"1"\n\t{\n\t\t"path"\t\t"%s"\n\t}\n}\n' "$dir/library" \
    >"$home/.local/share/Steam/steamapps/libraryfolders.vdf"
  prefix=$dir/library/steamapps/compatdata/123/pfx
  mkdir -p "$prefix/dosdevices" "$prefix/drive_c/Games/Kz/save"
  ln -s ../drive_c "$prefix/dosdevices/c:"
  cp "$sample" "$prefix/drive_c/Games/Kz/save/Save00.dat"
  write_system_reg "$prefix" 'Software\\Wow6432Node\\Kelvane\\Setup' '"Kz_arc"="C:\\Games\\Kz"'
  unset prefix
  run "$dir" '\nreport\n' || return
  grep -q "Proposed: $dir/library/steamapps/compatdata/123/pfx/dosdevices/c:/Games/Kz/save/Save00.dat" \
    "$dir/said.txt" || fail "not proposed: $(cat "$dir/said.txt")" || return
  check_report "$dir/report.txt" || return
}

# 9b. Verbose mode: a ~/.wine whose system.reg is larger than any registry
# (a sparse 33 MiB) is passed over and the game found in a Proton prefix.
# Without ZOREP_VERBOSE nothing of the search is said; with it, the line
# that names the file passed over, how far the search got, what it spent
# and where the key is.
scenario_verbose_search() {
  local home prefix said
  scenario verbose-search
  home=$dir/home
  write_system_reg "$home/.wine" 'Software\\Wow6432Node\\Kelvane\\Setup' '"Kz_arc"="C:\\Games\\Kz"'
  truncate -s 33M "$home/.wine/system.reg"
  prefix=$home/.local/share/Steam/steamapps/compatdata/123/pfx
  mkdir -p "$prefix/dosdevices" "$prefix/drive_c/Games/Kz/save"
  ln -s ../drive_c "$prefix/dosdevices/c:"
  cp "$sample" "$prefix/drive_c/Games/Kz/save/Save00.dat"
  write_system_reg "$prefix" 'Software\\Wow6432Node\\Kelvane\\Setup' '"Kz_arc"="C:\\Games\\Kz"'
  said=$prefix
  unset prefix
  run "$dir" '\nreport\n' || return
  grep -q "Proposed: $said/dosdevices/c:/Games/Kz/save/Save00.dat" "$dir/said.txt" ||
    fail "not proposed: $(cat "$dir/said.txt")" || return
  ! grep -q 'search for the game' "$dir/said.txt" || fail "said without verbose mode: $(cat "$dir/said.txt")" || return
  check_report "$dir/report.txt" || return
  rm "$dir/report.txt" "$dir/zorep.ini"
  ZOREP_VERBOSE=1 run "$dir" '\nreport\n' || return
  grep -qxF "zorep: search for the game: passed over $home/.wine/system.reg: larger than 32 MiB, which no Wine registry is" "$dir/said.txt" &&
    grep -qxF "zorep: search for the game: ~/.wine 1 prefix, Steam 1 prefix, Lutris not reached, Heroic not reached, Bottles not reached" "$dir/said.txt" &&
    grep -qE '^zorep: search for the game: read [0-9]+ of 1073741824 bytes, opened 3 of 32768 files; passed over 1 system.reg file larger than 32 MiB$' "$dir/said.txt" &&
    grep -qxF "zorep: search for the game: its key is in $said" "$dir/said.txt" ||
    fail "verbose mode said: $(cat "$dir/said.txt")" || return
  check_report "$dir/report.txt" || return
}

# 10. The command line: --help and --version answer on standard output with
# status 0 and no prompt; another argument is a usage error, status 2.
scenario_arguments() {
  scenario arguments
  run "$dir" '' --help || return
  [ "$status" = 0 ] || fail "--help: exit status $status" || return
  grep -q '^usage: zorep' "$dir/stdout.txt" || fail "--help: no usage on standard output" || return
  [ ! -s "$dir/said.txt" ] || fail "--help: said $(cat "$dir/said.txt")" || return
  locale=ja_JP.UTF-8 run "$dir" '' --help || return
  grep -q '使い方: zorep' "$dir/stdout.txt" || fail "--help: not in Japanese in a Japanese locale" || return
  run "$dir" '' --version || return
  [ "$status" = 0 ] || fail "--version: exit status $status" || return
  [ "$(cat "$dir/stdout.txt")" = "zorep $version" ] || fail "--version: $(cat "$dir/stdout.txt")" || return
  [ ! -s "$dir/said.txt" ] || fail "--version: said $(cat "$dir/said.txt")" || return
  run "$dir" 'game.dat\nreport\n' --bogus || return
  [ "$status" = 2 ] || fail "--bogus: exit status $status" || return
  [ ! -s "$dir/stdout.txt" ] || fail "--bogus: standard output is not empty" || return
  [ "$(wc -l <"$dir/said.txt")" = 1 ] && grep -q 'usage: zorep' "$dir/said.txt" ||
    fail "--bogus: said $(cat "$dir/said.txt")" || return
  check_files "$dir" game.dat said.txt stdout.txt || return
}

# 11. In a Japanese locale the success line is Japanese too.
scenario_japanese() {
  local locale=ja_JP.UTF-8
  scenario japanese
  run "$dir" 'game.dat\nreport\n' || return
  check_report "$dir/report.txt" || return
  [ "$(tail -n 1 "$dir/said.txt")" = "$dir/report.txt に書き込みました (5278 バイト)。" ] ||
    fail "no success line: $(tail -n 1 "$dir/said.txt")" || return
}

# 12. A save named on the command line takes the open prompt's place.
scenario_dropped() {
  scenario dropped
  run "$dir" 'report\n' game.dat || return
  check_status || return
  grep -q 'choose the save file' "$dir/said.txt" && fail "the open prompt was shown" && return
  check_report "$dir/report.txt" || return
  check_settings "$dir/zorep.ini" "$dir/game.dat" "$dir/report.txt" || return
}

# Two exports of one save at once, many times over (two players' scripts,
# a file manager's preview beside a run): zorep reads the save under a
# shared lock, so neither ever fails the other.  Fewer pairs under a runner.
scenario_exports_side_by_side() {
  local pair first second pairs=100 failures=0
  scenario exports-side-by-side
  [ -z "${ZOREP_RUNNER:-}" ] || pairs=5
  for ((pair = 0; pair < pairs; pair++)); do
    ${ZOREP_RUNNER:-} "$zorep" --format=csv "$dir/game.dat" "$dir/first.csv" 2>>"$dir/said.txt" &
    first=$!
    ${ZOREP_RUNNER:-} "$zorep" --format=csv "$dir/game.dat" "$dir/second.csv" 2>>"$dir/said.txt" &
    second=$!
    wait "$first" || failures=$((failures + 1))
    wait "$second" || failures=$((failures + 1))
  done
  [ "$failures" = 0 ] || fail "$failures of $((2 * pairs)) exports failed: $(sort -u "$dir/said.txt" | head -3)" || return
  check_same "$dir/first.csv" "$dir/second.csv" || fail "the two exports differ" || return
  check_same "$sample" "$dir/game.dat" || fail "the save was changed" || return
  check_files "$dir" first.csv game.dat said.txt second.csv || return
}

# 13. A working folder whose name leaves no room for zorep.ini: the names go
# to the user's own folder for programs, and the next run started there
# proposes both.
scenario_settings_elsewhere() {
  local deep part state home
  scenario settings-elsewhere
  # 4,087 bytes: with "/zorep.ini" more than the 4,095 a name may hold.
  deep=$dir
  part=$(printf 'd%.0s' $(seq 1 200))
  while [ $((${#deep} + ${#part} + 1)) -lt 4087 ]; do deep=$deep/$part; done
  deep=$deep/$(printf 'e%.0s' $(seq 1 $((4087 - ${#deep} - 1))))
  mkdir -p "$deep" || fail "cannot make the deep folder" || return
  home=$work/settings-home
  state=$home/.local/state/zorep/zorep.ini
  # What it says goes to $dir, as nothing more fits in the deep folder.
  (cd "$deep" && printf '%b' "$dir/game.dat\n$dir/report\n" |
    env -u WINEPREFIX -u XDG_STATE_HOME HOME="$home" LC_ALL=C timeout 60 ${ZOREP_RUNNER:-} "$zorep" \
      >/dev/null 2>"$dir/said.txt")
  check_status || return
  check_report "$dir/report.txt" || return
  [ -z "$(ls -A "$deep")" ] || fail "the deep folder holds $(ls -A "$deep")" || return
  check_settings "$state" "$dir/game.dat" "$dir/report.txt" || return
  (cd "$deep" && env -u WINEPREFIX -u XDG_STATE_HOME HOME="$home" LC_ALL=C timeout 60 \
    ${ZOREP_RUNNER:-} "$zorep" </dev/null >/dev/null 2>"$dir/said.txt")
  grep -qF "Proposed: $dir/game.dat" "$dir/said.txt" || fail "the next run did not propose the save" || return
  home=
}

add_scenario complete scenario_complete
add_scenario remembered scenario_remembered
add_scenario replace-no scenario_replace_no
add_scenario replace-yes scenario_replace_yes
add_scenario not-a-save scenario_not_a_save
add_scenario cancel scenario_cancel
add_scenario extension scenario_extension
add_scenario huge scenario_huge
add_scenario default-save scenario_default_save
add_scenario proton scenario_proton
add_scenario verbose-search scenario_verbose_search
add_scenario arguments scenario_arguments
add_scenario japanese scenario_japanese
add_scenario dropped scenario_dropped
add_scenario exports-side-by-side scenario_exports_side_by_side
add_scenario settings-elsewhere scenario_settings_elsewhere
run_suite "$@"
