# shellcheck shell=bash
# Sourced by the private desktops (with-desktop.sh, with-wayland.sh, with-gnome.sh,
# with-kwin.sh) and by with-test-environment.sh: the skeleton every private desktop shares. It
# sources lib.sh (at_exit, stop_processes) for them.
#
# A desktop script runs in stages. Outside, it makes a work directory, calls
# use_test_environment, starts what must run outside the session bus (an X server on
# take_display's free number, a compositor), and calls run_in_session, which starts a private
# D-Bus session and runs the script again inside it, in the stage "inner". There it starts the
# session's services, waiting for each with wait_for and on_bus, then the command. Where the
# desktop cannot run on this machine, without_desktop runs the command alone, with
# HUEVANE_DESKTOP_UNAVAILABLE saying why, and the tests skip. Every desktop script begins
#
#   stage=$(stage_of "$@")
#   [ "$stage" = outside ] || shift
#
# shellcheck source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# use_test_environment DIR makes the environment of everything started from here on the same
# on every machine, whatever desktop session the caller runs in: nothing of that session
# (its input method, its desktop's name, its buses and displays, its theme) reaches the tests,
# and HOME and the runtime directory are fresh directories under DIR, so that no user's
# settings are read and nothing is written into the caller's HOME. The XDG base directories are
# left to their defaults under HOME, so that a test that gives a program a HOME of its own gives
# it all of them. A private desktop calls it before it sets its own display and bus.
use_test_environment () {
  local dir=$1
  unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME XDG_RUNTIME_DIR \
    GTK_IM_MODULE GTK_IM_MODULE_FILE XMODIFIERS QT_IM_MODULE QT_IM_MODULES CLUTTER_IM_MODULE \
    SDL_IM_MODULE GLFW_IM_MODULE IBUS_ADDRESS IBUS_DAEMON_PID \
    XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP XDG_SESSION_TYPE XDG_SESSION_CLASS XDG_SESSION_ID \
    XDG_SEAT XDG_VTNR XDG_MENU_PREFIX XDG_DATA_DIRS XDG_CONFIG_DIRS DESKTOP_SESSION GDMSESSION \
    GNOME_DESKTOP_SESSION_ID GNOME_SETUP_DISPLAY KDE_FULL_SESSION KDE_SESSION_VERSION \
    KDE_SESSION_UID SESSION_MANAGER \
    DBUS_SESSION_BUS_ADDRESS DBUS_STARTER_ADDRESS DBUS_STARTER_BUS_TYPE AT_SPI_BUS_ADDRESS \
    DISPLAY XAUTHORITY WAYLAND_DISPLAY WAYLAND_SOCKET SWAYSOCK I3SOCK \
    GDK_BACKEND GDK_SCALE GDK_DPI_SCALE GTK_THEME GTK_MODULES GTK3_MODULES GTK_CSD GTK_USE_PORTAL \
    QT_QPA_PLATFORM QT_QPA_PLATFORMTHEME XCURSOR_THEME XCURSOR_SIZE
  # GTK's own compose-table input: no input-method module is loaded, none writes into HOME.
  export GTK_IM_MODULE=gtk-im-context-simple
  export GSETTINGS_BACKEND=memory
  export GIO_USE_VFS=local
  export HOME=$dir/home
  export XDG_RUNTIME_DIR=$dir/runtime
  mkdir -p "$HOME"
  [ -d "$XDG_RUNTIME_DIR" ] || mkdir -m 700 "$XDG_RUNTIME_DIR"
}

# write_bus_config FILE TYPE LISTEN EXTRA writes the configuration of a private bus that lets
# its clients own, call and watch anything; EXTRA is more of it, as XML.
write_bus_config () {
  cat > "$1" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>$2</type>
  <listen>$3</listen>
  <auth>EXTERNAL</auth>
  $4
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
}

# write_session_bus_config DIR writes DIR/session.conf, the configuration of a session bus
# that starts no installed service. A desktop portal, a settings daemon or a file-system service
# activated by the toolkit would change what the tests see and time; a test that needs a service
# starts it itself.
write_session_bus_config () {
  local dir=$1
  mkdir -p "$dir/services"
  write_bus_config "$dir/session.conf" session "unix:tmpdir=$dir" \
    "<keep_umask/><servicedir>$dir/services</servicedir>"
}

