# Sourced by the private desktops (with-desktop.sh, with-wayland.sh).
#
# write_session_bus_config DIR writes DIR/session.conf, the configuration of a session bus
# that starts no installed service. A desktop portal, a settings daemon or a file-system service
# activated by the toolkit would change what the tests see and time; a test that needs a service
# starts it itself.
write_session_bus_config () {
  local dir=$1
  mkdir -p "$dir/services"
  cat > "$dir/session.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:tmpdir=$dir</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$dir/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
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
