#!/usr/bin/env bash
# Runs a command on a private headless GNOME Shell desktop: the shell as a Wayland compositor
# with its Xwayland started on demand (as in a GNOME session), private system and session
# buses, the accessibility bus, the input method (ibus-daemon, started as its user unit would
# be), and the desktop portal with GNOME's back end. It runs in a mount and network namespace
# of its own with a private /tmp, so that its Xwayland takes :0 whatever else runs on the
# machine. Everything started here is stopped on the way out, also when the command fails; the
# command's exit status is passed on.
#
#   scripts/with-gnome.sh COMMAND [ARG...]
#
# The command sees WAYLAND_DISPLAY, XDG_RUNTIME_DIR, DISPLAY and XAUTHORITY (the shell's
# Xwayland), XDG_CURRENT_DESKTOP=GNOME and no GDK_BACKEND. The shell runs with --unsafe-mode, so
# that org.gnome.Shell.Eval drives it. Where this machine cannot give the desktop a namespace,
# the command runs without a desktop and with HUEVANE_DESKTOP_UNAVAILABLE saying why.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=private-session.sh
. "$here/private-session.sh"

# Outside, then in a namespace of its own ("namespaced"), then inside its session ("inner").
stage=$(stage_of "$@")
[ "$stage" = outside ] || shift

case "$stage" in
outside)
  for program in gnome-shell /usr/libexec/xdg-desktop-portal /usr/libexec/xdg-desktop-portal-gnome; do
    command -v "$program" >/dev/null || without_desktop "$program is not installed" "$@"
  done
  # Root unshares directly; anyone else is root of a user namespace of their own, and the
  # desktop and the command run there under that one uid.
  unshare=(unshare --mount --net)
  [ "$(id -u)" = 0 ] || unshare=(unshare --user --map-root-user --mount --net)
  "${unshare[@]}" mount -t tmpfs tmpfs /mnt 2>/dev/null \
    || without_desktop "this machine gives no private mounts ('${unshare[*]}' fails)" "$@"
  exec "${unshare[@]}" env HUEVANE_DESKTOP_STAGE=namespaced "$0" --stage=namespaced "$@"
  ;;

