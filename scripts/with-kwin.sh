#!/usr/bin/env bash
# Runs a command on a private headless KDE desktop: KWin on a virtual output with OpenGL
# compositing in software, its Xwayland on a free display number, a D-Bus session that
# activates no installed service, the accessibility bus, and the desktop portal with KDE's back
# end. Everything started here is stopped on the way out, also when the command fails; the
# command's exit status is passed on. Where KWin cannot run at all, the command runs without a
# desktop, with HUEVANE_DESKTOP_UNAVAILABLE saying why, so that it can skip.
#
#   scripts/with-kwin.sh [--klipper] COMMAND [ARG...]
#
# --klipper adds Plasma's clipboard manager as Plasma's Wayland session runs it, a Wayland
# client, with a configuration of its own in the desktop's HOME. Only the clipboard tests ask
# for it: a program that copied may then outlive its window, which no other test wants.
#
# The command sees WAYLAND_DISPLAY, XDG_RUNTIME_DIR, DISPLAY and XAUTHORITY (KWin's Xwayland),
# XDG_CURRENT_DESKTOP=KDE and XDG_SESSION_TYPE=wayland, and no GDK_BACKEND: a program makes its
# own choice, as in a user's session.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=private-session.sh
. "$here/private-session.sh"

# KDE's portal back end lives in the multiarch libexec directory.
kde_backend=$(ls /usr/lib/*/libexec/xdg-desktop-portal-kde /usr/libexec/xdg-desktop-portal-kde \
  2>/dev/null | head -n 1)
kwin_flags=(--virtual --width 1280 --height 1024 --no-lockscreen --no-global-shortcuts
  --no-kactivities)

stage=$(stage_of "$@")
[ "$stage" = outside ] || shift
if [ "$stage" = inner ]; then
  # Inside the D-Bus session: the compositor, the accessibility bus and the portal, then the
  # command.
  klipper=0
  if [ "${1:-}" = --klipper ]; then
    klipper=1
    shift
  fi
  work_dir=$HUEVANE_DESKTOP_DIR
  pids=()
  at_exit 'stop_processes "${pids[@]}"'
  # KWin and its Xwayland on display N; up once KWin is on the bus, its Wayland socket is
  # there and the X display answers.
  export WAYLAND_DISPLAY=wayland-huevane
  export XAUTHORITY=$work_dir/xauthority
  kwin_up () {
    [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] && [ -e "$work_dir/x-display" ] \
      && DISPLAY=$(cat "$work_dir/x-display") xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null \
      | grep -q 'window id' && on_bus org.kde.KWin
  }
  start_kwin () {
    KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 \
      LIBGL_ALWAYS_SOFTWARE=1 KWIN_COMPOSE=O2 \
      setpriv --pdeathsig TERM /usr/bin/python3 "$here/kwin-x-sockets.py" "$1" \
      "$work_dir/x-display" "$work_dir/xauthority" "$work_dir/kwin_wayland" "${kwin_flags[@]}" \
      --socket wayland-huevane >"$work_dir/kwin.log" 2>&1 &
    kwin_pid=$!
    echo "$kwin_pid" >"$work_dir/kwin.pid"
    wait_for --while "$kwin_pid" 60 test -e "$work_dir/x-display" && return 0
    # The launcher gives up a number another server took first (status 3); anything else is
    # KWin failing, which the next number would not mend.
    local status=0
    wait "$kwin_pid" || status=$?
    [ "$status" != 3 ] || return 1
    echo "with-kwin: KWin did not start" >&2
    cat "$work_dir/kwin.log" >&2
    exit 1
  }
  display=
  take_display start_kwin || { echo "with-kwin: no free X display" >&2; exit 1; }
  pids+=("$kwin_pid")
  if ! wait_for --while "$kwin_pid" 60 kwin_up; then
    echo "with-kwin: KWin did not start" >&2
    cat "$work_dir/kwin.log" >&2
    exit 1
  fi
  # The desktop's colour picker exists only with OpenGL compositing.
  if ! dbus-send --session --print-reply --dest=org.kde.KWin /ColorPicker \
    org.freedesktop.DBus.Introspectable.Introspect 2>/dev/null | grep -q 'name="pick"'; then
    echo "with-kwin: KWin runs without OpenGL compositing, so it has no colour picker" >&2
    cat "$work_dir/kwin.log" >&2
    exit 1
  fi
  export DISPLAY=$display
  export XDG_CURRENT_DESKTOP=KDE XDG_SESSION_TYPE=wayland

  start_accessibility_bus
  # The portal and KDE's back end, which answers the colour pick through KWin's picker. The
  # frontend looks its back ends up as it starts, so the back end goes first. They are Qt and
  # GLib programs, not the program under test: their toolkits' warnings fail nothing.
  portal_env=(env -u G_DEBUG QT_QPA_PLATFORM=wayland)
  "${portal_env[@]}" "$kde_backend" >"$work_dir/portal-kde.log" 2>&1 &
  pids+=($!)
  wait_for --while "${pids[-1]}" 60 on_bus org.freedesktop.impl.portal.desktop.kde || true
  "${portal_env[@]}" /usr/libexec/xdg-desktop-portal >"$work_dir/portal.log" 2>&1 &
  pids+=($!)
  wait_for --while "${pids[-1]}" 60 on_bus org.freedesktop.portal.Desktop || true
  if ! on_bus org.freedesktop.portal.Desktop || ! on_bus org.freedesktop.impl.portal.desktop.kde
  then
    echo "with-kwin: the desktop portal did not start" >&2
    cat "$work_dir/portal-kde.log" "$work_dir/portal.log" >&2
    exit 1
  fi

  if [ $klipper = 1 ]; then
    # Plasma's defaults for what bears on the clipboard, written out.
    mkdir -p "$HOME/.config"
    printf '%s\n' '[General]' 'PreventEmptyClipboard=true' 'IgnoreSelection=true' \
      'SyncClipboards=false' 'KeepClipboardContents=true' 'URLGrabberEnabled=false' \
      >"$HOME/.config/klipperrc"
    "${portal_env[@]}" klipper >"$work_dir/klipper.log" 2>&1 &
    pids+=($!)
    if ! wait_for --while "${pids[-1]}" 60 on_bus org.kde.klipper; then
      echo "with-kwin: Klipper did not start" >&2
      cat "$work_dir/klipper.log" >&2
      exit 1
    fi
  fi

  "$@"
  exit $?
fi

klipper_flag=()
if [ "${1:-}" = --klipper ]; then
  klipper_flag=(--klipper)
  shift
fi

work_dir=
cleanup () {
  # Whatever the command or the session left running, then what the compositor was still
  # starting as it went (Xwayland), then the X display's lock and sockets.
  stop_marked
  if [ -n "$work_dir" ]; then
    if [ -e "$work_dir/x-display" ]; then
      n=$(tr -d ': \n' <"$work_dir/x-display")
      if [ "$(tr -d ' \n' <"/tmp/.X$n-lock" 2>/dev/null)" = "$(cat "$work_dir/kwin.pid" 2>/dev/null)" ]
      then
        rm -f "/tmp/.X$n-lock" "/tmp/.X11-unix/X$n"
      fi
    fi
    rm -rf "$work_dir"
  fi
}
at_exit cleanup
trap 'exit 130' INT TERM

work_dir=$(mktemp -d)
# A HOME and a runtime directory of the desktop's own, under work_dir.
use_test_environment "$work_dir"

# The installed binary carries a file capability (cap_sys_resource) that a sandbox may be
# unable to grant, and then it cannot even be started; a plain copy runs without it.
unavailable=
if ! cp /usr/bin/kwin_wayland "$work_dir/kwin_wayland" 2>/dev/null; then
  unavailable="kwin_wayland is not installed"
elif ! out=$("$work_dir/kwin_wayland" --version 2>&1); then
  unavailable="kwin_wayland cannot run here: $out"
fi
for program in "$kde_backend" /usr/libexec/xdg-desktop-portal; do
  [ -x "$program" ] || unavailable="the desktop portal or its KDE back end is not installed"
done
if [ ${#klipper_flag[@]} -gt 0 ] && ! command -v klipper >/dev/null; then
  unavailable="Klipper is not installed"
fi
[ -z "$unavailable" ] || without_desktop "$unavailable" "$@"

run_in_session "$work_dir" "${klipper_flag[@]}" "$@"
