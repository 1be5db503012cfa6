# Sourced by the private desktops (with-desktop.sh, with-wayland.sh, with-gnome.sh) and by
# with-test-environment.sh.
#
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
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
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
#   stop_marked [SIGNAL]      (TERM unless given)
stop_marked () {
  local f p
  for f in $(grep -lzx "$desktop_mark" /proc/[0-9]*/environ 2>/dev/null); do
    p=${f#/proc/}
    kill "-${1:-TERM}" "${p%/environ}" 2>/dev/null
  done
}

# Stops the given child processes and waits for them; one still there after two seconds (an
# accessibility bus caught half-way through its start) is killed outright.
stop_and_wait () {
  [ $# -gt 0 ] || return 0
  kill "$@" 2>/dev/null
  (sleep 2; kill -KILL "$@" 2>/dev/null) &
  local watchdog=$!
  wait "$@" 2>/dev/null
  kill "$watchdog" 2>/dev/null
}

# Inside a desktop's D-Bus session: the accessibility bus, its process added to pids.
start_accessibility_bus () {
  if [ -x /usr/libexec/at-spi-bus-launcher ]; then
    /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
    pids+=($!)
  fi
}