# Everything started in a desktop carries this mark in its environment, so that stop_marked can
# find and stop it even after its parent has gone (services the buses start are reparented).
desktop_mark="HUEVANE_DESKTOP_ID=$$.$RANDOM$RANDOM"
marked_processes () {
  local f p
  for f in $(grep -lzx "$desktop_mark" /proc/[0-9]*/environ 2>/dev/null); do
    p=${f#/proc/}
    echo "${p%/environ}"
  done
}
# stop_marked stops every process that carries the mark (stop_processes), then in the same way
# those that they were still starting as they went (a compositor's Xwayland).
stop_marked () {
  # shellcheck disable=SC2046 # one process id a word
  stop_processes $(marked_processes)
  # shellcheck disable=SC2046
  stop_processes $(marked_processes)
}

# Inside a desktop's D-Bus session: the accessibility bus, its process added to pids.
start_accessibility_bus () {
  if [ -x /usr/libexec/at-spi-bus-launcher ]; then
    /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
    pids+=($!)
  fi
}

# wait_for [--while PID] SECONDS COMMAND [ARG...] runs the command every 25 ms until it succeeds
# (0), the seconds have passed (1), or the process PID has ended (1). A loaded machine may take
# many seconds over each step of a desktop's start.
wait_for () {
  local pid=
  if [ "$1" = --while ]; then
    pid=$2
    shift 2
  fi
  local deadline=$((SECONDS + $1))
  shift
  while :; do
    "$@" && return 0
    [ -z "$pid" ] || kill -0 "$pid" 2>/dev/null || return 1
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.025
  done
}

# on_bus NAME: true when NAME has an owner on the session bus.
on_bus () {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q 'boolean true'
}

# without_desktop REASON COMMAND [ARG...] runs the command alone in the test environment, told
# why it has no desktop, so that its tests skip rather than fail; exits with its status.
without_desktop () {
  local why=$1 dir status
  shift
  echo "$(basename "$0" .sh): $why; the command runs without a desktop" >&2
  dir=$(mktemp -d)
  use_test_environment "$dir"
  status=0
  HUEVANE_DESKTOP_UNAVAILABLE=$why "$@" || status=$?
  rm -rf "$dir"
  exit $status
}

# take_display START [ARG...] calls START ARG... N for each X display number N from 90 on whose
# lock file and socket are absent, until one call succeeds: START has then started a server
# that holds display N, and take_display sets display=:N. Several runs may look at once: START
# fails when another run took the number first, and the next is tried.
take_display () {
  local n
  for n in $(seq 90 400); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    if "$@" "$n"; then
      # shellcheck disable=SC2034 # the caller's
      display=:$n
      return 0
    fi
  done
  return 1
}

# stage_of ARG... prints the stage the script runs in: "outside" as it was called, or the
# stage it entered by running itself again as "SCRIPT --stage=NAME ARG..." with
# HUEVANE_DESKTOP_STAGE=NAME in its environment ("inner" from run_in_session; with-gnome.sh
# has a stage of its own between the two).
stage_of () {
  case "${1:-}" in
    --stage=?*)
      if [ "${1#--stage=}" = "${HUEVANE_DESKTOP_STAGE:-}" ]; then
        echo "$HUEVANE_DESKTOP_STAGE"
        return 0
      fi
      ;;
  esac
  echo outside
}

# run_in_session DIR ARG... writes DIR/session.conf (a session bus that starts no installed
# service), and runs this script again inside that session in the stage "inner", with
# HUEVANE_DESKTOP_DIR=DIR; exits with its status. In the background, so that a signal to this
# script is handled at once, not after the command.
run_in_session () {
  local dir=$1
  shift
  write_session_bus_config "$dir"
  env "$desktop_mark" HUEVANE_DESKTOP_STAGE=inner HUEVANE_DESKTOP_DIR="$dir" \
    dbus-run-session --config-file="$dir/session.conf" -- "$0" --stage=inner "$@" \
    <&0 2> >(grep -v -e 'fd limit' -e 'monitor' >&2) &
  wait $!
  exit $?
}
