#!/bin/bash
# The Linux zorep against the faults of the system around it, one row each:
# writes that fail (the file size limit, a full disk), a zorep.ini planted
# as a link, FIFOs and devices where files should be, a report held by
# another program's lock.  Each row says what the user sees and proves
# with cmp that the old report and the old zorep.ini kept their bytes and
# that no temporary file was left.  Rows that mount a small tmpfs or add a
# user need root (declared --root: ZOREP_E2E_PART=root runs them alone, and
# =user the others; see lib.sh); elsewhere they print SKIP, as they do when
# the system refuses the mount or lacks the tools to add a user.
# Usage: linux_faults.sh ZOREP SAMPLE_SAVE WORK_DIR
#        linux_faults.sh --list        (the row names)
set -u
source "$(dirname "$(realpath "$0")")/lib.sh"

suite_setup() {
  zorep=$(realpath "$1")
  sample=$(realpath "$2")
  work=$3
  rm -rf "$work"
  mkdir -p "$work"
  work=$(realpath "$work")
  trap cleanup EXIT
}

BOUND=20  # seconds within which every run must end, whatever it meets
MOUNTS=()
USERS=()
HOLDERS=()

cleanup() {
  local pid mount user
  for pid in "${HOLDERS[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
  for mount in "${MOUNTS[@]}"; do umount "$mount" 2>/dev/null; done
  for user in "${USERS[@]}"; do userdel "$user" 2>/dev/null; done
}

# Runs zorep in folder $1 with the answers $2 (printf %b), in Japanese, with
# the Wine prefix $prefix (none when unset), the user's own folder for
# programs $work/state and, when $3 is given, a file size limit of $3 KiB; leaves
# the exit status in $status and what it said in $work/said-NAME.txt,
# outside the folders that the rows compare.
run() {
  local dir=$1 answers=$2 limit=${3:-unlimited}
  said=$work/said-$(basename "$dir").txt
  (cd "$dir" && printf '%b' "$answers" | (
    ulimit -f "$limit"
    LC_ALL=ja_JP.UTF-8 WINEPREFIX=${prefix:-$work/no-prefix} XDG_STATE_HOME=$work/state \
      exec timeout -k 5 "$BOUND" "$zorep" \
      >/dev/null 2>"$said"
  ))
  status=$?
  [ "$status" != 124 ] && [ "$status" != 137 ] || fail "the run did not end within $BOUND s" || return
}

# Fails unless the last run said TEXT.
check_said() {
  grep -qF "$1" "$said" || fail "it did not say '$1': $(tr '\n' ' ' <"$said")" || return
}

# A folder for row NAME holding the save, an old report and an old
# zorep.ini, with copies of both kept outside it for the comparisons.
row_folder() {
  dir=$work/$1
  mkdir -p "$dir"
  cp "$sample" "$dir/game.dat"
  printf 'the report of an earlier run\r\n' >"$dir/report.txt"
  printf '%s\r\n%s\r\n' "$dir/game.dat" "$dir/report.txt" >"$dir/zorep.ini"
  cp "$dir/report.txt" "$work/$1-old-report.txt"
  cp "$dir/zorep.ini" "$work/$1-old-zorep.ini"
}

# Fails unless the row's folder holds its three files unchanged, and nothing else.
check_untouched() {
  local name
  name=$(basename "$dir")
  check_same "$work/$name-old-report.txt" "$dir/report.txt" || return
  check_same "$work/$name-old-zorep.ini" "$dir/zorep.ini" || return
  check_files "$dir" game.dat report.txt zorep.ini || return
}

# A tmpfs of SIZE mounted at folder $1 (root only); the row is skipped when
# the system refuses the mount.
mount_small() {
  mkdir -p "$1"
  mount -t tmpfs -o "size=$2" tmpfs "$1" 2>/dev/null || skip "this system refuses to mount a tmpfs" || return
  MOUNTS+=("$1")
}

