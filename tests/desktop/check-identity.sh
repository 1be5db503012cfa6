#!/usr/bin/env bash
# The running window names itself by its desktop entry, so that docks and task switchers show
# the entry's name and icon: app_id on Wayland, WM_CLASS on X11 (on Xvfb, or on the Wayland
# desktop's Xwayland when GDK_BACKEND=x11). The entry itself passes the validator silently.
#   check-identity.sh PROGRAM DESKTOP_ENTRY
set -u
program=$1
entry=$2
name=$(basename "$entry" .desktop)
wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ -n "$wm_class" ] || wm_class=$name

said=$(desktop-file-validate "$entry" 2>&1)
if [ -n "$said" ]; then
  echo "desktop-file-validate: $said"
  exit 1
fi

home=$(mktemp -d)
pid=
finish () {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$home"
}
trap finish EXIT
HOME=$home "$program" &
pid=$!

regex () { printf '^%s$' "$(printf '%s' "$1" | sed 's/[.]/\\./g')"; }
# Polls until the command succeeds, for up to 20 seconds.
wait_for () {
  for _ in $(seq 1 800); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.025
  done
  return 1
}

if [ -n "${WAYLAND_DISPLAY:-}" ]; then
  wait_for swaymsg "[pid=$pid] nop" || { echo "no window of the program appeared"; exit 1; }
  if [ "${GDK_BACKEND:-}" = x11 ]; then
    criteria="[pid=$pid class=\"$(regex "$wm_class")\" instance=\"$(regex "$name")\"]"
  else
    criteria="[pid=$pid app_id=\"$(regex "$name")\"]"
  fi
  if ! swaymsg "$criteria" nop >/dev/null 2>&1; then
    echo "the window does not match $criteria:"
    swaymsg -t get_tree | grep -E '"(app_id|class|instance)"'
    exit 1
  fi
else
  find_window () { window=$(xdotool search --onlyvisible --pid "$pid" --name '^Huevane$' 2>/dev/null | head -n 1); [ -n "$window" ]; }
  wait_for find_window || { echo "no window of the program appeared"; exit 1; }
  find_window
  got=$(xprop -id "$window" WM_CLASS)
  want="WM_CLASS(STRING) = \"$name\", \"$wm_class\""
  if [ "$got" != "$want" ]; then
    echo "got $got, want $want"
    exit 1
  fi
fi
