"""What the stand-ins of desktop services share: they run on the private
session bus dbus-run-session gives them, tell the test its address once
their names are owned, and end when their standard input closes."""
import os
import sys

import dbus
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib


def serve(make):
    """make(bus) puts the service on the bus and gives what must live while it runs."""
    DBusGMainLoop(set_as_default=True)
    kept = make(dbus.SessionBus())
    loop = GLib.MainLoop()
    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP | GLib.IO_ERR, lambda *_: loop.quit())
    print(os.environ["DBUS_SESSION_BUS_ADDRESS"], flush=True)
    loop.run()
    del kept