# Fills the file system of folder $1 to the last byte.
fill_up() {
  dd if=/dev/zero of="$1/filler" bs=4096 status=none 2>/dev/null
  return 0
}

# ---- rows ---------------------------------------------------------------------

# Writes past the file size limit: the kernel ends the process with SIGXFSZ
# in the middle of the report; the old report stays.
row_size_limit() {
  row_folder size-limit
  run "$dir" 'game.dat\nreport.txt\ny\n' 2 || return
  [ "$status" = $((128 + 25)) ] || fail "exit status $status, expected 153 (SIGXFSZ)" || return
  check_untouched || return
}

# The report replaced on a disk that is full before it is whole.
row_full_disk_replace() {
  row_folder full-disk-replace
  local disk=$work/full-disk-replace-disk
  mount_small "$disk" 8k || return
  printf 'an older report of three thousand bytes%02961d\r\n' 0 >"$disk/report.txt"
  cp "$disk/report.txt" "$work/full-disk-old-report.txt"
  run "$dir" "game.dat\n$disk/report.txt\ny\n" || return
  check_said 'レポートファイルを最後まで書き込めませんでした。' || return
  check_said 'ディスクの空き容量が足りません。' || return
  check_same "$work/full-disk-old-report.txt" "$disk/report.txt" || return
  check_files "$disk" report.txt || return
  check_untouched || return
}

# A first report on a full disk: no report, no temporary file.
row_full_disk_first() {
  row_folder full-disk-first
  local disk=$work/full-disk-first-disk
  mount_small "$disk" 4k || return
  run "$dir" "game.dat\n$disk/report.txt\n" || return
  check_said 'ディスクの空き容量が足りません。' || return
  check_files "$disk" || return
  check_untouched || return
}

# zorep.ini in a working folder whose disk is full: the report is written
# elsewhere, and the previous zorep.ini stays; without one, the names go to
# the user's own folder for programs, and the next run there proposes them.
row_settings_full_disk() {
  local disk=$work/settings-disk out=$work/settings-out
  mkdir -p "$out"
  mount_small "$disk" 64k || return
  cp "$sample" "$disk/game.dat"
  printf '%s\r\n%s\r\n' "$disk/game.dat" "$out/old.txt" >"$disk/zorep.ini"
  cp "$disk/zorep.ini" "$work/settings-old-zorep.ini"
  fill_up "$disk"
  run "$disk" "game.dat\n$out/report.txt\n" || return
  check_report "$out/report.txt" || return
  check_same "$work/settings-old-zorep.ini" "$disk/zorep.ini" || return
  check_files "$disk" filler game.dat zorep.ini || return

  rm "$disk/zorep.ini" "$out/report.txt"
  fill_up "$disk"
  run "$disk" "game.dat\n$out/report.txt\n" || return
  check_report "$out/report.txt" || return
  check_files "$disk" filler game.dat || return
  check_settings "$work/state/zorep/zorep.ini" "$disk/game.dat" "$out/report.txt" || return
  run "$disk" "" || return
  check_said "$disk/game.dat" || return
  rm -r "$work/state/zorep"
}

# A zorep.ini planted as a link by another user in a shared sticky folder:
# root's run replaces the link with a file of its own and never writes
# through it.
row_planted_link() {
  local shared=$work/shared user=zorep-e2e-$$ victim=$work/victim
  command -v useradd >/dev/null && command -v userdel >/dev/null && command -v runuser >/dev/null ||
    skip "useradd, userdel or runuser is missing" || return
  mkdir -p "$shared"
  chmod 1777 "$shared"
  chmod 755 "$work"
  printf 'a file of the system\n' >"$victim"
  cp "$victim" "$work/victim-old"
  # Removed when the suite ends, even when useradd fails halfway (it can
  # write /etc/passwd and still fail, as in a user namespace).
  USERS+=("$user")
  useradd --no-create-home --shell /usr/sbin/nologin "$user" 2>/dev/null || skip "this system refuses to add a user" || return
  runuser -u "$user" -- ln -s "$victim" "$shared/zorep.ini" || fail "the user could not plant the link" || return
  cp "$sample" "$shared/game.dat"
  run "$shared" 'game.dat\nreport\n' || return
  check_report "$shared/report.txt" || return
  check_same "$work/victim-old" "$victim" || return
  [ ! -L "$shared/zorep.ini" ] || fail "zorep.ini is still the planted link" || return
  check_settings "$shared/zorep.ini" "$shared/game.dat" "$shared/report.txt" || return
  check_files "$shared" game.dat report.txt zorep.ini || return
}

