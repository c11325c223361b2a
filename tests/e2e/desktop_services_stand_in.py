#!/usr/bin/python3
"""Stands in, on a private session bus, for the two services a desktop with
a global menu and a panel offers a program: the menu registrar
(com.canonical.AppMenu.Registrar, to which a program exporting its menu bar
registers its window) and the StatusNotifierItem watcher of a panel that
shows icons. Every registration is appended as a line to the file named by
the first argument ("window ID PATH", "item SERVICE"). Prints "ready" once
both names are owned, and ends when its standard input closes."""
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib


class Recorder:
    def __init__(self, path):
        self._path = path

    def line(self, text):
        with open(self._path, "a", encoding="utf-8") as out:
            out.write(text + "\n")


class Registrar(dbus.service.Object):
    def __init__(self, bus, record):
        super().__init__(bus, "/com/canonical/AppMenu/Registrar")
        self._record = record

    @dbus.service.method("com.canonical.AppMenu.Registrar", in_signature="uo", out_signature="")
    def RegisterWindow(self, window, path):
        self._record.line("window %d %s" % (window, path))


class Watcher(dbus.service.Object):
    def __init__(self, bus, record):
        super().__init__(bus, "/StatusNotifierWatcher")
        self._record = record

    @dbus.service.method("org.kde.StatusNotifierWatcher", in_signature="s", out_signature="")
    def RegisterStatusNotifierItem(self, service):
        self._record.line("item %s" % service)

    @dbus.service.method("org.freedesktop.DBus.Properties", in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return dbus.Boolean(True, variant_level=1)


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    record = Recorder(sys.argv[1])
    services = [Registrar(bus, record), Watcher(bus, record)]
    names = [dbus.service.BusName(name, bus)
             for name in ("com.canonical.AppMenu.Registrar", "org.kde.StatusNotifierWatcher")]
    loop = GLib.MainLoop()
    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP | GLib.IO_ERR, lambda *_: loop.quit())
    print("ready", flush=True)
    loop.run()
    del names, services


if __name__ == "__main__":
    main()
