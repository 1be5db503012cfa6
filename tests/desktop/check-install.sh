#!/usr/bin/env bash
# Installs the build into a temporary folder, the way a packager does, and checks that exactly
# the expected files arrive: the program, its desktop entry, its metainfo, its icon and its
# manual page. Then that they name each other: the launcher runs the installed program and shows the installed
# icon, and the metainfo's launchable is the installed launcher.
#
#   check-install.sh MESON BUILD_DIR EXPECTED_PATH...
set -u
meson=$1
build=$2
shift 2

dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT

if ! "$meson" install -C "$build" --destdir "$dest" --no-rebuild --quiet; then
  echo "FAIL: meson install --destdir"
  exit 1
fi

status=0
expected=$(printf '%s\n' "$@" | LC_ALL=C sort)
installed=$(cd "$dest" && find . ! -type d | sed 's|^\.||' | LC_ALL=C sort)
if [ "$installed" = "$expected" ]; then
  echo "ok: installed exactly $# files"
else
  echo "FAIL: installed files differ from the expected list (- expected, + installed):"
  diff <(echo "$expected") <(echo "$installed") | grep '^[<>]' | sed 's/^</-/; s/^>/+/'
  status=1
fi

check () {
  if [ "$1" = 0 ]; then echo "ok: $2"; else echo "FAIL: $2"; status=1; fi
}

binary='' desktop_entry='' metainfo=''
for path in "$@"; do
  case "$path" in
    */bin/*) binary=$path ;;
    */applications/*.desktop) desktop_entry=$path ;;
    */metainfo/*.metainfo.xml) metainfo=$path ;;
  esac
done

[ -x "$dest$binary" ]
check $? "$binary is executable"

entry_value () { sed -n "s/^$1=//p" "$dest$desktop_entry" 2>/dev/null | head -n 1; }
exec_command=$(entry_value Exec | cut -d' ' -f1)
[ -n "$exec_command" ] && [ "$(dirname "$binary")/$exec_command" = "$binary" ]
check $? "the desktop entry's Exec ($exec_command) is the installed program"

icon=$(entry_value Icon)
[ -n "$icon" ] && echo "$installed" | grep -qx ".*/share/icons/hicolor/[^/]*/apps/$icon\.\(svg\|png\)"
check $? "the desktop entry's Icon ($icon) is an installed hicolor icon"

entry_id=$(basename "$desktop_entry" .desktop)
launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$dest$metainfo")
[ "$launchable" = "$entry_id.desktop" ]
check $? "the metainfo's launchable ($launchable) is the installed desktop entry"

component_id=$(sed -n 's|.*<id>\(.*\)</id>.*|\1|p' "$dest$metainfo" | head -n 1)
[ "$component_id" = "$entry_id" ] && [ "$icon" = "$entry_id" ]
check $? "the metainfo's id ($component_id), the icon and the desktop entry share one name"
exit $status