# FIFOs and /dev/zero as the save: a message, within the bound; as
# zorep.ini: no settings file, and the run goes on.
row_fifos_and_devices() {
  row_folder fifos
  mkfifo "$work/fifo.dat"
  run "$dir" "$work/fifo.dat\n" || return
  check_said 'セーブファイルを開けませんでした。' || return
  check_said '通常のファイルではありません。' || return
  run "$dir" '/dev/zero\n' || return
  check_said '通常のファイルではありません。' || return
  check_untouched || return

  local ini=$work/fifo-ini
  mkdir -p "$ini"
  cp "$sample" "$ini/game.dat"
  mkfifo "$ini/zorep.ini"
  run "$ini" 'game.dat\nreport\n' || return
  check_report "$ini/report.txt" || return
  [ -p "$ini/zorep.ini" ] || fail "the FIFO zorep.ini was replaced" || return
}

# system.reg as a FIFO or a link to /dev/zero: no proposal, within the bound.
row_odd_system_reg() {
  local kind prefix
  for kind in fifo zero; do
    dir=$work/system-reg-$kind
    prefix=$dir/prefix
    mkdir -p "$prefix"
    if [ $kind = fifo ]; then mkfifo "$prefix/system.reg"; else ln -s /dev/zero "$prefix/system.reg"; fi
    run "$dir" '\n' || return
    [ "$status" = 1 ] || fail "system.reg as a $kind: exit status $status" || return
  done
}

# A report held by another program, under a flock and under a POSIX record
# lock: "cannot create", in use, nothing changed.
row_locked_report() {
  local kind holder ready
  for kind in flock lockf; do
    row_folder "locked-$kind"
    ready=$work/locked-$kind.ready
    python3 -c '
import fcntl, os, signal, sys
f = open(sys.argv[1], "rb")
if sys.argv[2] == "flock":
    fcntl.flock(f, fcntl.LOCK_SH)
else:
    fcntl.lockf(f, fcntl.LOCK_SH, 4)
open(sys.argv[3], "w").close()
signal.pause()
' "$dir/report.txt" "$kind" "$ready" &
    holder=$!
    HOLDERS+=("$holder")
    local limit
    limit=$(perl -e 'print time + 10')
    while [ ! -e "$ready" ] && [ "$(perl -e 'print time')" -lt "$limit" ]; do sleep 0.05; done
    [ -e "$ready" ] || fail "the $kind holder did not start" || return
    rm "$ready"
    run "$dir" 'game.dat\nreport.txt\ny\n' || return
    kill "$holder" && wait "$holder" 2>/dev/null
    check_said 'レポートファイルを作成できませんでした。' || return
    check_said 'ファイルは別のプログラムが使用中です。' || return
    check_untouched || return
  done
}

add_scenario size-limit row_size_limit
add_scenario --root full-disk-replace row_full_disk_replace
add_scenario --root full-disk-first row_full_disk_first
add_scenario --root settings-full-disk row_settings_full_disk
add_scenario --root planted-link row_planted_link
add_scenario fifos-and-devices row_fifos_and_devices
add_scenario odd-system-reg row_odd_system_reg
add_scenario locked-report row_locked_report
run_suite "$@"
