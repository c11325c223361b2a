#!/usr/bin/env python3
"""End-to-end test of the wallpaper at start: the real program on a private X
server with a window manager. A plain X11 session keeps no wallpaper across a
log-in, so the program puts the picture WIN.INI names back on the root window
as it starts, with its placement, long before its first change; a GNOME
session keeps its own (in dconf), which the program leaves alone. Reading a
large picture for the root does not hold the window back.

    test_start_wallpaper.py --wallturn PROGRAM --artifacts DIR

Exits 77 (skipped) when a tool it needs is not installed; under CI=true that
is a failure (exit code 1).
"""
import os
import subprocess
import sys
import time
import unittest

from bitmap import write_bitmap, write_gradient
from options_layout import EXIT_BUTTON, OK_BUTTON
from program_home import make_program_home, program_environment
from x_session import SCREEN_HEIGHT, SCREEN_WIDTH, needs, run_tests, stop, wait_until

HERE = os.path.dirname(os.path.abspath(__file__))
ARGS = None
SESSION = None

# A picture of 2 : 1 on the 4 : 3 screen, with a band of its own colour at
# each side: filled, the bands are cut off evenly (each is less than the
# overflow on its side) and the red and blue halves meet at the screen's
# middle; centred, stretched, fit or tiled, a band or black shows.
PICTURE_SIZE = (40, 20)
RED, BLUE, GREEN, YELLOW, BLACK = (220, 30, 30), (30, 40, 210), (20, 200, 40), (230, 220, 20), (0, 0, 0)


def edged_pixel(x, y):
    if x < 4:
        return GREEN
    if x >= PICTURE_SIZE[0] - 4:
        return YELLOW
    return RED if x < PICTURE_SIZE[0] // 2 else BLUE


def near(pixel, colour, tolerance=12):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))


class StartWallpaperTest(unittest.TestCase):
    def setUp(self):
        self.work, self.images = make_program_home(self, "wallturn-e2e-start-")
        self.settings = os.path.join(self.work, "config", "wallturn")
        write_bitmap(os.path.join(self.images, "edged.bmp"), *PICTURE_SIZE, edged_pixel)
        # The first change would come an hour after the start.
        with open(os.path.join(self.settings, "wallturn.ini"), "w", encoding="utf-8") as ini:
            ini.write("[Settings]\nScrollTime=60\n")
        self.logs = []
        # A session that has shown no wallpaper yet.
        for atom in ("_XROOTPMAP_ID", "ESETROOT_PMAP_ID"):
            SESSION.run("xprop", "-root", "-remove", atom, check=False)

    def name_in_win_ini(self, name, style):
        with open(os.path.join(self.settings, "WIN.INI"), "w", encoding="utf-8") as ini:
            ini.write("[Desktop]\nTileWallpaper=0\nWallpaperStyle=%d\nwallpaper=%s/%s\n" % (style, self.images, name))

    def environment(self, **extra):
        env = program_environment(SESSION, self.work)
        env.update(extra)
        return {name: value for name, value in env.items() if value is not None}

    def start(self, env):
        log_path = os.path.join(ARGS.artifacts, "%s-%d.log" % (self._testMethodName, len(self.logs)))
        log = open(log_path, "wb")
        self.addCleanup(log.close)
        process = subprocess.Popen([ARGS.wallturn], env=env, stdout=log, stderr=log)
        self.addCleanup(stop, process)
        self.logs.append(log_path)
        return process

    def said(self, index=-1):
        with open(self.logs[index], encoding="utf-8", errors="replace") as text:
            return text.read()

    def options_window(self, process):
        """The options window once it shows drawn, and the height of its menu bar."""
        window, menu_height = SESSION.options_window(process, self.said)
        SESSION.wait_drawn(window)
        return window, menu_height

    def click(self, window, menu_height, place):
        SESSION.focus(window)
        SESSION.click(window, place[0], place[1] + menu_height)

    def end_with_exit(self, process, window, menu_height):
        self.click(window, menu_height, EXIT_BUTTON)
        try:
            self.assertEqual(process.wait(10), 0, "the exit code after Exit")
        except subprocess.TimeoutExpired:
            self.fail("wallturn did not end within 10 s of Exit")

    @staticmethod
    def root_pixmap():
        shown = SESSION.xprop_root("_XROOTPMAP_ID")
        return shown if "pixmap id #" in shown else None


