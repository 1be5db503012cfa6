#!/usr/bin/env bash
# Runs a command on a private headless Wayland desktop: sway with Xwayland, a D-Bus session that
# activates no installed service, and the accessibility bus, in the test environment
# (private-session.sh). Everything started here is stopped
# on the way out, also when the command fails; the command's exit status is passed on.
#
#   scripts/with-wayland.sh [--no-xwayland] [--bg RRGGBB] COMMAND [ARG...]
#
# The command sees WAYLAND_DISPLAY, XDG_RUNTIME_DIR, SWAYSOCK, DISPLAY (the compositor's Xwayland,
# open to this user) and GDK_BACKEND=wayland. Where sway or its tools are not installed, the
# command runs without a desktop, with HUEVANE_DESKTOP_UNAVAILABLE saying why, so that it can
# skip.
set -eu
# shellcheck source=private-session.sh
. "$(dirname "$0")/private-session.sh"

stage=$(stage_of "$@")
[ "$stage" = outside ] || shift
xwayland=1
bg=404040
while [ $# -gt 0 ]; do
  case "$1" in
    --no-xwayland) xwayland=0; shift ;;
    --bg) bg=$2; shift 2 ;;
    *) break ;;
  esac
done

# sway refuses to run as root; for root it runs as nobody, and the clients reach it through
# its sockets. Anyone else runs it as themselves.
compositor_uid=$(id -u)
compositor_gid=$(id -g)
as_compositor=()
if [ "$compositor_uid" = 0 ]; then
  compositor_uid=65534
  compositor_gid=65534
  as_compositor=(setpriv --reuid="$compositor_uid" --regid="$compositor_gid" --clear-groups)
fi

if [ "$stage" = inner ]; then
  # Inside the D-Bus session: the accessibility bus, then the command.
  pids=()
  at_exit 'stop_processes "${pids[@]}"'
  start_accessibility_bus
  "$@"
  exit $?
fi

sway_pid=
work_dir=
cleanup () {
  # The compositor carries the mark; what it was still starting as it went (Xwayland and its
  # launcher) is left behind by it, marked like the rest.
  stop_marked
  [ -z "$sway_pid" ] || stop_processes "$sway_pid"
  [ -z "$work_dir" ] || rm -rf "$work_dir"
}
at_exit cleanup
trap 'exit 130' INT TERM

for program in sway swaymsg grim wtype; do
  command -v "$program" >/dev/null || without_desktop "$program is not installed" "$@"
done
[ "$xwayland" = 0 ] || command -v Xwayland >/dev/null \
  || without_desktop "Xwayland is not installed" "$@"

work_dir=$(mktemp -d)
chmod 755 "$work_dir"
use_test_environment "$work_dir/session"
runtime_dir=$work_dir/runtime
mkdir -m 700 "$runtime_dir"
chown "$compositor_uid:$compositor_gid" "$runtime_dir"

# Windows float, so that tests can place them; the compositor writes its environment once it
# runs its start-up commands, which is when its sockets (and Xwayland's display) are known.
xwayland_mode=disable
[ "$xwayland" = 1 ] && xwayland_mode=force
cat > "$work_dir/sway.conf" <<CONF
xwayland $xwayland_mode
output * resolution 1280x1024 position 0 0 bg #$bg solid_color
for_window [title=".*"] floating enable
for_window [app_id=".*"] border none
for_window [class=".*"] border none
default_border none
default_floating_border none
focus_follows_mouse no
exec env > $runtime_dir/compositor.env.part && mv $runtime_dir/compositor.env.part $runtime_dir/compositor.env
CONF

# The compositor draws the pointer with the cursor themes of XCURSOR_PATH. Run as another user,
# it cannot read a theme in a folder closed to others (a build directory under /root): such a
# theme is copied where it can.
cursor_path=()
if [ ${#as_compositor[@]} -gt 0 ] && [ -n "${XCURSOR_PATH:-}" ]; then
  IFS=: read -ra cursor_dirs <<<"$XCURSOR_PATH"
  for d in "${cursor_dirs[@]}"; do
    if [ -d "$d" ] && ! "${as_compositor[@]}" test -r "$d" -a -x "$d"; then
      cp -rL "$d" "$work_dir/cursors-${#cursor_path[@]}"
      d=$work_dir/cursors-${#cursor_path[@]}
    fi
    cursor_path+=("$d")
  done
  cursor_path=("XCURSOR_PATH=$(IFS=:; echo "${cursor_path[*]}")")
fi

# The compositor ends with this script, however the script ends.
env "$desktop_mark" "${cursor_path[@]}" \
  XDG_RUNTIME_DIR="$runtime_dir" WLR_BACKENDS=headless WLR_RENDERER=pixman \
  WLR_LIBINPUT_NO_DEVICES=1 WLR_HEADLESS_OUTPUTS=1 \
  "${as_compositor[@]}" setpriv --pdeathsig TERM sway -c "$work_dir/sway.conf" >"$work_dir/sway.log" 2>&1 &
sway_pid=$!

if ! wait_for --while "$sway_pid" 30 test -e "$runtime_dir/compositor.env"; then
  echo "with-wayland: the compositor did not start" >&2
  cat "$work_dir/sway.log" >&2
  exit 1
fi
value_of () { sed -n "s/^$1=//p" "$runtime_dir/compositor.env"; }
wayland_display=$(value_of WAYLAND_DISPLAY)
swaysock=$(value_of SWAYSOCK)
display=
if [ "$xwayland" = 1 ]; then
  display=$(value_of DISPLAY)
  n=${display#:}
  # Xwayland serves its socket before it takes clients; xhost returns once it does.
  open_display () {
    [ -S "/tmp/.X11-unix/X$n" ] \
      && DISPLAY=$display "${as_compositor[@]}" xhost "+si:localuser:$(id -un)" >/dev/null 2>&1
  }
  if ! wait_for --while "$sway_pid" 30 open_display; then
    echo "with-wayland: Xwayland did not start" >&2
    exit 1
  fi
fi

export XDG_RUNTIME_DIR=$runtime_dir
export WAYLAND_DISPLAY=$wayland_display
export SWAYSOCK=$swaysock
export GDK_BACKEND=wayland
if [ -n "$display" ]; then export DISPLAY=$display; else unset DISPLAY; fi

# The same private bus as on the X11 desktop: no installed service is activated on it.
run_in_session "$work_dir" "$@"
