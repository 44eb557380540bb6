#!/bin/sh
# Adds zorep to the desktop's menus for the user who runs this, from the
# folder of the Linux release: the desktop entry zorep.desktop, its Exec
# line naming the zorep beside this script, goes to
# ${XDG_DATA_HOME:-~/.local/share}/applications, and the icons to the
# hicolor theme there.  Nothing needs root, and nothing else is touched.
#
#   ./install-desktop-entry.sh            adds them (or brings them up to date)
#   ./install-desktop-entry.sh --remove   removes them again
set -eu
here=$(cd "$(dirname "$0")" && pwd)
data=${XDG_DATA_HOME:-$HOME/.local/share}
entry=$data/applications/zorep.desktop
sizes="48 128 256"

case ${1:-} in
  --remove)
    rm -f "$entry"
    for size in $sizes; do
      rm -f "$data/icons/hicolor/${size}x${size}/apps/zorep.png"
    done
    echo "removed $entry and zorep's icons"
    exit 0 ;;
  "") ;;
  *)
    echo "usage: $0 [--remove]" >&2
    exit 2 ;;
esac

[ -x "$here/zorep" ] && [ -f "$here/zorep.desktop" ] || {
  echo "$0: zorep and zorep.desktop must stand beside this script" >&2
  exit 1
}
case $here in
  *'
'*)
    echo "$0: a desktop entry cannot name a folder whose name holds a line break" >&2
    exit 1 ;;
esac
# The program's path as the entry's Exec takes it: in double quotes, with
# ", `, $ and \ escaped; then, as the entry's texts are, every backslash
# doubled; and % written as %%.
quoted=$(printf '%s' "$here/zorep" | sed -e 's/[\\"`$]/\\&/g' -e 's/\\/\\\\/g' -e 's/%/%%/g')

mkdir -p "$data/applications"
while IFS= read -r line; do
  case $line in
    Exec=*) printf 'Exec="%s" %%f\n' "$quoted" ;;
    *) printf '%s\n' "$line" ;;
  esac
done <"$here/zorep.desktop" >"$entry.new"
mv "$entry.new" "$entry"
for size in $sizes; do
  mkdir -p "$data/icons/hicolor/${size}x${size}/apps"
  cp "$here/zorep-$size.png" "$data/icons/hicolor/${size}x${size}/apps/zorep.png"
done
# Menus that keep caches see the new entry at once (where the tools are).
if command -v update-desktop-database >/dev/null 2>&1; then
  update-desktop-database "$data/applications" >/dev/null 2>&1 || true
fi
if command -v gtk-update-icon-cache >/dev/null 2>&1 && [ -f "$data/icons/hicolor/index.theme" ]; then
  gtk-update-icon-cache -q "$data/icons/hicolor" >/dev/null 2>&1 || true
fi
echo "added $entry and zorep's icons; zorep is in the menu (Utility, Game)"
