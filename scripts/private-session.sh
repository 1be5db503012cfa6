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
stop_marked () {
  local f p
  for f in $(grep -lzx "$desktop_mark" /proc/[0-9]*/environ 2>/dev/null); do
    p=${f#/proc/}
    kill "${p%/environ}" 2>/dev/null
  done
}
