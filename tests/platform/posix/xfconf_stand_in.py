#!/usr/bin/python3
"""Stands in for xfconf's daemon on a private session bus, as a daemon gone
wrong might be: owns org.xfce.Xfconf and answers GetAllProperties for the
xfce4-desktop channel with the number of properties its arguments give,
"PICTURES OTHERS": PICTURES picture properties (/backdrop/screen0/monitorN/
workspace0/last-image) and OTHERS further ones. Every SetProperty call is
answered and appended as a line to the file named by the third argument.
Prints the bus address once it is ready and ends when its standard input
closes."""
import sys

import dbus
import dbus.service

from stand_in_bus import serve


class Xfconf(dbus.service.Object):
    def __init__(self, bus, pictures, others, record):
        super().__init__(bus, "/org/xfce/Xfconf")
        properties = {"/backdrop/screen0/monitor%d/workspace0/last-image" % n: dbus.String("/old.png", variant_level=1)
                      for n in range(pictures)}
        properties.update({"/backdrop/screen0/monitor0/setting%d" % n: dbus.Int32(n, variant_level=1)
                           for n in range(others)})
        self._properties = dbus.Dictionary(properties, signature="sv")
        self._record = record

    @dbus.service.method("org.xfce.Xfconf", in_signature="ss", out_signature="a{sv}")
    def GetAllProperties(self, channel, base):
        return self._properties

    @dbus.service.method("org.xfce.Xfconf", in_signature="ssv", out_signature="")
    def SetProperty(self, channel, name, value):
        with open(self._record, "a", encoding="utf-8") as out:
            out.write("%s %s\n" % (name, value))


def main():
    def make(bus):
        xfconf = Xfconf(bus, int(sys.argv[1]), int(sys.argv[2]), sys.argv[3])
        return dbus.service.BusName("org.xfce.Xfconf", bus), xfconf
    serve(make)


if __name__ == "__main__":
    main()
