#!/usr/bin/env bash
# Runs a command on a private desktop: its own Xvfb on a free display number, a D-Bus
# session, the accessibility bus and openbox, in the test environment (private-session.sh). Everything started here is stopped on the way
# out, also when the command fails; the command's exit status is passed on.
#
#   scripts/with-desktop.sh [--scale N] [--no-wm] COMMAND [ARG...]
set -u
. "$(dirname "$0")/private-session.sh"

scale=1
wm=1
while [ $# -gt 0 ]; do
  case "$1" in
    --scale) scale=$2; shift 2 ;;
    --no-wm) wm=0; shift ;;
    --inner) shift; break ;;
    *) break ;;
  esac
done

if [ "${HUEVANE_DESKTOP_INNER:-}" = 1 ]; then
  # Inside the D-Bus session: the accessibility bus and the window manager, then the command.
  pids=()
  stop_all () { stop_and_wait "${pids[@]}"; }
  trap stop_all EXIT
  start_accessibility_bus
  if [ "$wm" = 1 ]; then
    openbox --sm-disable >/dev/null 2>&1 &
    pids+=($!)
    # Wait until openbox has claimed the screen, so windows are managed from the start.
    for _ in $(seq 1 1200); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
      sleep 0.025
    done
  fi
  "$@"
  status=$?
  exit $status
fi

xvfb_pid=
bus_dir=
cleanup () {
  # Whatever the command or the session left running, then the X server.
  stop_marked
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  [ -n "$bus_dir" ] && rm -rf "$bus_dir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

bus_dir=$(mktemp -d)
use_test_environment "$bus_dir"

# Several runs may look for a display at once: a number whose server fails to start is
# simply passed over.
for n in $(seq 90 400); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb_pid=$!
  # A loaded machine may take seconds to start a server; wait up to 30.
  for _ in $(seq 1 1200); do
    [ -e "/tmp/.X11-unix/X$n" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.025
  done
  # The socket may be another run's server on the same number: ours holds the lock file.
  if kill -0 "$xvfb_pid" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ] \
    && [ "$(tr -d ' \n' < "/tmp/.X$n-lock" 2>/dev/null)" = "$xvfb_pid" ]; then
    display=":$n"
    break
  fi
  # Not ours, or not up in time: stop our server, if it still runs, before trying the next.
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=
done
if [ -z "$xvfb_pid" ]; then
  echo "with-desktop: could not start Xvfb on any display" >&2
  exit 1
fi

export DISPLAY=$display
export GDK_BACKEND=x11
if [ "$scale" != 1 ]; then
  export GDK_SCALE=$scale
fi
args=()
[ "$wm" = 0 ] && args+=(--no-wm)

# A session bus that starts no installed service.
write_session_bus_config "$bus_dir"

# In the background, so that a signal to this script is handled at once, not after the command.
env "$desktop_mark" HUEVANE_DESKTOP_INNER=1 \
  dbus-run-session --config-file="$bus_dir/session.conf" -- "$0" "${args[@]}" --inner "$@" \
  <&0 2> >(grep -v 'fd limit' >&2) &
wait $!
exit $?
