#!/usr/bin/env bash
# Runs a command on a private desktop: its own Xvfb on a free display number, a D-Bus
# session, the accessibility bus and openbox, in the test environment (private-session.sh). Everything started here is stopped on the way
# out, also when the command fails; the command's exit status is passed on.
#
#   scripts/with-desktop.sh [--scale N] [--size WxH] [--depth N] [--framebuffer] [--no-wm]
#                           COMMAND [ARG...]
#
# --framebuffer has Xvfb keep its screen in a file (xwd format) named by $HUEVANE_FRAMEBUFFER:
# what the screen shows, read without going through X.
set -eu
# shellcheck source=private-session.sh
. "$(dirname "$0")/private-session.sh"

stage=$(stage_of "$@")
[ "$stage" = outside ] || shift
scale=1
size=1280x1024
depth=24
framebuffer=0
wm=1
while [ $# -gt 0 ]; do
  case "$1" in
    --scale) scale=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --depth) depth=$2; shift 2 ;;
    --framebuffer) framebuffer=1; shift ;;
    --no-wm) wm=0; shift ;;
    *) break ;;
  esac
done

wm_running () { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

if [ "$stage" = inner ]; then
  # Inside the D-Bus session: the accessibility bus and the window manager, then the command.
  pids=()
  at_exit 'stop_processes "${pids[@]}"'
  start_accessibility_bus
  if [ "$wm" = 1 ]; then
    openbox --sm-disable >/dev/null 2>&1 &
    pids+=($!)
    # Windows are managed from the start once openbox has claimed the screen.
    wait_for --while "${pids[-1]}" 30 wm_running \
      || echo "with-desktop: openbox has not claimed the screen within 30 s" >&2
  fi
  "$@"
  exit $?
fi

xvfb_pid=
bus_dir=
fb_dir=
cleanup () {
  # Whatever the command or the session left running, then the X server.
  stop_marked
  [ -z "$xvfb_pid" ] || stop_processes "$xvfb_pid"
  [ -z "$bus_dir" ] || rm -rf "$bus_dir"
  [ -z "$fb_dir" ] || rm -rf "$fb_dir"
}
at_exit cleanup
trap 'exit 130' INT TERM

bus_dir=$(mktemp -d)
use_test_environment "$bus_dir"

xvfb_args=(-screen 0 "${size}x$depth")
if [ "$framebuffer" = 1 ]; then
  fb_dir=$(mktemp -d)
  xvfb_args+=(-fbdir "$fb_dir")
  export HUEVANE_FRAMEBUFFER=$fb_dir/Xvfb_screen0
fi

# Xvfb on display N, up once its socket is there; the socket may be another run's server on
# the same number, but ours holds the lock file.
start_xvfb () {
  Xvfb ":$1" "${xvfb_args[@]}" -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb_pid=$!
  if wait_for --while "$xvfb_pid" 30 test -e "/tmp/.X11-unix/X$1" \
    && [ "$(tr -d ' \n' < "/tmp/.X$1-lock" 2>/dev/null)" = "$xvfb_pid" ]; then
    return 0
  fi
  stop_processes "$xvfb_pid"
  xvfb_pid=
  return 1
}
command -v Xvfb >/dev/null || without_desktop "Xvfb is not installed" "$@"
display=
take_display start_xvfb || { echo "with-desktop: could not start Xvfb on any display" >&2; exit 1; }

export DISPLAY=$display
export GDK_BACKEND=x11
if [ "$scale" != 1 ]; then
  export GDK_SCALE=$scale
fi
args=()
[ "$wm" = 0 ] && args+=(--no-wm)

run_in_session "$bus_dir" "${args[@]}" "$@"
