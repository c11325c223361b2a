#!/usr/bin/python3
"""A client of xfconf's D-Bus interface for the tests, independent of the
program's: "get CHANNEL PROPERTY" prints the value, "set CHANNEL PROPERTY
int|string VALUE" sets it, "list CHANNEL" prints every property, one a
line. Ends with 1 when the property or channel is missing."""
import sys

import dbus


def main():
    xfconf = dbus.Interface(dbus.SessionBus().get_object("org.xfce.Xfconf", "/org/xfce/Xfconf"), "org.xfce.Xfconf")
    command, channel = sys.argv[1], sys.argv[2]
    try:
        if command == "get":
            value = xfconf.GetProperty(channel, sys.argv[3])
            sys.stdout.buffer.write(str(value).encode("utf-8") + b"\n")
        elif command == "set":
            kind, text = sys.argv[4], sys.argv[5]
            xfconf.SetProperty(channel, sys.argv[3], dbus.Int32(int(text)) if kind == "int" else dbus.String(text))
        elif command == "list":
            for name in sorted(xfconf.GetAllProperties(channel, "/")):
                print(name)
    except dbus.exceptions.DBusException as error:
        print(error.get_dbus_message(), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
