#!/usr/bin/python3
"""Stand-in file manager on the session bus: owns org.freedesktop.FileManager1
and appends each ShowItems call (the URIs, one per line) to the file named by
the first argument. Prints "ready" once the name is owned."""
import sys

from gi.repository import Gio, GLib

XML = """
<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowItems">
      <arg type="as" name="uris" direction="in"/>
      <arg type="s" name="startupId" direction="in"/>
    </method>
  </interface>
</node>
"""

record = sys.argv[1]
info = Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0]
loop = GLib.MainLoop()


def on_call(conn, sender, path, iface, method, params, invocation):
    uris, _startup = params.unpack()
    with open(record, "a", encoding="utf-8") as out:
        for uri in uris:
            out.write(uri + "\n")
    invocation.return_value(None)


def on_bus(conn, name):
    conn.register_object("/org/freedesktop/FileManager1", info, on_call, None, None)


def on_name(conn, name):
    print("ready", flush=True)


Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.FileManager1", Gio.BusNameOwnerFlags.NONE,
                 on_bus, on_name, lambda *a: loop.quit())
loop.run()
