#!/usr/bin/python3
"""Answers, on the session bus, which user units exist, as the service manager of a GNOME
session does for GNOME Shell, which asks it whether the input method daemon runs as a unit.
The shell starts ibus-daemon itself only where the answer is no, and it does so from a fork
whose child runs script code before its exec: when another of the shell's threads holds
GLib's type lock at that moment, the child waits for it for ever and the shell with it. In a
GNOME session the unit exists and the shell starts nothing; with-gnome.sh starts the daemon
as the unit would.

  gnome-user-units.py UNIT...

Runs until the bus goes away. Every other request to the service manager fails, as it does
where no unit of that name exists."""

import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

INTERFACE = """
<node>
  <interface name="org.freedesktop.systemd1.Manager">
    <method name="GetUnit">
      <arg name="name" type="s" direction="in"/>
      <arg name="unit" type="o" direction="out"/>
    </method>
  </interface>
</node>
"""


def unit_path(name):
    """systemd's bus path of a unit: every byte but letters and digits as _XX."""
    return "/org/freedesktop/systemd1/unit/" + "".join(
        c if c.isascii() and c.isalnum() else "_%02x" % ord(c) for c in name
    )


def main():
    units = set(sys.argv[1:])
    loop = GLib.MainLoop()

    def on_call(connection, sender, path, interface, method, parameters, invocation):
        (name,) = parameters.unpack()
        if method == "GetUnit" and name in units:
            invocation.return_value(GLib.Variant("(o)", (unit_path(name),)))
        else:
            invocation.return_dbus_error(
                "org.freedesktop.systemd1.NoSuchUnit", "Unit %s not loaded." % name
            )

    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.set_exit_on_close(False)
    bus.connect("closed", lambda *_: loop.quit())
    node = Gio.DBusNodeInfo.new_for_xml(INTERFACE)
    bus.register_object("/org/freedesktop/systemd1", node.interfaces[0], on_call, None, None)
    Gio.bus_own_name_on_connection(
        bus, "org.freedesktop.systemd1", Gio.BusNameOwnerFlags.NONE, None, lambda *_: loop.quit()
    )
    loop.run()


if __name__ == "__main__":
    main()
