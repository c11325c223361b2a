#!/usr/bin/env python3
"""End-to-end test of wallturn on Wayland: the real program on a headless sway,
with waybar as the notification area started after it, driven by a virtual
keyboard (wtype) and checked through sway's own view of its windows, the
StatusNotifierItem on the session bus and screenshots (grim).

    test_sway.py --wallturn PROGRAM --artifacts DIR

sway, waybar and the program run as an unprivileged user made for the test
(wallturn-e2e) when the test runs as root, with a session bus of their own.
Exits 77 (skipped) when a tool is missing, and fails instead under CI=true.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from bitmap import write_bitmap
from unprivileged import as_user, give_to, test_user
from x_session import parse_test_arguments, stop, wait_until

SKIPPED = 77
REQUIRED_TOOLS = ("sway", "swaymsg", "swaybg", "waybar", "grim", "wtype", "dbus-daemon", "gdbus", "convert")
SCREEN_WIDTH, SCREEN_HEIGHT = 1024, 768
BAR_HEIGHT = 26
ARGS = None
SESSION = None

WALLPAPER_COLOUR = (30, 160, 40)
PICTURE_SIZE = (8, 6)
THIRDS = ((200, 30, 30), (30, 160, 40), (40, 60, 210))


def is_icon_red(pixel):
    r, g, b = pixel
    return r >= 150 and g <= 90 and b <= 90


class WaylandSession:
    """A session bus and a headless sway, both run as the test's user."""

    def __init__(self):
        self.processes = []
        self.user = test_user()
        self.dir = tempfile.mkdtemp(prefix="wallturn-sway-")
        os.chmod(self.dir, 0o700)
        if self.user:
            os.chown(self.dir, self.user.pw_uid, self.user.pw_gid)
        try:
            self.bus = self._start_bus()
            self._start_sway()
        except BaseException:
            self.close()
            raise

    def path(self, name):
        return os.path.join(self.dir, name)

    def as_user(self, command):
        return as_user(self.user, command)

    def environment(self, extra=None):
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.dir, "LANG": "C.UTF-8",
               "XDG_RUNTIME_DIR": self.dir, "XDG_CONFIG_HOME": self.path("config"),
               "XDG_CURRENT_DESKTOP": "sway"}
        if hasattr(self, "bus"):
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus
        if hasattr(self, "swaysock"):
            env.update({"WAYLAND_DISPLAY": "wayland-1", "SWAYSOCK": self.swaysock})
        env.update(extra or {})
        return env

    def spawn(self, name, *command, extra=None):
        log = open(os.path.join(ARGS.artifacts, "sway-%s.log" % name), "wb")
        process = subprocess.Popen(self.as_user(command), env=self.environment(extra), cwd=self.dir,
                                   stdout=log, stderr=subprocess.STDOUT)
        log.close()
        self.processes.append(process)
        return process

    def run(self, *command, check=True):
        result = subprocess.run(self.as_user(command), env=self.environment(), cwd=self.dir, capture_output=True,
                                text=True, timeout=20)
        if check and result.returncode != 0:
            raise AssertionError("%s failed (%d): %s" % (" ".join(command), result.returncode, result.stderr))
        return result.stdout

    def _start_bus(self):
        config = self.path("bus.conf")
        with open(config, "w", encoding="utf-8") as out:
            out.write("<busconfig><type>session</type><listen>unix:path=%s</listen>"
                      "<policy context='default'><allow send_destination='*' eavesdrop='true'/>"
                      "<allow eavesdrop='true'/><allow own='*'/></policy></busconfig>" % self.path("bus"))
        self.spawn("dbus", "dbus-daemon", "--nofork", "--config-file=" + config)
        wait_until(lambda: os.path.exists(self.path("bus")), 10, "the session bus")
        return "unix:path=" + self.path("bus")

    def _start_sway(self):
        config = self.path("sway.conf")
        with open(config, "w", encoding="utf-8") as out:
            out.write("output HEADLESS-1 resolution %dx%d\n" % (SCREEN_WIDTH, SCREEN_HEIGHT))
            out.write("xwayland disable\n")
        self.spawn("sway", "sway", "--config", config,
                   extra={"WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_RENDERER": "pixman"})
        sockets = wait_until(lambda: [n for n in os.listdir(self.dir) if n.startswith("sway-ipc.")], 10,
                             "sway to start")
        self.swaysock = self.path(sockets[0])
        wait_until(lambda: os.path.exists(self.path("wayland-1")), 10, "sway's Wayland socket")

    def tree(self):
        return json.loads(self.run("swaymsg", "-t", "get_tree", "--raw"))

    def windows(self, pid):
        """sway's nodes of the program's windows that are shown."""
        found = []

        def walk(node):
            if node.get("pid") == pid and node.get("visible"):
                found.append(node)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)
        walk(self.tree())
        return found

    def screenshot(self, name):
        """The screen as grim takes it, saved as an artifact; read back as RGB rows."""
        shot = self.path("shot.png")
        self.run("grim", shot)
        target = os.path.join(ARGS.artifacts, name)
        shutil.copyfile(shot, target)
        raw = subprocess.run(["convert", shot, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
        return Screen(raw)

    def keys(self, *args):
        # wtype brings a keyboard of its own; the program hears keys from it
        # only once it has taken that keyboard, so the keys wait a little.
        self.run("wtype", "-s", "800", *args)

    def bus_call(self, destination, path, method, *args):
        return self.run("gdbus", "call", "--session", "--dest", destination, "--object-path", path,
                        "--method", method, *args)

    def close(self):
        for process in reversed(self.processes):
            stop(process)
        shutil.rmtree(self.dir, ignore_errors=True)


class Screen:
    def __init__(self, raw):
        self.raw = raw

    def pixel(self, x, y):
        offset = (y * SCREEN_WIDTH + x) * 3
        return tuple(self.raw[offset:offset + 3])


class Sway(unittest.TestCase):
    def setUp(self):
        self.config = SESSION.path("config")
        self.images = SESSION.path("pictures")
        for folder in (os.path.join(self.config, "wallturn"), self.images):
            os.makedirs(folder, exist_ok=True)
        for name, colour in (("a.bmp", (200, 30, 30)), ("b.bmp", WALLPAPER_COLOUR)):
            write_bitmap(os.path.join(self.images, name), *PICTURE_SIZE, lambda x, y, c=colour: c)
        with open(os.path.join(self.config, "wallturn", "WIN.INI"), "w", encoding="utf-8") as ini:
            ini.write("[Desktop]\nTileWallpaper=1\nwallpaper=%s/b.bmp\n" % self.images)
        give_to(SESSION.user, self.config, self.images)
        self.started = []

    def tearDown(self):
        for process in self.started:
            stop(process)

    def start(self, name, *command, extra=None):
        process = SESSION.spawn(name, *command, extra=extra)
        self.started.append(process)
        return process

    def start_wallturn(self):
        process = self.start("wallturn", ARGS.wallturn, extra={"QT_QPA_PLATFORM": "wayland"})
        window = wait_until(lambda: SESSION.windows(process.pid), 15, "the options window on sway")[0]
        return process, window

    def wait_hidden(self, process):
        wait_until(lambda: not SESSION.windows(process.pid), 5, "the options window to hide")

    def registered_items(self):
        reply = SESSION.run("gdbus", "call", "--session", "--dest", "org.kde.StatusNotifierWatcher",
                            "--object-path", "/StatusNotifierWatcher", "--method",
                            "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierWatcher",
                            "RegisteredStatusNotifierItems", check=False)
        return reply

    @staticmethod
    def watcher_present():
        return "true" in SESSION.run("gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                                     "--object-path", "/org/freedesktop/DBus", "--method",
                                     "org.freedesktop.DBus.NameHasOwner", "org.kde.StatusNotifierWatcher",
                                     check=False)

    def test_the_icon_shows_in_a_waybar_started_later_and_brings_the_window_back(self):
        # In order through the two pictures, for the menu's Next picture.
        settings = os.path.join(self.config, "wallturn", "wallturn.ini")
        with open(settings, "w", encoding="utf-8") as ini:
            ini.write("[Settings]\nScrollTime=60\nRandom=0\nImageDirectory=%s/\n" % self.images)
        self.addCleanup(os.remove, settings)
        give_to(SESSION.user, self.config)
        process, window = self.start_wallturn()
        # A fixed-size window floats on sway, which centres it as it first
        # maps it. On a loaded machine it has been seen to end up 11 pixels
        # above the middle, as if its first frame had been 22 pixels higher
        # (Qt's own title bar before sway's frame is agreed on, it seems).
        self.assertEqual(window.get("type"), "floating_con", "the fixed-size window floats")
        rect = window["rect"]
        self.assertLessEqual(abs(2 * rect["x"] + rect["width"] - SCREEN_WIDTH), 4, "centred across: %s" % rect)
        self.assertLessEqual(abs(2 * rect["y"] + rect["height"] - SCREEN_HEIGHT), 30, "centred down: %s" % rect)
        SESSION.screenshot("sway-options-window.png")
        SESSION.keys("-M", "alt", "a", "-m", "alt")
        wait_until(lambda: any(w.get("name", "").startswith("About") for w in SESSION.windows(process.pid)), 5,
                   "the About window")
        time.sleep(0.3)
        SESSION.screenshot("sway-about-window.png")
        SESSION.keys("-k", "Return")
        wait_until(lambda: not any(w.get("name", "").startswith("About") for w in SESSION.windows(process.pid)),
                   5, "the About window to close")
        SESSION.keys("-k", "Escape")  # Cancel
        self.wait_hidden(process)

        config = SESSION.path("waybar.json")
        with open(config, "w", encoding="utf-8") as out:
            json.dump({"layer": "top", "position": "top", "height": BAR_HEIGHT, "modules-right": ["tray"],
                       "tray": {"icon-size": 20}}, out)
        item = "org.kde.StatusNotifierItem-%d-1" % process.pid
        # Started after the program, then again after it ended: each time the
        # icon is registered within 2 s of the panel's watcher appearing.
        for showing in ("first", "restarted"):
            with self.subTest(panel=showing):
                waybar = self.start("waybar-" + showing, "waybar", "--config", config)
                wait_until(lambda: self.watcher_present(), 15, "waybar's watcher on the bus")
                wait_until(lambda: item in self.registered_items(), 2.0,
                           "the icon to be registered with the %s waybar" % showing)
                if showing == "first":
                    waybar.terminate()
                    waybar.wait(5)
                    wait_until(lambda: not self.watcher_present(), 5, "waybar's watcher to go")

        def icon_drawn():
            screen = SESSION.screenshot("sway-waybar-tray.png")
            return sum(1 for x in range(SCREEN_WIDTH - 60, SCREEN_WIDTH) for y in range(BAR_HEIGHT)
                       if is_icon_red(screen.pixel(x, y))) > 60
        wait_until(icon_drawn, 5, "the icon drawn in waybar", interval=0.3)
        self.assertIn("'Wallturn'", SESSION.bus_call(item, "/StatusNotifierItem", "org.freedesktop.DBus.Properties.Get",
                                                     "org.kde.StatusNotifierItem", "Title"))

        # What waybar does at a left click.
        SESSION.bus_call(item, "/StatusNotifierItem", "org.kde.StatusNotifierItem.Activate", "0", "0")
        wait_until(lambda: SESSION.windows(process.pid), 5, "the options window to come back")
        self.assertIsNone(process.poll())

        # The menu waybar draws at a right click, and a click on its first
        # entry as waybar sends it.
        menu = re.search(r"objectpath '([^']+)'", SESSION.bus_call(
            item, "/StatusNotifierItem", "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierItem", "Menu"))
        self.assertIsNotNone(menu, "the item names its menu")
        layout = SESSION.bus_call(item, menu.group(1), "com.canonical.dbusmenu.GetLayout", "--", "0", "-1", "[]")
        self.assertEqual(re.findall(r"'label': <'([^']*)'>", layout),
                         ["_Next picture", "_Previous picture", "_Pause", "_Options...", "E_xit"], layout)
        SESSION.bus_call(item, menu.group(1), "com.canonical.dbusmenu.Event", "--", "1", "clicked", "<0>", "0")
        wait_until(lambda: self.wallpaper() == "a.bmp", 5, "Next picture to change the wallpaper")

    def wallpaper(self):
        with open(os.path.join(self.config, "wallturn", "WIN.INI"), encoding="utf-8") as ini:
            for line in ini:
                if line.startswith("wallpaper="):
                    return os.path.basename(line.strip().partition("=")[2])
        return None

    def test_the_open_dialog_floats_above_the_options_window_and_gives_the_focus_back(self):
        process, window = self.start_wallturn()
        # From OK, the first control, eight Tabs lead to Browse...; Space presses it.
        SESSION.keys(*(["-k", "Tab"] * 8), "-k", "space")
        dialog = wait_until(lambda: [w for w in SESSION.windows(process.pid) if w.get("name") == "Open"], 5,
                            "the open dialog")[0]
        self.assertEqual(dialog.get("type"), "floating_con", "the dialog floats instead of being tiled")
        self.assertTrue(dialog.get("focused"), "the dialog has the focus")
        time.sleep(0.3)
        SESSION.screenshot("sway-open-dialog.png")
        SESSION.keys("-k", "Escape")
        wait_until(lambda: not [w for w in SESSION.windows(process.pid) if w.get("name") == "Open"], 5,
                   "the open dialog to close")
        wait_until(lambda: any(w.get("focused") for w in SESSION.windows(process.pid)
                               if w.get("id") == window.get("id")), 5, "the focus to come back")
        # The keyboard works at once: Escape is Cancel.
        SESSION.keys("-k", "Escape")
        self.wait_hidden(process)

    PLACES = ((5, 100), (500, 40), (1000, 700), (2, SCREEN_HEIGHT - 2))

    def shows_everywhere(self, colour, shot):
        screen = SESSION.screenshot(shot)
        return all(screen.pixel(x, y) == colour for x, y in self.PLACES)

    def paint_over(self):
        SESSION.run("swaymsg", "output * bg #404040 solid_color")
        wait_until(lambda: not any(SESSION.screenshot("sway-painted-over.png").pixel(x, y) == WALLPAPER_COLOUR
                                   for x, y in self.PLACES), 10, "sway's plain background", interval=0.3)

    def test_the_picture_win_ini_names_is_set_at_start(self):
        # As at a log-in: sway shows a plain background until told otherwise.
        self.paint_over()
        with open(os.path.join(self.config, "wallturn", "wallturn.ini"), "w", encoding="utf-8") as ini:
            ini.write("[Settings]\nScrollTime=60\n")
        self.addCleanup(os.remove, os.path.join(self.config, "wallturn", "wallturn.ini"))
        give_to(SESSION.user, self.config)
        # Tiled, as WIN.INI says: the 8 x 6 picture covers the screen to its
        # corners, where a centred one would leave the background there.
        self.start_wallturn()
        wait_until(lambda: self.shows_everywhere(WALLPAPER_COLOUR, "sway-at-start.png"), 10,
                   "sway to show b.bmp tiled with no change asked for", interval=0.3)

    def test_ok_changes_the_wallpaper_that_sway_shows(self):
        process, _ = self.start_wallturn()
        # What the start put back is painted over: OK's change must show.
        wait_until(lambda: self.shows_everywhere(WALLPAPER_COLOUR, "sway-start.png"), 10, "the picture put back",
                   interval=0.3)
        self.paint_over()
        SESSION.keys("-k", "Return")  # OK
        self.wait_hidden(process)

        def wallpaper_shown():
            screen = SESSION.screenshot("sway-wallpaper.png")
            return all(screen.pixel(x, y) == WALLPAPER_COLOUR for x, y in ((5, 100), (500, 400), (1000, 700)))
        wait_until(wallpaper_shown, 10, "sway to show b.bmp as the wallpaper", interval=0.3)

    def test_wallpaper_style_fill_fills_the_screen_with_the_pictures_middle(self):
        # A 12 x 2 picture in red, green and blue thirds: filling the 4:3
        # screen leaves only the middle third across it, which no other mode
        # does. Looked at along the middle row: above and below it sway
        # blends the two rows, enlarged, into its background.
        thirds = os.path.join(self.images, "thirds.bmp")
        write_bitmap(thirds, 12, 2, lambda x, y: THIRDS[x // 4])
        with open(os.path.join(self.config, "wallturn", "WIN.INI"), "w", encoding="utf-8") as ini:
            ini.write("[Desktop]\nTileWallpaper=0\nWallpaperStyle=10\nwallpaper=%s\n" % thirds)
        give_to(SESSION.user, self.config, self.images)
        process, _ = self.start_wallturn()
        SESSION.keys("-k", "Return")  # OK
        self.wait_hidden(process)

        def filled():
            screen = SESSION.screenshot("sway-wallpaper-fill.png")
            return all(screen.pixel(x, y) == THIRDS[1] for x, y in ((0, 384), (512, 384), (1023, 384)))
        wait_until(filled, 10, "sway to fill the screen with the middle of thirds.bmp", interval=0.3)


def main():
    global ARGS, SESSION
    ARGS, rest = parse_test_arguments(__doc__)
    missing = [tool for tool in REQUIRED_TOOLS if shutil.which(tool) is None]
    if missing:
        print("%s: the Wayland end-to-end test needs %s (scripts/deps.sh test installs them)"
              % ("FAILED" if os.environ.get("CI") == "true" else "SKIPPED", ", ".join(missing)))
        return 1 if os.environ.get("CI") == "true" else SKIPPED
    os.makedirs(ARGS.artifacts, exist_ok=True)
    SESSION = WaylandSession()
    try:
        program = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
    finally:
        SESSION.close()
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
