#!/bin/bash
# End-to-end runs of the Linux zorep: answers on standard input, results
# checked in the files it leaves.
# Usage: linux_e2e.sh ZOREP SAMPLE_SAVE WORK_DIR
# With ZOREP_RUNNER set (say "valgrind --error-exitcode=99"), every run of
# zorep goes through it.
set -u
zorep=$(realpath "$1")
sample=$(realpath "$2")
work=$3
rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")
passed=0
failed=0

pass() { echo "PASS $1"; passed=$((passed + 1)); }
fail() { echo "FAIL $1: $2"; failed=$((failed + 1)); }

# Runs zorep in folder $1 with the answers $2; leaves its exit status in
# $status and what it said in $dir/said.txt.
run() {
  local dir=$1 answers=$2
  (cd "$dir" && printf '%b' "$answers" | WINEPREFIX=${prefix:-$work/no-prefix} timeout 60 ${ZOREP_RUNNER:-} "$zorep" \
    >"$dir/stdout.txt" 2>"$dir/said.txt")
  status=$?
  if [ $status = 99 ]; then fail "$(basename "$dir")" "$ZOREP_RUNNER found errors: $dir/said.txt"; fi
}

# The report's fixed layout: length, header, and 65 line ends (64 lines and
# the empty line after the header).
check_report() {
  local file=$1
  [ -f "$file" ] || { echo "no report $file"; return 1; }
  [ "$(stat -c %s "$file")" = 5278 ] || { echo "report is $(stat -c %s "$file") bytes"; return 1; }
  [ "$(head -c 19 "$file")" = "2001/11/28 23:59:58" ] || { echo "header: $(head -c 19 "$file")"; return 1; }
  [ "$(head -c 49 "$file" | tail -c 4 | od -An -tx1 | tr -d ' ')" = 0d0a0d0a ] || { echo "header end"; return 1; }
  [ "$(LC_ALL=C grep -c $'\r$' "$file")" = 65 ] || { echo "line ends"; return 1; }
}

scenario() {
  dir=$work/$1
  mkdir -p "$dir"
  cp "$sample" "$dir/game.dat"
}

# 1. A complete run, the report name typed without ".txt".
scenario complete
run "$dir" 'game.dat\nreport\n'
if [ $status != 1 ]; then fail complete "exit status $status"
elif ! why=$(check_report "$dir/report.txt"); then fail complete "$why"
elif [ "$(cat "$dir/zorep.ini")" != "$dir/game.dat"$'\r\n'"$dir/report.txt"$'\r' ]; then
  fail complete "settings: $(od -c "$dir/zorep.ini" | head -3)"
elif [ -s "$dir/stdout.txt" ]; then fail complete "standard output is not empty"
else pass complete; fi

# 2. The next run proposes both remembered names; empty answers take them.
rm -f "$dir/report.txt"
run "$dir" '\n\n'
if [ $status != 1 ]; then fail remembered "exit status $status"
elif ! grep -q "Proposed: $dir/game.dat" "$dir/said.txt"; then fail remembered "no proposed save"
elif ! why=$(check_report "$dir/report.txt"); then fail remembered "$why"
else pass remembered; fi

# 3. The remembered report exists now: replacing it needs a yes.
before=$(stat -c %Y.%s "$dir/report.txt")
printf 'older' >"$dir/report.txt"
run "$dir" '\n\nn\n'
if [ "$(cat "$dir/report.txt")" != older ]; then fail replace-no "report replaced without a yes"
else pass replace-no; fi
run "$dir" '\n\nyes\n'
if ! why=$(check_report "$dir/report.txt"); then fail replace-yes "$why"; else pass replace-yes; fi

# 4. A file without the signature: the warning, in UTF-8, and nothing else.
scenario not-a-save
head -c 3000 /dev/zero >"$dir/other.dat"
run "$dir" 'other.dat\nreport\n'
if [ $status != 1 ]; then fail not-a-save "exit status $status"
elif ! grep -q 'ザンテロスのセーブデータではありません。' "$dir/said.txt"; then fail not-a-save "no warning"
elif grep -q '出力ファイル選択' "$dir/said.txt"; then fail not-a-save "the save prompt was shown"
elif [ -e "$dir/report.txt" ] || [ -e "$dir/zorep.ini" ]; then fail not-a-save "a file was written"
else pass not-a-save; fi

# 5. Cancels: an empty answer without a proposal, and the end of the input.
scenario cancel
run "$dir" '\n'
s1=$status
run "$dir" 'game.dat\n'
if [ $s1 != 1 ] || [ $status != 1 ]; then fail cancel "exit status $s1/$status"
elif [ "$(ls "$dir" | sort | tr '\n' ' ')" != "game.dat said.txt stdout.txt " ]; then
  fail cancel "files: $(ls "$dir")"
else pass cancel; fi

# 6. ".txt" is added to any other ending.
scenario extension
run "$dir" 'game.dat\nsub.csv\n'
if ! why=$(check_report "$dir/sub.csv.txt"); then fail extension "$why"; else pass extension; fi

# 7. A huge save file (5 GiB, sparse): only its first records are read.
scenario huge
truncate -s 5G "$dir/game.dat"
run "$dir" 'game.dat\nreport\n'
if ! why=$(check_report "$dir/report.txt"); then fail huge "$why"; else pass huge; fi
rm -f "$dir/game.dat"

# 8. First run with the game installed in a Wine prefix: its Save00.dat is proposed.
scenario default-save
prefix=$dir/prefix
mkdir -p "$prefix/dosdevices" "$dir/drive_c/Games/Kz/save"
ln -s "$dir/drive_c" "$prefix/dosdevices/c:"
cp "$sample" "$dir/drive_c/Games/Kz/save/Save00.dat"
printf '%s\n' 'WINE REGISTRY Version 2' '' '#arch=win64' '' \
  '[Software\\Wow6432Node\\Kelvane\\Setup] 1700000000' '"Kz_arc"="C:\\Games\\Kz"' >"$prefix/system.reg"
run "$dir" '\nreport\n'
unset prefix
if ! grep -q "Proposed: $dir/prefix/dosdevices/c:/Games/Kz/save/Save00.dat" "$dir/said.txt"; then
  fail default-save "not proposed: $(cat "$dir/said.txt")"
elif ! why=$(check_report "$dir/report.txt"); then fail default-save "$why"
else pass default-save; fi

echo "$passed passed, $failed failed"
[ $failed = 0 ]