class PlainX11Session(StartWallpaperTest):
    def test_the_named_picture_is_back_on_the_root_with_its_placement_at_start(self):
        self.name_in_win_ini("edged.bmp", 10)
        process = self.start(self.environment())
        wait_until(self.root_pixmap, 10, "the picture on the root window, with no change asked for")
        root = SESSION.screenshot()
        root.save_png(os.path.join(ARGS.artifacts, "start-wallpaper-fill.png"))
        # Above the options window, which shows in the middle of the screen;
        # the picture's columns run the whole height.
        middle_x, above_window = SCREEN_WIDTH // 2, 100
        # (where, colour, what it shows)
        expected = [
            ((2, 2), RED, "the top-left corner: covered, the green band cut off"),
            ((2, SCREEN_HEIGHT - 3), RED, "the bottom-left corner"),
            ((SCREEN_WIDTH - 3, 2), BLUE, "the top-right corner, the yellow band cut off"),
            ((SCREEN_WIDTH - 3, SCREEN_HEIGHT - 3), BLUE, "the bottom-right corner"),
            ((middle_x - 30, above_window), RED, "left of the middle"),
            ((middle_x + 30, above_window), BLUE, "right of the middle"),
        ]
        for (x, y), colour, what in expected:
            self.assertTrue(near(root.pixel(x, y), colour), "%s: %s at (%d, %d), not %s"
                            % (what, root.pixel(x, y), x, y, colour))
        # The cut is even: the halves meet at the middle (blended over a
        # picture's pixel, 38 of the screen's, either side).
        meets = next(x for x in range(SCREEN_WIDTH) if root.pixel(x, above_window)[2] > root.pixel(x, above_window)[0])
        self.assertLessEqual(abs(meets - middle_x), 2, "the halves meet at x = %d" % meets)
        self.assertEqual(self.said(), "", "a picture put back says nothing")
        # The window came as it always does, and the program goes on.
        window, menu_height = self.options_window(process)
        self.end_with_exit(process, window, menu_height)

    def test_a_missing_picture_is_told_in_one_line_and_nothing_else(self):
        self.name_in_win_ini("gone.bmp", 10)
        # The list shows the folder's pictures all the same.
        process = self.start(self.environment())
        window, menu_height = self.options_window(process)
        wait_until(lambda: self.said(), 10, "the line about the picture at start")
        lines = self.said().splitlines()
        self.assertEqual(len(lines), 1, self.said())
        self.assertTrue(lines[0].startswith("wallturn: ") and "gone.bmp" in lines[0]
                        and lines[0].endswith("the wallpaper was not changed"), lines[0])
        self.assertIsNone(self.root_pixmap(), "the root window is left as it was")
        self.assertIsNone(process.poll(), "wallturn goes on")
        # No box came: the window's own Exit still ends the program.
        self.end_with_exit(process, window, menu_height)

    def test_a_large_picture_put_back_does_not_hold_the_window_back(self):
        self.name_in_win_ini("edged.bmp", 10)
        started = time.monotonic()
        process = self.start(self.environment())
        window, menu_height = self.options_window(process)
        small = time.monotonic() - started
        wait_until(self.root_pixmap, 10, "the small picture on the root window")
        self.end_with_exit(process, window, menu_height)
        for atom in ("_XROOTPMAP_ID", "ESETROOT_PMAP_ID"):
            SESSION.run("xprop", "-root", "-remove", atom, check=False)

        # 72 MB to read through and scale for the root, and again for the preview.
        write_gradient(os.path.join(self.images, "large.bmp"), 6000, 4000)
        self.name_in_win_ini("large.bmp", 10)
        started = time.monotonic()
        process = self.start(self.environment())
        window, menu_height = self.options_window(process)
        large = time.monotonic() - started
        print("the window showed drawn %.2f s after the start with a 6000 x 4000 picture to put back, %.2f s with "
              "a 40 x 20 one" % (large, small))
        self.assertLess(large - small, 2.0, "putting a large picture back held the window back")
        wait_until(self.root_pixmap, 20, "the large picture on the root window")
        self.end_with_exit(process, window, menu_height)


class GnomeSession(StartWallpaperTest):
    """GNOME keeps its wallpaper in dconf, on the session bus."""

    def setUp(self):
        super().setUp()
        needs("dbus-daemon")
        needs("gsettings")
        if not os.path.exists("/usr/libexec/dconf-service"):
            message = "dconf-service is not installed (scripts/deps.sh test installs it)"
            if os.environ.get("CI") == "true":
                raise AssertionError(message)
            raise unittest.SkipTest(message)
        # A bus of the test's own, from the session configuration, which
        # starts dconf's service when it is first asked for.
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address"],
                               env=self.gnome_environment(), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.addCleanup(stop, bus)
        self.bus_address = bus.stdout.readline().decode().strip()
        self.assertTrue(self.bus_address, "the session bus gave no address")

    def gnome_environment(self, **extra):
        return self.environment(XDG_CURRENT_DESKTOP="GNOME", GSETTINGS_BACKEND=None, **extra)

    def picture_uri(self):
        env = self.gnome_environment(DBUS_SESSION_BUS_ADDRESS=self.bus_address)
        return subprocess.run(["gsettings", "get", "org.gnome.desktop.background", "picture-uri"], env=env,
                              capture_output=True, text=True, timeout=20, check=True).stdout.strip()

    def test_nothing_is_written_at_start(self):
        self.name_in_win_ini("edged.bmp", 10)
        default = self.picture_uri()
        dconf_file = os.path.join(self.work, "config", "dconf", "user")
        process = self.start(self.gnome_environment(DBUS_SESSION_BUS_ADDRESS=self.bus_address))
        window, menu_height = self.options_window(process)
        # The restore on a plain X11 session shows within a second of the
        # window; given as long again, nothing may have come here.
        time.sleep(2)
        self.assertFalse(os.path.exists(dconf_file), "dconf was written at start")
        self.assertEqual(self.picture_uri(), default)
        self.assertIsNone(self.root_pixmap(), "the root window was drawn at start")
        self.assertEqual(self.said(), "")
        # The same session takes a change: OK writes the picture there.
        self.click(window, menu_height, OK_BUTTON)
        wait_until(lambda: "edged.bmp" in self.picture_uri(), 10, "OK to set the picture in dconf")
        self.assertTrue(os.path.exists(dconf_file), "the change went to dconf")


def main():
    return run_tests(__doc__, os.path.join(HERE, "openbox-rc.xml"), globals())


if __name__ == "__main__":
    sys.exit(main())
