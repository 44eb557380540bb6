# shellcheck shell=bash
# Making Wine prefixes (sourced, not run, by cmake/wine-run.sh and the
# desktop suite's tests/e2e/wine_lib.sh).  Booting a prefix takes Wine some
# tens of seconds, so a prefix is a copy of a template: a prefix booted once
# for the locale ($LANG) and the Wine version and never run in, kept in a
# folder of templates.  Prefixes made at once share it: the first boots it,
# under a lock, the others wait.

WINE=${WINE:-/usr/lib/wine/wine64}
WINESERVER=${WINESERVER:-/usr/lib/wine/wineserver}

# Prints the folder of the template for $LANG and this Wine in the folder
# TEMPLATES, booting it first when there is none yet (Wine's output goes to
# LOG); fails when it cannot be booted.
wine_template() {
  local templates=$1 log=$2 version template
  version=$("$WINE" --version 2>/dev/null | tr -c 'A-Za-z0-9.\n-' _)
  template=$templates/wineprefix-template-${LANG%%.*}-${version:-wine}
  mkdir -p "$templates" || return
  (
    flock 9
    [ -f "$template/system.reg" ] && exit 0
    rm -rf "$template"
    WINEPREFIX=$template timeout -k 5 120 "$WINE" wineboot -i >"$log" 2>&1
    WINEPREFIX=$template timeout 60 "$WINESERVER" -w
    [ -f "$template/system.reg" ]
  ) 9>"$template.lock" || {
    rm -rf "$template"
    return 1
  }
  echo "$template"
}

# Copies the prefix TEMPLATE to PREFIX, which must not exist yet.  Wine
# writes its registry files in place, so those and everything else are
# copied; only the libraries and programs of Windows (system32, syswow64,
# winsxs: nearly all of a prefix's 700 MB), which Wine writes when it boots
# or updates a prefix alone, are hard links to the template's.  (A newer
# Wine gets a template of its own.)  The copy is made beside PREFIX and then
# renamed to it, so that a prefix with a system.reg is always whole.
copy_prefix() {
  local template=$1 prefix=$2 shared=(drive_c/windows/system32 drive_c/windows/syswow64 drive_c/windows/winsxs)
  local folder exclude=() making=$2.making
  for folder in "${shared[@]}"; do
    exclude+=(--exclude="./$folder")
  done
  rm -rf "$making" && mkdir -p "$making" &&
    tar -C "$template" "${exclude[@]}" -cf - . | tar -C "$making" -xpf - || return
  for folder in "${shared[@]}"; do
    [ ! -d "$template/$folder" ] || cp -al "$template/$folder" "$making/$folder" || return
  done
  mv -T "$making" "$prefix"
}
