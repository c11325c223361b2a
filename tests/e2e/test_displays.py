#!/usr/bin/env python3
"""End-to-end test of wallturn on the displays it may be started on: X
screens of 8, 16 and 24 bits a pixel, no display at all, and a display that
is not there. Where it can draw, its window shows drawn and its Exit button
ends it with exit code 0; where it cannot, it says why in one line on
standard error and ends with exit code 1.

    test_displays.py --wallturn PROGRAM --artifacts DIR

Exits 77 (skipped) when the X tools it needs are not installed; under CI=true
that is a failure (exit code 1).
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from options_layout import EXIT_BUTTON
from x_session import XSession, missing_tools, parse_test_arguments, stop

SKIPPED = 1 if os.environ.get("CI") == "true" else 77
HERE = os.path.dirname(os.path.abspath(__file__))
ARGS = None

DRAWN = None  # the window shows and is drawn
NO_DISPLAY = "wallturn: cannot show a window: no display is named (neither DISPLAY nor WAYLAND_DISPLAY is set)"
NOT_THERE = "wallturn: cannot show a window: no display could be opened (DISPLAY=%s, WAYLAND_DISPLAY unset)"
EIGHT_BITS = ("wallturn: cannot show a window: the X display %s shows 8-bit PseudoColor pixels, and Wallturn draws "
              "only in true colour of 15 to 32 bits")

# (what the program is started on, the X screen's depth or None for no X
# server, what it must do: DRAWN or its one line with %s for DISPLAY)
CASES = [
    ("an 8-bit PseudoColor screen", 8, EIGHT_BITS),
    ("a 16-bit screen", 16, DRAWN),
    ("a 24-bit screen", 24, DRAWN),
    ("no display at all", None, NO_DISPLAY),
    ("a display no server is there for", None, NOT_THERE),
]


def free_display():
    """A display number no X server has taken, far above those Xvfb picks."""
    for number in range(4000, 5000):
        if not any(os.path.exists(path % number) for path in ("/tmp/.X11-unix/X%d", "/tmp/.X%d-lock")):
            return ":%d" % number
    raise AssertionError("no free display number")


class Displays(unittest.TestCase):
    # A line that differs is shown whole: what came after it is the finding.
    maxDiff = None

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="wallturn-e2e-displays-")
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)
        for folder in ("home", "config", "run", "tmp"):
            os.makedirs(os.path.join(self.work, folder), mode=0o700)

    def environment(self, display):
        """Nothing of the user's desktop: the display named, or none, and no session bus."""
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C.UTF-8",
            "HOME": os.path.join(self.work, "home"),
            "XDG_CONFIG_HOME": os.path.join(self.work, "config"),
            "XDG_RUNTIME_DIR": os.path.join(self.work, "run"),
            "TMPDIR": os.path.join(self.work, "tmp"),
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(self.work, "no-bus"),
        }
        if display:
            env["DISPLAY"] = display
        return env

    def start(self, name, display):
        log = open(os.path.join(ARGS.artifacts, "displays-%s.log" % name.replace(" ", "-")), "w+b")
        self.addCleanup(log.close)
        process = subprocess.Popen([ARGS.wallturn], env=self.environment(display), stdout=log, stderr=log)
        self.addCleanup(stop, process)
        return process, log

    @staticmethod
    def said(log):
        log.flush()
        log.seek(0)
        return log.read().decode("utf-8", "replace")

    def assert_refused(self, process, log, line):
        try:
            code = process.wait(20)
        except subprocess.TimeoutExpired:
            self.fail("wallturn neither showed its window nor ended within 20 s")
        self.assertEqual((code, self.said(log)), (1, line + "\n"), "exit code 1 and the one line")

    def assert_drawn_and_exits(self, session, process, log, screenshot):
        window, menu_height = session.options_window(process, lambda: self.said(log))
        session.wait_drawn(window)
        session.screenshot().save_png(os.path.join(ARGS.artifacts, screenshot))
        session.click(window, EXIT_BUTTON[0], EXIT_BUTTON[1] + menu_height)
        try:
            code = process.wait(10)
        except subprocess.TimeoutExpired:
            self.fail("wallturn did not end within 10 s of its Exit button")
        self.assertEqual(code, 0)
        self.assertNotIn("cannot show a window", self.said(log))

    def test_each_display_is_drawn_on_or_refused_in_one_line(self):
        for name, depth, expected in CASES:
            with self.subTest(display=name):
                if depth is None:
                    display = free_display() if expected == NOT_THERE else None
                    process, log = self.start(name, display)
                    self.assert_refused(process, log, expected % display if display else expected)
                    continue
                session_dir = tempfile.mkdtemp(prefix="wallturn-e2e-x-", dir=self.work)
                session = XSession(session_dir, os.path.join(HERE, "openbox-rc.xml"), depth=depth)
                try:
                    process, log = self.start(name, session.display)
                    if expected is DRAWN:
                        self.assert_drawn_and_exits(session, process, log, "displays-%d-bits.png" % depth)
                    else:
                        self.assert_refused(process, log, expected % session.display)
                finally:
                    session.close()


def main():
    global ARGS
    ARGS, rest = parse_test_arguments(__doc__)
    missing = missing_tools()
    if missing:
        print("SKIPPED: the end-to-end test needs %s (scripts/deps.sh test installs them)" % ", ".join(missing))
        return SKIPPED
    os.makedirs(ARGS.artifacts, exist_ok=True)
    program = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