namespaced)
  # A private /tmp: Xwayland's lock files and sockets, the buses' sockets and the shell's
  # runtime directory live there. Each entry of the machine's /tmp that the command needs (its
  # build tree, its arguments) is put back in place, reached through a descriptor of the
  # machine's /tmp opened before the tmpfs covers it.
  mount --make-rprivate / || exit 1
  needed=("$PWD" "$0" "$@")
  while IFS= read -r -d '' var; do needed+=("${var#*=}"); done < <(env -0)
  exec {host_tmp}</tmp
  mount -t tmpfs -o mode=1777 tmpfs /tmp || exit 1
  for path in "${needed[@]}"; do
    case "$path" in /tmp/?*) ;; *) continue ;; esac
    top=${path#/tmp/}
    top=${top%%/*}
    case "$top" in .X11-unix | .X*-lock) continue ;; esac
    from=/proc/$$/fd/$host_tmp/$top
    [ -e "/tmp/$top" ] || [ ! -e "$from" ] && continue
    if [ -d "$from" ]; then mkdir "/tmp/$top"; else touch "/tmp/$top"; fi
    mount --no-canonicalize --bind "$from" "/tmp/$top"
  done
  exec {host_tmp}<&-
  # Mutter makes X sockets only in a directory that everyone may write to.
  mkdir -m 1777 /tmp/.X11-unix

  # The shell, the portal and the command share the test environment, the HOME and runtime
  # directory in it included.
  work_dir=/tmp/gnome-desktop
  mkdir -p "$work_dir/system"
  use_test_environment "$work_dir/session"

  system_bus_pid=
  # The system bus carries the mark.
  cleanup () {
    stop_marked
    [ -z "$system_bus_pid" ] || stop_processes "$system_bus_pid"
  }
  at_exit cleanup
  trap 'exit 130' INT TERM

  # The shell asks the system bus for logind, accounts and the rest: a bus of its own answers
  # that none of them is there.
  write_bus_config "$work_dir/system/system.conf" system "unix:path=$work_dir/system/bus" \
    '<policy context="default"><allow user="*"/></policy>'
  env "$desktop_mark" dbus-daemon --config-file="$work_dir/system/system.conf" --nofork \
    --nopidfile 2> >(grep -v 'fd limit' >&2) &
  system_bus_pid=$!
  wait_for 30 test -S "$work_dir/system/bus" \
    || { echo "with-gnome: the system bus did not start" >&2; exit 1; }

  # Warnings are fatal for the command only: the shell and its services warn as they start.
  export HUEVANE_COMMAND_G_DEBUG=${G_DEBUG:-}
  unset G_DEBUG
  export XDG_SESSION_TYPE=wayland
  export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$work_dir/system/bus
  export XDG_CURRENT_DESKTOP=GNOME
  run_in_session "$work_dir" "$@"
  ;;
esac

# Inside the session bus: the accessibility bus, the shell, the portal, then the command.
work_dir=$HUEVANE_DESKTOP_DIR
unset HUEVANE_DESKTOP_DIR HUEVANE_DESKTOP_STAGE
pids=()
shell_pid=
units_pid=
# The portal's back end crashes when the shell goes first. A run that fails shows the end of
# the shell's log, which goes with the private /tmp.
log_shown=0
stop_all () {
  if [ "$exit_status" != 0 ] && [ "$log_shown" = 0 ] && [ -s "$work_dir/shell.log" ]; then
    echo "with-gnome: ended with status $exit_status; the end of the shell's log:" >&2
    tail -n 30 "$work_dir/shell.log" | sed 's/^/  | /' >&2
  fi
  stop_processes "${pids[@]}"
  [ -z "$shell_pid" ] || stop_processes "$shell_pid"
  [ -z "$units_pid" ] || stop_processes "$units_pid"
}
at_exit stop_all
trap 'exit 130' INT TERM

#   fail MESSAGE [LOG]       (the shell's log unless given)
fail () {
  echo "with-gnome: $1" >&2
  sed 's/^/  | /' "${2:-$work_dir/shell.log}" >&2
  log_shown=1
  exit 1
}

# A loaded machine may take many seconds over each step; none waits more than a minute.
#   wait_for_name NAME LOG     (LOG: the log of the program that should take NAME)
wait_for_name () {
  wait_for 60 on_bus "$1" || fail "nothing took $1 on the session bus in time" "$2"
}

shell_call () {
  gdbus call --session --timeout 10 --dest org.gnome.Shell --object-path /org/gnome/Shell \
    --method org.gnome.Shell.Eval "$1" 2>/dev/null
}

start_accessibility_bus

# A GNOME session runs the shell as a systemd user unit, and mutter starts Xwayland on demand
# only then: the shell is shown the cgroup of that unit. The shell's crash at its exit is no
# concern of the tests, and leaves no core file.
unit_cgroup=/user.slice/user-$(id -u).slice/user@$(id -u).service/session.slice/org.gnome.Shell@wayland.service
printf '1:name=systemd:%s\n0::%s\n' "$unit_cgroup" "$unit_cgroup" > "$work_dir/unit-cgroup"
printf '1:name=systemd:/\n0::/\n' > "$work_dir/no-unit-cgroup"
# shellcheck disable=SC2016
as_unit='mount --bind "$0" /proc/$$/cgroup 2>/dev/null; exec "$@"'
# The shell asks the service manager whether the input method daemon runs as a user unit, as it
# does in a GNOME session, and starts it itself where it does not. It starts it from a fork whose
# child runs script code before its exec; when another of the shell's threads held GLib's type
# lock at the fork, that child waits for the lock for ever and the shell for the child, half-way
# through its start (one start in 40 to 150 on a loaded machine). So the shell is told that the
# unit exists, and the daemon is started here once the shell is up, as the unit would be.
"$here/gnome-user-units.py" org.freedesktop.IBus.session.GNOME.service &
units_pid=$!
wait_for_name org.freedesktop.systemd1 /dev/null

# Up once Eval answers and the start-up animation has ended. Should a shell still stop half-way
# through its start, it is started once more: the stopped one and any child of it still short of
# its exec go first, since such a child holds the stopped shell's bus connection, and with it
# the names that the portal's back end waits for, and its Wayland socket; the socket and lock
# files it left are removed.
start_shell () {
  (
    ulimit -c 0
    exec env LIBGL_ALWAYS_SOFTWARE=1 \
      setpriv --pdeathsig TERM bash -c "$as_unit" "$work_dir/unit-cgroup" \
      gnome-shell --headless --wayland --wayland-display gnome-test --virtual-monitor 1280x1024 \
      --unsafe-mode "$@"
  ) >"$work_dir/shell.log" 2>&1 &
  shell_pid=$!
  local deadline=$((SECONDS + 30))
  while [ $SECONDS -lt $deadline ]; do
    shell_call 'Main.layoutManager._startingUp' | grep -q "'false'" && return 0
    kill -0 "$shell_pid" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}
if ! start_shell; then
  echo "with-gnome: the shell did not start within 30 s; starting it once more" >&2
  # The accessibility bus goes with the shell that is stopped; both start anew.
  for child in $(pgrep -P "$shell_pid"); do kill -KILL "$child" 2>/dev/null || true; done
  stop_processes "$shell_pid" "${pids[@]}"
  pids=()
  rm -f "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.* "$XDG_RUNTIME_DIR/gnome-test" \
    "$XDG_RUNTIME_DIR/gnome-test.lock"
  start_accessibility_bus
  # The bus may still hold the stopped shell's name for a moment.
  start_shell --replace || fail "the shell did not start in time"
fi
shell_call 'Main.overview.hide(); Main.overview.visible' >/dev/null \
  || fail "the shell did not answer"
# Mutter has made its choice; from here on the shell is shown no unit at all (whatever the
# caller's own cgroup), so that it does not ask systemd, which this session bus does not have,
# for the units of X11 services when an X11 client brings Xwayland up.
# Where the first could not be shown, this one cannot either.
umount "/proc/$shell_pid/cgroup" 2>/dev/null || true
mount --bind "$work_dir/no-unit-cgroup" "/proc/$shell_pid/cgroup" 2>/dev/null || true
deadline=$((SECONDS + 20))
while [ $SECONDS -lt $deadline ]; do
  shell_call 'Main.overview.visible || Main.overview.animationInProgress' | grep -q "'false'" && break
  sleep 0.05
done

# No hot corner that a pointer at the top left would set off, no banners over the windows.
shell_call "new imports.gi.Gio.Settings ({ schema_id: 'org.gnome.desktop.interface' })
  .set_boolean ('enable-hot-corners', false); Main.messageTray.bannerBlocked = true" >/dev/null \
  || fail "the shell did not answer"

display=$(sed -n 's/.*Using public X11 display \(:[0-9]*\),.*/\1/p' "$work_dir/shell.log")
auth=$(ls "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.* 2>/dev/null | head -n 1)
[ -n "$display" ] && [ -n "$auth" ] || fail "the shell made no X display"
export WAYLAND_DISPLAY=gnome-test DISPLAY=$display XAUTHORITY=$auth

# The input method, as its unit starts it in a Wayland session.
if command -v ibus-daemon >/dev/null; then
  ibus-daemon --panel disable >"$work_dir/ibus.log" 2>&1 &
  pids+=($!)
  wait_for_name org.freedesktop.IBus "$work_dir/ibus.log"
fi

# The portal and GNOME's back end, which asks the shell for the colour under a click.
# The frontend looks its back ends up once, as it starts.
/usr/libexec/xdg-desktop-portal-gnome >"$work_dir/portal-gnome.log" 2>&1 &
pids+=($!)
wait_for_name org.freedesktop.impl.portal.desktop.gnome "$work_dir/portal-gnome.log"
/usr/libexec/xdg-desktop-portal >"$work_dir/portal.log" 2>&1 &
pids+=($!)
wait_for_name org.freedesktop.portal.Desktop "$work_dir/portal.log"

[ -n "$HUEVANE_COMMAND_G_DEBUG" ] && export G_DEBUG=$HUEVANE_COMMAND_G_DEBUG
unset HUEVANE_COMMAND_G_DEBUG
"$@"
exit $?
