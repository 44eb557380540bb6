#!/bin/sh
# Installs zorep for the user who runs this, from the folder of the Linux
# release, into the user's own folders, so that it lasts when that folder
# is deleted:
#
#   ~/.local/bin/zorep                    the program
#   DATA/man/man1/zorep.1                 its manual page (man zorep)
#   DATA/applications/zorep.desktop       the menu entry, naming the
#                                         program above
#   DATA/icons/hicolor/SIZE/apps/zorep.png   its icons (48, 128, 256)
#   DATA/zorep/                           the READMEs, LICENSE, the notices
#                                         and this script, for --remove
#
# DATA is $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
# Nothing needs root, and nothing else is touched.  Run again, from this
# folder or that of another version, it replaces each file in place.
#
#   ./install-desktop-entry.sh            installs (or brings up to date)
#   ./install-desktop-entry.sh --remove   removes all of it again (also as
#                                         ~/.local/share/zorep/install-desktop-entry.sh)
set -eu
[ -n "${HOME:-}" ] || { echo "$0: HOME is not set" >&2; exit 1; }
case ${XDG_DATA_HOME:-} in
  /*) data=$XDG_DATA_HOME ;;
  *) data=$HOME/.local/share ;;
esac
bin=$HOME/.local/bin
program=$bin/zorep
manual=$data/man/man1/zorep.1
entry=$data/applications/zorep.desktop
own=$data/zorep
documents="README.md README.ja.md LICENSE THIRD_PARTY_NOTICES.txt"
sizes="48 128 256"

# Menus that keep caches see the change at once (where the tools are).
refresh_menus() {
  if command -v update-desktop-database >/dev/null 2>&1 && [ -d "$data/applications" ]; then
    update-desktop-database "$data/applications" >/dev/null 2>&1 || true
  fi
  if command -v gtk-update-icon-cache >/dev/null 2>&1 && [ -f "$data/icons/hicolor/index.theme" ]; then
    gtk-update-icon-cache -q "$data/icons/hicolor" >/dev/null 2>&1 || true
  fi
}

case ${1:-} in
  --remove)
    rm -f "$program" "$manual" "$entry"
    for size in $sizes; do
      rm -f "$data/icons/hicolor/${size}x${size}/apps/zorep.png"
    done
    rm -rf "$own"
    refresh_menus
    echo "removed $program, $manual, $entry, zorep's icons and $own"
    exit 0 ;;
  "") ;;
  *)
    echo "usage: $0 [--remove]" >&2
    exit 2 ;;
esac

here=$(cd "$(dirname "$0")" && pwd)
for file in zorep zorep.1 zorep.desktop $documents; do
  [ -f "$here/$file" ] || {
    echo "$0: $file must stand beside this script (run the one in the folder of the Linux release)" >&2
    exit 1
  }
done
case $program in
  *'
'*)
    echo "$0: a desktop entry cannot name a program whose path holds a line break" >&2
    exit 1 ;;
esac

# put SOURCE TARGET MODE: a copy beside TARGET, then renamed over it, so that
# a zorep that is running, or a reader of the old file, is never cut short.
put() {
  mkdir -p "$(dirname "$2")"
  cp "$1" "$2.new$$"
  chmod "$3" "$2.new$$"
  mv -f "$2.new$$" "$2"
}

put "$here/zorep" "$program" 0755
put "$here/zorep.1" "$manual" 0644
for size in $sizes; do
  put "$here/zorep-$size.png" "$data/icons/hicolor/${size}x${size}/apps/zorep.png" 0644
done
for file in $documents; do
  put "$here/$file" "$own/$file" 0644
done
put "$here/install-desktop-entry.sh" "$own/install-desktop-entry.sh" 0755

# The program's path as the entry's Exec takes it: in double quotes, with
# ", `, $ and \ escaped; then, as the entry's texts are, every backslash
# doubled; and % written as %%.
quoted=$(printf '%s' "$program" | sed -e 's/[\\"`$]/\\&/g' -e 's/\\/\\\\/g' -e 's/%/%%/g')
mkdir -p "$data/applications"
while IFS= read -r line; do
  case $line in
    Exec=*) printf 'Exec="%s" --dialogs %%F\n' "$quoted" ;;
    *) printf '%s\n' "$line" ;;
  esac
done <"$here/zorep.desktop" >"$entry.new$$"
chmod 0644 "$entry.new$$"
mv -f "$entry.new$$" "$entry"
refresh_menus

echo "installed $program and its manual page; zorep is in the menu (Utility, Game)"
case :${PATH:-}: in
  *:"$bin":*) ;;
  *) echo "$bin is not on your PATH yet: the menu entry works as it is; in a terminal, log in again" \
          "(most systems add $bin when it exists) or run $program" ;;
esac
echo "to remove it all: $own/install-desktop-entry.sh --remove"
