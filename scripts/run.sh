#!/usr/bin/env bash
# Installs what is missing, builds Huevane and starts it on the current desktop.
set -eu
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Huevane needs a graphical desktop, and none is reachable here (DISPLAY and WAYLAND_DISPLAY are not set)." >&2
  echo "Run this from a terminal inside your desktop session." >&2
  exit 1
fi

# A local display whose server is gone would otherwise fail later with the toolkit's terse
# "cannot open display".
reachable=0
case "${WAYLAND_DISPLAY:-}" in
  "") ;;
  /*) [ -S "$WAYLAND_DISPLAY" ] && reachable=1 ;;
  *) [ -S "${XDG_RUNTIME_DIR:-/run/user/$(id -u)}/$WAYLAND_DISPLAY" ] && reachable=1 ;;
esac
case "${DISPLAY:-}" in
  "") ;;
  :*) n=${DISPLAY#:}; n=${n%%.*}; [ -S "/tmp/.X11-unix/X$n" ] && reachable=1 ;;
  *) reachable=1 ;; # a display on another host: let the toolkit try it
esac
if [ "$reachable" = 0 ]; then
  where="${DISPLAY:+DISPLAY=$DISPLAY}"
  [ -n "${WAYLAND_DISPLAY:-}" ] && where="${where:+$where, }WAYLAND_DISPLAY=$WAYLAND_DISPLAY"
  echo "Huevane needs a graphical desktop, but no display server answers at $where." >&2
  echo "Run this from a terminal inside your desktop session." >&2
  exit 1
fi

scripts/install-deps.sh run
[ -f build/build.ninja ] || meson setup build -Dtests=false -Dbenchmarks=false
meson compile -C build huevane
exec build/src/huevane "$@"
