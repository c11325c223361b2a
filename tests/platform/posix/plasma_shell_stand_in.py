#!/usr/bin/python3
"""Stands in for the Plasma shell on a private session bus: owns the name
org.kde.plasmashell, serves org.kde.PlasmaShell.evaluateScript on
/PlasmaShell and appends every script it receives to the file named by its
first argument (each script followed by a NUL byte), and its process id to
that name with ".pid". A second argument changes its answer: "refuse:TEXT"
fails every script with TEXT as the real shell does (locked widgets, a
kiosk policy), "silent" takes the call and never answers, and
"answer-bytes:N" and "refuse-bytes:N" answer or fail with a text of N bytes,
as a shell gone wrong might. Prints the bus address once it is ready and
ends when its standard input closes."""
import os
import sys

import dbus
import dbus.service

from stand_in_bus import serve


class Refusal(dbus.exceptions.DBusException):
    _dbus_error_name = "org.freedesktop.DBus.Error.Failed"


class PlasmaShell(dbus.service.Object):
    def __init__(self, bus, record, mode):
        super().__init__(bus, "/PlasmaShell")
        self._record = record
        self._mode = mode
        self._unanswered = []

    # As Plasma 5.27's shell: the answer is what the script printed.
    @dbus.service.method("org.kde.PlasmaShell", in_signature="s", out_signature="s",
                         async_callbacks=("answer", "fail"))
    def evaluateScript(self, script, answer, fail):
        with open(self._record, "ab") as out:
            out.write(script.encode("utf-8") + b"\0")
        if self._mode.startswith("refuse:"):
            fail(Refusal(self._mode[len("refuse:"):]))
        elif self._mode == "silent":
            self._unanswered.append(answer)
        elif self._mode.startswith("answer-bytes:"):
            answer("x" * int(self._mode[len("answer-bytes:"):]))
        elif self._mode.startswith("refuse-bytes:"):
            fail(Refusal("x" * int(self._mode[len("refuse-bytes:"):])))
        else:
            answer("")


def main():
    def make(bus):
        name = dbus.service.BusName("org.kde.plasmashell", bus)
        shell = PlasmaShell(bus, sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else "answer")
        with open(sys.argv[1] + ".pid", "w") as out:
            out.write(str(os.getpid()))
        return name, shell
    serve(make)


if __name__ == "__main__":
    main()
