#!/bin/bash
# The Linux zorep against the faults of the system around it, one row each:
# writes that fail (the file size limit, a full disk), a zorep.ini planted
# as a link, FIFOs and devices where files should be, a report held by
# another program's lock, a run killed midway (also at each step of a write
# in place), signals ignored, a failing sync, names at the limit, escape
# sequences in names, endless input; and
# what a replacement keeps: read-only protection, hard links, owner and
# group, a folder without create rights.  Each row says what the user sees
# and proves with cmp that the old report and the old zorep.ini kept their
# bytes (or that the new report is the reference) and lists the folder.
# Rows that mount a small tmpfs, add a user or set fs.protected_symlinks
# need root (declared --root: ZOREP_E2E_PART=root runs them alone, and =user
# the others; see lib.sh); elsewhere they print SKIP, as they do when the
# system refuses the mount or lacks the tools to add a user.  Rows that
# inject a fault with strace print SKIP without it.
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
  REFERENCE=$(dirname "$sample")/sample-report.txt
}

BOUND=20  # seconds within which every run must end, whatever it meets
MOUNTS=()
USERS=()
HOLDERS=()

PROTECTED_SYMLINKS=

cleanup() {
  local pid mount user
  for pid in "${HOLDERS[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
  for mount in "${MOUNTS[@]}"; do umount "$mount" 2>/dev/null; done
  for user in "${USERS[@]}"; do userdel "$user" 2>/dev/null; done
  [ -z "$PROTECTED_SYMLINKS" ] || echo "$PROTECTED_SYMLINKS" >/proc/sys/fs/protected_symlinks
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

# ---- what a replacement keeps, and what it leaves ------------------------------


# The name of the inode of FILE.
inode_of() { stat -c %i "$1"; }

# How many of zorep's temporary files folder $1 holds.
leftovers() { (cd "$1" && find . -maxdepth 1 -name '.zorep-*' | wc -l); }

# Runs zorep as run does, under strace with the system call fault SPEC
# injected (strace's -e inject=SPEC): a signal or a failure at a chosen
# call; with the signal IGNORED (a name such as HUP) ignored, as nohup
# would leave it.  Leaves the status in $status.  (The signal is ignored
# inside timeout, which catches some signals of its own.)
run_injected() {
  local dir=$1 answers=$2 spec=$3 ignored=${4:-}
  said=$work/said-$(basename "$dir").txt
  (cd "$dir" && printf '%b' "$answers" | (
    ulimit -c 0
    # A sanitizer's leak check cannot run under strace (ptrace).
    ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
    LC_ALL=ja_JP.UTF-8 WINEPREFIX=$work/no-prefix exec timeout -k 5 "$BOUND" \
      bash -c '[ -z "$1" ] || trap "" "$1"; shift; exec "$@"' - "$ignored" \
      strace -f -o /dev/null -e trace="${spec%%:*}" -e inject="$spec" "$zorep" >/dev/null 2>"$said"
  )) 2>/dev/null  # not the shell's note of a process that a signal ended
  status=$?
  [ "$status" != 124 ] || fail "the run did not end within $BOUND s" || return
}

has_strace() { command -v strace >/dev/null 2>&1; }
is_root() { [ "$(id -u)" = 0 ]; }

# A read-only report is not replaced, though the user answers yes; a
# read-only zorep.ini is left as it is.
row_read_only() {
  row_folder read-only
  chmod 444 "$dir/report.txt"
  run "$dir" 'game.dat\nreport.txt\ny\n' || return
  check_said 'レポートファイルを作成できませんでした。' || return
  check_said 'ファイルは読み取り専用です。' || return
  [ "$(stat -c %a "$dir/report.txt")" = 444 ] || fail "the report's mode changed" || return
  chmod 644 "$dir/report.txt"
  chmod 444 "$dir/zorep.ini"
  run "$dir" 'game.dat\nother.txt\n' || return
  check_report "$dir/other.txt" "$REFERENCE" || return
  rm "$dir/other.txt"
  check_untouched || return
}

# A report with a second hard link is written in place: both names show the
# new report, the file is the same, and no copy is left.
row_hard_link() {
  local before
  row_folder hard-link
  ln "$dir/report.txt" "$dir/link.txt"
  before=$(inode_of "$dir/report.txt")
  run "$dir" 'game.dat\nreport.txt\ny\n' || return
  check_report "$dir/report.txt" "$REFERENCE" || return
  check_report "$dir/link.txt" "$REFERENCE" || return
  [ "$(inode_of "$dir/report.txt")" = "$before" ] || fail "the report is another file now" || return
  check_files "$dir" game.dat link.txt report.txt zorep.ini || return
}

# A report with a POSIX ACL (another user's entry, a mask below the group's
# bits) and an extended attribute: the new file has exactly both, and the
# same mode, so the owning group gains nothing and the named user loses
# nothing.  In a folder with a default ACL, a report without one gets none.
row_acl_kept() {
  command -v setfacl >/dev/null && command -v setfattr >/dev/null ||
    skip "needs setfacl and setfattr (scripts/deps.sh native)" || return
  local acl attributes mode before
  row_folder acl-kept
  setfacl -m u:nobody:rw-,g::r--,m::rw- "$dir/report.txt" 2>/dev/null &&
    setfattr -n user.zorep-note -v kept "$dir/report.txt" 2>/dev/null ||
    skip "the file system keeps no ACLs or user attributes" || return
  acl=$(getfacl -cp "$dir/report.txt")
  attributes=$(getfattr -d -m - --absolute-names "$dir/report.txt" | sed 1d)
  mode=$(stat -c %a "$dir/report.txt")
  before=$(inode_of "$dir/report.txt")
  run "$dir" 'game.dat
report.txt
y
' || return
  check_report "$dir/report.txt" "$REFERENCE" || return
  [ "$(getfacl -cp "$dir/report.txt")" = "$acl" ] || fail "the ACL changed" || return
  [ "$(getfattr -d -m - --absolute-names "$dir/report.txt" | sed 1d)" = "$attributes" ] ||
    fail "the extended attributes changed" || return
  [ "$(stat -c %a "$dir/report.txt")" = "$mode" ] || fail "the mode changed" || return
  [ "$(inode_of "$dir/report.txt")" != "$before" ] || fail "not a new file" || return
  check_files "$dir" game.dat report.txt zorep.ini || return

  row_folder acl-inherited
  setfacl -d -m u:nobody:rwx "$dir"
  setfacl -b "$dir/report.txt" "$dir/zorep.ini"
  run "$dir" 'game.dat
report.txt
y
' || return
  check_report "$dir/report.txt" "$REFERENCE" || return
  [ -z "$(getfacl -cps "$dir/report.txt")" ] || fail "the report took the folder's ACL" || return
}

# A run killed just before its new file takes the old one's place: by
# SIGKILL, which nothing catches (the new file stays, and the next run
# removes it), and by SIGQUIT, which zorep catches (nothing stays).
row_killed_runs() {
  has_strace || skip "needs strace" || return
  local signal expected
  for signal in KILL QUIT; do
    row_folder "killed-by-$signal"
    run_injected "$dir" 'game.dat\nreport.txt\ny\n' "fsync:signal=$signal:when=1" || return
    [ "$status" -gt 128 ] || fail "SIG$signal did not end the run (status $status)" || return
    expected=1
    [ $signal = KILL ] || expected=0
    [ "$(leftovers "$dir")" = $expected ] || fail "SIG$signal left $(leftovers "$dir") files" || return
    check_same "$work/killed-by-$signal-old-report.txt" "$dir/report.txt" || return
    run "$dir" 'game.dat\nreport.txt\ny\n' || return
    check_report "$dir/report.txt" "$REFERENCE" || return
    check_files "$dir" game.dat report.txt zorep.ini || return
  done
}

# A hard-linked report written in place, the run killed (SIGKILL, which
# nothing catches) at each step: the copy's two syncs, its rename to its
# copy name and the sync of that name, the report's cut (after its write),
# its sync, the copy's removal and the sync of that.  Until the copy has its
# name the report is untouched; after, until the new report is whole, a
# whole copy lies beside it.  The next run, with the temporary folder
# emptied meanwhile (a tmpfs mounted again, as a reboot does; where a tmpfs
# can be mounted), writes that copy back first and then the new report:
# never a torn report once a run has ended well.
row_killed_in_place() {
  has_strace || skip "needs strace" || return
  local spec name old copies tmp=$work/killed-in-place-tmp
  if is_root && mkdir -p "$tmp" && mount -t tmpfs -o size=1m tmpfs "$tmp" 2>/dev/null; then
    MOUNTS+=("$tmp")
  fi
  for spec in fsync:when=1 fsync:when=2 renameat2:when=1 fsync:when=3 ftruncate:when=1 \
              fsync:when=4 unlinkat:when=1 fsync:when=5; do
    name=killed-in-place-${spec//[:=]/-}
    row_folder "$name"
    old=$work/$name-old-report.txt
    # Longer than the new report, so that one not yet cut to its length is torn.
    head -c 6000 /dev/zero | tr '\0' 'x' >"$old"
    cp "$old" "$dir/report.txt"
    ln "$dir/report.txt" "$dir/link.txt"
    TMPDIR=$tmp run_injected "$dir" 'game.dat\nreport.txt\ny\n' "${spec%%:*}:signal=KILL:${spec#*:}" || return
    [ "$status" -gt 128 ] || fail "SIGKILL at $spec did not end the run (status $status)" || return
    copies=$(cd "$dir" && find . -maxdepth 1 -name '.zorep-*.bak' | wc -l)
    if ! cmp -s "$old" "$dir/report.txt" && ! cmp -s "$REFERENCE" "$dir/report.txt"; then
      [ "$copies" = 1 ] || fail "killed at $spec: a torn report with no copy beside it" || return
    fi
    cmp -s "$dir/report.txt" "$dir/link.txt" || fail "killed at $spec: the two names differ" || return
    if mountpoint -q "$tmp" 2>/dev/null; then
      umount "$tmp" && mount -t tmpfs -o size=1m tmpfs "$tmp" || fail "could not mount $tmp again" || return
    fi
    TMPDIR=$tmp run "$dir" 'game.dat\nreport.txt\ny\n' || return
    check_report "$dir/report.txt" "$REFERENCE" || return
    check_report "$dir/link.txt" "$REFERENCE" || return
    check_files "$dir" game.dat link.txt report.txt zorep.ini || return
  done
}

# Signals that the user ignored stay ignored: SIGHUP (as under nohup) lets
# the run end well; SIGXFSZ with a file size limit makes the write fail,
# said as a full disk, instead of ending the process.
row_ignored_signals() {
  row_folder ignored-xfsz
  said=$work/said-ignored-xfsz.txt
  (cd "$dir" && printf 'game.dat\nreport.txt\ny\n' | (
    trap '' XFSZ
    ulimit -f 2
    LC_ALL=ja_JP.UTF-8 WINEPREFIX=$work/no-prefix exec timeout -k 5 "$BOUND" "$zorep" \
      >/dev/null 2>"$said"
  ))
  status=$?
  [ "$status" = 1 ] || fail "exit status $status with SIGXFSZ ignored, expected 1" || return
  check_said 'レポートファイルを最後まで書き込めませんでした。' || return
  check_said 'ディスクの空き容量が足りません。' || return
  check_untouched || return

  has_strace || skip "needs strace" || return
  row_folder ignored-hup
  run_injected "$dir" 'game.dat\nreport.txt\ny\n' "fsync:signal=HUP:when=1" HUP || return
  [ "$status" = 1 ] || fail "exit status $status with SIGHUP ignored, expected 1" || return
  check_report "$dir/report.txt" "$REFERENCE" || return
  check_files "$dir" game.dat report.txt zorep.ini || return
}

# The sync of the folder after the new file took the old one's place
# fails: the message says the report may not be on the disk, with the
# cause, and zorep.ini is not changed.
row_folder_sync() {
  has_strace || skip "needs strace" || return
  row_folder folder-sync
  # The first sync is the new file's, the second its folder's.
  run_injected "$dir" 'game.dat\nreport.txt\ny\n' "fsync:error=ENOSPC:when=2" || return
  check_said 'ディスクに保存されたことを確認できませんでした。' || return
  check_said 'ディスクの空き容量が足りません。' || return
  check_report "$dir/report.txt" "$REFERENCE" || return
  check_same "$work/folder-sync-old-zorep.ini" "$dir/zorep.ini" || return
  check_files "$dir" game.dat report.txt zorep.ini || return
}

# A report name of 4,095 bytes, the most a name may have; and zorep.ini in
# a working folder whose name leaves just room for it.
row_long_names() {
  local deep report
  row_folder long-names
  deep_folder "$dir/deep" $((4095 - 6)) || return
  deep=$DEEP
  report=$deep/r.txt
  printf 'an older report\r\n' >"$report"
  run "$dir" "game.dat\n$report\ny\n" || return
  check_report "$report" "$REFERENCE" || return
  check_files "$deep" r.txt || return
  check_settings "$dir/zorep.ini" "$dir/game.dat" "$report" || return

  deep_folder "$dir/working" $((4095 - 10)) || return
  deep=$DEEP
  printf 'an older zorep.ini\r\n' >"$deep/zorep.ini"
  run "$deep" "$dir/game.dat\n$dir/report.txt\ny\n" || return
  check_settings "$deep/zorep.ini" "$dir/game.dat" "$dir/report.txt" || return
  check_files "$deep" zorep.ini || return
}

# Makes a folder under $1 whose full name has exactly $2 bytes, and names
# it in DEEP.
deep_folder() {
  local length=$2
  DEEP=$1
  while [ $((${#DEEP} + 201 + 20)) -lt "$length" ]; do
    DEEP=$DEEP/$(printf '%200s' '' | tr ' ' d)
  done
  DEEP=$DEEP/$(printf '%*s' $((length - ${#DEEP} - 1)) '' | tr ' ' e)
  mkdir -p "$DEEP" || fail "could not make a folder of $length bytes" || return
  [ ${#DEEP} = "$length" ] || fail "the folder has ${#DEEP} bytes, not $length" || return
}

# Names with escape sequences in zorep.ini and in a Wine prefix's
# system.reg: every prompt shows them with the control bytes escaped, and
# no escape reaches the terminal.
row_escapes() {
  local odd=$'\e]0;retitled\a\e[2J' prefix
  row_folder escapes
  mkdir -p "$dir/saves$odd"
  printf '%s\r\n%s\r\n' "$dir/saves$odd/game$odd.dat" "$dir/report$odd.txt" >"$dir/zorep.ini"
  cp "$dir/zorep.ini" "$work/escapes-old-zorep.ini"
  run "$dir" '' || return
  check_said "$dir/saves\\x1b]0;retitled\\x07\\x1b[2J/game\\x1b]0;retitled\\x07\\x1b[2J.dat" || return
  ! grep -q $'[\e\a]' "$said" || fail "a control byte reached the terminal" || return
  check_same "$work/escapes-old-zorep.ini" "$dir/zorep.ini" || return
  check_same "$work/escapes-old-report.txt" "$dir/report.txt" || return
  check_files "$dir" game.dat report.txt "saves$odd" zorep.ini || return

  dir=$work/escapes-prefix
  prefix=$dir/prefix
  mkdir -p "$prefix/dosdevices" "$dir/drive_c/Games/Kz$odd/save"
  ln -s "$dir/drive_c" "$prefix/dosdevices/c:"
  write_system_reg "$prefix" 'Software\\Wow6432Node\\Kelvane\\Setup' \
    '"Kz_arc"="C:\\Games\\Kz\x1b]0;retitled\x07\x1b[2J"'
  run "$dir" '' || return
  check_said 'c:/Games/Kz\x1b]0;retitled\x07\x1b[2J/save/Save00.dat' || return
  ! grep -q $'[\e\a]' "$said" || fail "a control byte from system.reg reached the terminal" || return
  check_files "$dir" drive_c prefix || return
}

# Standard input that never ends a line: the answer is refused after 64 KiB
# and the run ends, within the bound, with nothing written.
row_endless_input() {
  row_folder endless-input
  said=$work/said-endless-input.txt
  (cd "$dir" && LC_ALL=ja_JP.UTF-8 WINEPREFIX=$work/no-prefix timeout -k 5 "$BOUND" "$zorep" \
    </dev/zero >/dev/null 2>"$said")
  status=$?
  [ "$status" = 1 ] || fail "exit status $status, expected 1 within $BOUND s" || return
  check_said '名前が長すぎます' || return
  check_untouched || return
}

# ---- rows as root: another user ------------------------------------------------

# The test user of the rows that need one, added once.
test_user() {
  if [ ${#USERS[@]} = 0 ]; then
    useradd --no-create-home --shell /usr/sbin/nologin "zorep-e2e-$$" || return
    USERS+=("zorep-e2e-$$")
  fi
  echo "${USERS[0]}"
}

# In a sticky folder that everyone may write, another user plants the
# report's name as a link to a file only root may read.  The kernel refuses
# to follow it for root (fs.protected_symlinks, set for the row); zorep asks
# before replacing and then says it cannot create the report.
row_protected_link() {
  is_root || skip "needs root to add a user" || return
  local shared=$work/protected-link user victim=$work/protected-victim
  user=$(test_user) || fail "could not add a user" || return
  PROTECTED_SYMLINKS=$(cat /proc/sys/fs/protected_symlinks)
  echo 1 >/proc/sys/fs/protected_symlinks || fail "could not set fs.protected_symlinks" || return
  mkdir -p "$shared"
  chmod 1777 "$shared"
  chmod 755 "$work"
  printf 'only root reads this\n' >"$victim"
  chmod 600 "$victim"
  cp "$victim" "$work/protected-victim-old"
  cp "$sample" "$shared/game.dat"
  runuser -u "$user" -- ln -s "$victim" "$shared/report.txt" || fail "the user could not plant the link" || return
  run "$shared" 'game.dat\nreport.txt\ny\n' || return
  check_said '既に存在します' || return
  check_said 'レポートファイルを作成できませんでした。' || return
  check_said 'アクセスが拒否されました。' || return
  check_same "$work/protected-victim-old" "$victim" || return
  [ -L "$shared/report.txt" ] || fail "the planted link is gone" || return
  check_files "$shared" game.dat report.txt || return
}

# The new report keeps the old one's owner and group, in a setgid folder
# too; and a setuid and setgid report planted by another user comes back
# as that user's, never as root's.
row_owner_kept() {
  is_root || skip "needs root to add a user" || return
  local user case name mode folder_mode owner
  user=$(test_user) || fail "could not add a user" || return
  for case in "plain|644|755|$user:$user" "setgid-folder|644|2775|$user:root" \
    "setuid|6777|1777|$user:$user"; do
    IFS='|' read -r name mode folder_mode owner <<<"$case"
    row_folder "owner-$name"
    chown "root:$user" "$dir"
    chmod "$folder_mode" "$dir"
    chown "$owner" "$dir/report.txt"
    chmod "$mode" "$dir/report.txt"
    run "$dir" 'game.dat\nreport.txt\ny\n' || return
    check_report "$dir/report.txt" "$REFERENCE" || return
    [ "$(stat -c %U:%G:%a "$dir/report.txt")" = "$owner:$mode" ] ||
      fail "$name: the report is $(stat -c %U:%G:%a "$dir/report.txt"), not $owner:$mode" || return
    check_files "$dir" game.dat report.txt zorep.ini || return
  done
}

# An unprivileged user's report and zorep.ini in a folder where that user
# may not create files: both written in place, the copy in the user's state
# folder ($XDG_STATE_HOME/zorep, never a temporary folder that a reboot
# empties), and nothing left there or beside them.
row_no_create_rights() {
  is_root || skip "needs root to add a user" || return
  local user copies=$work/no-create-copies
  user=$(test_user) || fail "could not add a user" || return
  row_folder no-create-rights
  chmod 755 "$work" "$dir"
  chmod 644 "$dir/game.dat"
  chown "$user" "$dir/report.txt" "$dir/zorep.ini"
  mkdir -p "$copies"
  chmod 1777 "$copies"
  said=$work/said-no-create-rights.txt
  (cd "$dir" && printf 'game.dat\nreport.txt\ny\n' |
    LC_ALL=ja_JP.UTF-8 WINEPREFIX=$work/no-prefix XDG_STATE_HOME=$copies timeout -k 5 "$BOUND" \
      runuser -u "$user" -- "$zorep" >/dev/null 2>"$said")
  check_report "$dir/report.txt" "$REFERENCE" || return
  check_settings "$dir/zorep.ini" "$dir/game.dat" "$dir/report.txt" || return
  [ "$(stat -c %U "$dir/report.txt")" = "$user" ] || fail "the report changed its owner" || return
  check_files "$dir" game.dat report.txt zorep.ini || return
  check_files "$copies" zorep || return
  check_files "$copies/zorep" || return
}

add_scenario size-limit row_size_limit
add_scenario --root full-disk-replace row_full_disk_replace
add_scenario --root full-disk-first row_full_disk_first
add_scenario --root settings-full-disk row_settings_full_disk
add_scenario --root planted-link row_planted_link
add_scenario fifos-and-devices row_fifos_and_devices
add_scenario odd-system-reg row_odd_system_reg
add_scenario locked-report row_locked_report
add_scenario read-only row_read_only
add_scenario hard-link row_hard_link
add_scenario acl-kept row_acl_kept
add_scenario killed-runs row_killed_runs
add_scenario killed-in-place row_killed_in_place
add_scenario ignored-signals row_ignored_signals
add_scenario folder-sync row_folder_sync
add_scenario long-names row_long_names
add_scenario escapes row_escapes
add_scenario endless-input row_endless_input
add_scenario --root protected-link row_protected_link
add_scenario --root owner-kept row_owner_kept
add_scenario --root no-create-rights row_no_create_rights
run_suite "$@"
