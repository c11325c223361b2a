#!/usr/bin/env python3
"""End-to-end test of wallturn on KDE Plasma: the real program in a real
Plasma shell (plasmashell with its panel, kded5 and the activity manager) on
a private X server and session bus, driven by real key and mouse events and
checked through the shell's own configuration file, screenshots of the
desktop and the program's standard error.

    test_plasma.py --wallturn PROGRAM --artifacts DIR

The shell and the program run as an unprivileged user made for the test
(wallturn-e2e) when the test runs as root. Exits 77 (skipped) when a tool is
missing or the shell does not come up; under CI=true both are failures.
"""
import ctypes
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from bitmap import write_bitmap
from options_layout import CANCEL_BUTTON, CLIENT_HEIGHT, CLIENT_WIDTH, OK_BUTTON, PATH_BOX, TILE_CHECK_BOX
from program_home import wallpaper_name
from unprivileged import as_user, give_to, test_user
from x_session import (SCREEN_HEIGHT, SCREEN_WIDTH, XSession, missing_tools, parse_test_arguments, stop,
                       wait_until)

HERE = os.path.dirname(os.path.abspath(__file__))
IN_CI = os.environ.get("CI") == "true"
SKIPPED = 77
REQUIRED_TOOLS = ("plasmashell", "kded5", "dbus-daemon", "dbus-monitor", "gdbus", "setpriv")
SHELL_START_TIMEOUT = 120
ARGS = None
SESSION = None

# Each picture: its own colour in the top-left quarter, white elsewhere, so
# that both which picture and how it is laid out can be read off the screen.
PICTURE_SIZE = (8, 6)
PICTURES = {"a.bmp": (200, 30, 30), "b.bmp": (30, 160, 40), "c.bmp": (40, 60, 210)}
WHITE = (255, 255, 255)
# Not UTF-8: the shell takes such a name and never shows the picture.
LATIN1_NAME = b"caf\xe9.bmp"

LABEL = "wallturn: Plasma shell (D-Bus org.kde.PlasmaShell.evaluateScript): "
ON_THE_ROOT = "; the picture was put on the X11 root window instead"

# The Plasma configuration files and what each makes the shell refuse.
LOCKED_BY_THE_SYSTEM = "locked by the system"  # the desktop layout file marked immutable ([$i])
KIOSK = "kiosk"                                # KDE's action restriction on the script interface


def picture_pixel(colour, x, y):
    width, height = PICTURE_SIZE
    return colour if x < width // 2 and y < height // 2 else WHITE


def gvariant_string(text):
    return "'" + text.replace("\\", "\\\\").replace("'", "\\'") + "'"


def become_subreaper():
    """Makes the test the parent of every process its children leave behind:
    the session bus starts the shell's services detached, and the test ends
    them by their ids at the end instead of leaving them running."""
    PR_SET_CHILD_SUBREAPER = 36
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)


def own_children():
    """Process ids whose parent is this process."""
    children = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as stat:
                fields = stat.read().rpartition(")")[2].split()
        except OSError:
            continue
        if int(fields[1]) == os.getpid():
            children.append(int(entry))
    return children


def end_own_children():
    for pid in own_children():
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline:
        try:
            while os.waitpid(-1, os.WNOHANG)[0] > 0:
                pass
        except ChildProcessError:
            return
        time.sleep(0.05)
    for pid in own_children():
        try:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
        except (ProcessLookupError, ChildProcessError):
            pass


def read_kconfig(path):
    """{section: {key: value}} of a KDE configuration file; a section's
    name is its bracketed groups joined, as "Containments][1][General"."""
    sections = {}
    current = None
    with open(path, encoding="utf-8", errors="surrogateescape") as config:
        for line in config:
            line = line.rstrip("\n")
            if line.startswith("[") and line.endswith("]"):
                current = sections.setdefault(line[1:-1], {})
            elif "=" in line and current is not None:
                key, _, value = line.partition("=")
                current[key] = value
    return sections


class PlasmaSession:
    """Xvfb with openbox, a session bus, and Plasma's shell on them, all of
    the test's user but for the X server and the window manager."""

    def __init__(self):
        self.user = test_user()
        self.dir = tempfile.mkdtemp(prefix="wallturn-plasma-")
        os.chmod(self.dir, 0o755)
        self.home = self.path("home")
        self.config = self.path("config")
        self.runtime = self.path("run")
        for folder in (self.home, self.config, self.runtime, self.path("data"), self.path("cache")):
            os.makedirs(folder, mode=0o700)
        give_to(self.user, self.home, self.config, self.runtime, self.path("data"), self.path("cache"))
        self.processes = []
        self.shell = None
        try:
            self.x = XSession(self.dir, os.path.join(HERE, "openbox-rc.xml"))
            self.display = self.x.display
            self.bus = self._start_bus()
        except BaseException:
            self.close()
            raise

    def path(self, *names):
        return os.path.join(self.dir, *names)

    def environment(self, extra=None):
        """What a Plasma session's programs find: the private display, bus and
        folders, and the settings that make the shell run headless."""
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C.UTF-8", "DISPLAY": self.display,
            "HOME": self.home, "XDG_CONFIG_HOME": self.config, "XDG_RUNTIME_DIR": self.runtime,
            "XDG_DATA_HOME": self.path("data"), "XDG_CACHE_HOME": self.path("cache"),
            "XDG_CURRENT_DESKTOP": "KDE", "XDG_SESSION_TYPE": "x11", "KDE_FULL_SESSION": "true",
            "KDE_SESSION_VERSION": "5", "QT_QPA_PLATFORM": "xcb",
            # Qt Quick draws without OpenGL, which Xvfb lacks; no crash
            # reporter starts when something fails.
            "QT_QUICK_BACKEND": "software", "KDE_DEBUG": "1",
        }
        if hasattr(self, "bus"):
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus
        env.update(extra or {})
        return env

    def spawn(self, name, *command, extra=None, stdout=None):
        log = open(os.path.join(ARGS.artifacts, "plasma-%s.log" % name), "ab")
        process = subprocess.Popen(as_user(self.user, command), env=self.environment(extra), cwd=self.home,
                                   stdout=stdout or log, stderr=log)
        log.close()
        self.processes.append(process)
        return process

    def run(self, *command, check=True):
        result = subprocess.run(as_user(self.user, command), env=self.environment(), cwd=self.home,
                                capture_output=True, text=True, timeout=20)
        if check and result.returncode != 0:
            raise AssertionError("%s failed (%d): %s" % (" ".join(command), result.returncode, result.stderr))
        return result.stdout

    def _start_bus(self):
        # The session bus as a login starts it (the system's session
        # configuration, with the services it can start), at an address of
        # the test's own.
        address = "unix:path=" + self.path("run", "bus")
        bus = self.spawn("dbus", "dbus-daemon", "--session", "--nofork", "--address=" + address,
                         "--print-address=1", stdout=subprocess.PIPE)
        printed = bus.stdout.readline().decode().strip()
        if not printed:
            raise RuntimeError("the session bus did not start; see plasma-dbus.log")
        self.bus = printed
        # Services the bus starts (the activity manager, kded5, kglobalaccel)
        # get its environment, not the caller's: without the display they
        # abort, and the shell then gives up loading its desktop.
        values = ", ".join("%s: %s" % (gvariant_string(k), gvariant_string(v))
                           for k, v in sorted(self.environment().items()) if k != "DBUS_SESSION_BUS_ADDRESS")
        self.bus_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                      "org.freedesktop.DBus.UpdateActivationEnvironment", "{%s}" % values)
        return printed

    def bus_call(self, destination, path, method, *args, check=True):
        result = subprocess.run(as_user(self.user, ["gdbus", "call", "--session", "--dest", destination,
                                                    "--object-path", path, "--method", method] + list(args)),
                                env=self.environment(), capture_output=True, text=True, timeout=20)
        if check and result.returncode != 0:
            raise AssertionError("%s failed: %s" % (method, result.stderr))
        return result.stdout

    def name_owner(self, name):
        """The unique name of the connection that holds `name` on the bus."""
        return re.search(r"'([^']+)'", self.bus_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                     "org.freedesktop.DBus.GetNameOwner", name)).group(1)

    def has_owner(self, name):
        return "true" in self.bus_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                       "org.freedesktop.DBus.NameHasOwner", name, check=False)

    def stop_owner(self, name):
        """Ends the process that holds `name` on the bus: one the bus started
        for the session (kded5 for the tray's watcher), by its id."""
        reply = self.bus_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                              "org.freedesktop.DBus.GetConnectionUnixProcessID", name)
        pid = int(re.search(r"uint32 (\d+)", reply).group(1))
        if self.shell and pid == self.shell.pid:
            self.stop_shell()
        else:
            os.kill(pid, signal.SIGTERM)
        wait_until(lambda: not self.has_owner(name), 10, "%s to leave the bus" % name)

    # The shell.

    def start_shell(self):
        self.launch_shell()
        self.wait_for_shell()

    def launch_shell(self):
        self.shell_started = time.monotonic()
        self.shell = self.spawn("plasmashell", "plasmashell", "--no-respawn")

    def wait_for_shell(self):
        def ready():
            if self.shell.poll() is not None:
                raise AssertionError("plasmashell ended with %d; see plasma-plasmashell.log" % self.shell.returncode)
            return self.has_owner("org.kde.plasmashell") and self.desktop_window() and self.panel()
        wait_until(ready, SHELL_START_TIMEOUT, "plasmashell's desktop and panel", interval=0.2)
        print("plasmashell: desktop and panel shown %.1f s after the start"
              % (time.monotonic() - self.shell_started), flush=True)

    def stop_shell(self):
        if self.shell:
            stop(self.shell)
            self.processes.remove(self.shell)
            self.shell = None
        wait_until(lambda: not self.has_owner("org.kde.plasmashell"), 10, "plasmashell to leave the bus")

    def restart_shell(self, refusal=None):
        """The shell started anew, with the configuration that makes it refuse
        scripts as `refusal` says (None: none)."""
        self.stop_shell()
        self._configure(refusal)
        self.start_shell()

    def _configure(self, refusal):
        layout = self.layout_file()
        with open(layout, encoding="utf-8") as config:
            text = config.read()
        text = text.removeprefix("[$i]\n")
        if refusal == LOCKED_BY_THE_SYSTEM:
            text = "[$i]\n" + text
        with open(layout, "w", encoding="utf-8") as config:
            config.write(text)
        globals_file = self.path("config", "kdeglobals")
        text = ""
        if os.path.exists(globals_file):
            with open(globals_file, encoding="utf-8") as config:
                text = config.read()
        restriction = "\n[KDE Action Restrictions][$i]\nplasma-desktop/scripting_console=false\n"
        text = text.replace(restriction, "")
        if refusal == KIOSK:
            text += restriction
        with open(globals_file, "w", encoding="utf-8") as config:
            config.write(text)

    def layout_file(self):
        return self.path("config", "plasma-org.kde.plasma.desktop-appletsrc")

    def shell_windows(self):
        """(id, name, x, y, width, height) of the shell's windows that are shown."""
        found = []
        if not self.shell:
            return found
        for window in self.x.visible_windows(self.shell.pid, ""):
            try:
                found.append((window, self.x.run("xdotool", "getwindowname", str(window)).strip())
                             + self.x.geometry(window))
            except AssertionError:
                continue
        return found

    def desktop_window(self):
        return [w for w in self.shell_windows() if w[1].startswith("Desktop @")]

    def panel(self):
        """The panel along the bottom of the screen: (x, y, width, height)."""
        for window in self.shell_windows():
            _, _, x, y, width, height = window
            if width == SCREEN_WIDTH and 0 < height < 100 and y + height == SCREEN_HEIGHT:
                return x, y, width, height
        return None

    def wallpapers(self):
        """{containment: (Image, FillMode)} of every desktop in the shell's layout
        file: the containments of an activity (panels belong to none)."""
        sections = read_kconfig(self.layout_file())
        found = {}
        for name, keys in sections.items():
            match = re.fullmatch(r"Containments\]\[(\d+)", name)
            if match and keys.get("activityId"):
                general = sections.get(name + "][Wallpaper][org.kde.image][General", {})
                found[match.group(1)] = (general.get("Image"), general.get("FillMode"))
        return found

    def screenshot(self, name=None):
        image = self.x.screenshot()
        if name:
            image.save_png(os.path.join(ARGS.artifacts, name))
        return image

    def close(self):
        for process in reversed(self.processes):
            stop(process)
        if hasattr(self, "x"):
            self.x.close()
        end_own_children()
        shutil.rmtree(self.dir, ignore_errors=True)


class PlasmaTest(unittest.TestCase):
    def setUp(self):
        self.images = SESSION.path("home", "pictures")
        os.makedirs(self.images, exist_ok=True)
        for name, colour in PICTURES.items():
            write_bitmap(os.path.join(self.images, name), *PICTURE_SIZE,
                         lambda x, y, c=colour: picture_pixel(c, x, y))
        self.settings = SESSION.path("config", "wallturn")
        shutil.rmtree(self.settings, ignore_errors=True)
        os.makedirs(self.settings)
        self.log = os.path.join(ARGS.artifacts, "plasma-wallturn-%s.log" % self._testMethodName)
        self.program = None

    def tearDown(self):
        if self.program:
            stop(self.program)

    def write_desktop_keys(self, tiled, wallpaper=None, style=None):
        with open(os.path.join(self.settings, "WIN.INI"), "wb") as ini:
            ini.write(b"[Desktop]\nTileWallpaper=%d\n" % tiled)
            if wallpaper:
                ini.write(b"wallpaper=" + wallpaper + b"\n")
            if style is not None:
                ini.write(b"WallpaperStyle=%d\n" % style)
        give_to(SESSION.user, SESSION.path("home"), self.settings)

    def start_wallturn(self):
        if self.program:
            stop(self.program)
        if os.path.exists(self.log):
            os.remove(self.log)
        self.program = SESSION.spawn("wallturn-" + self._testMethodName, ARGS.wallturn)
        window = wait_until(self.options_window, 15, "the options window to show")
        return window

    def options_window(self):
        self.assertIsNone(self.program.poll(), "wallturn ended before showing its window")
        for window in SESSION.x.visible_windows(self.program.pid, "^Wallturn$"):
            try:
                _, _, width, height = SESSION.x.geometry(window)
            except AssertionError:
                continue
            if width == CLIENT_WIDTH and height >= CLIENT_HEIGHT:
                self.menu_height = height - CLIENT_HEIGHT
                return window
        return None

    def click(self, window, place):
        SESSION.x.click(window, place[0], place[1] + self.menu_height)

    def wait_hidden(self, window):
        wait_until(lambda: not SESSION.x.is_viewable(window), 5, "the options window to hide")

    def wait_layout_names(self, name, fill_mode):
        """Waits for every desktop in the shell's layout file to show the picture `name` with `fill_mode`."""
        uri = "file://" + os.path.join(self.images, name)
        wait_until(lambda: set(SESSION.wallpapers().values()) == {(uri, fill_mode)}, 15,
                   "the shell's layout file to name %s with FillMode %s on every desktop: %s"
                   % (uri, fill_mode, SESSION.wallpapers()))

    def errors(self):
        with open(self.log, "rb") as log:
            return [line for line in log.read().decode("utf-8", "replace").splitlines()
                    if line.startswith("wallturn:")]


class Placement(PlasmaTest):
    def test_ok_shows_the_chosen_picture_tiled_and_centred(self):
        # Each: the picture chosen by typing its path, the tiling turned to
        # what is wanted with a click, then OK.
        for name, tiled, fill_mode in (("a.bmp", True, "3"), ("b.bmp", False, "6")):
            with self.subTest(picture=name, tiled=tiled):
                self.write_desktop_keys(not tiled)
                window = self.start_wallturn()
                SESSION.x.focus(window)
                self.click(window, PATH_BOX)
                SESSION.x.key("ctrl+a")
                SESSION.x.type(os.path.join(self.images, name))
                SESSION.x.key("Tab")
                self.click(window, TILE_CHECK_BOX)
                self.click(window, OK_BUTTON)
                self.wait_hidden(window)

                self.wait_layout_names(name, fill_mode)
                self.assertGreaterEqual(len(SESSION.wallpapers()), 1)
                with open(os.path.join(self.settings, "WIN.INI"), encoding="utf-8") as ini:
                    self.assertIn("TileWallpaper=%d" % tiled, ini.read())

                shot = "plasma-%s.png" % ("tiled" if tiled else "centred")
                check = self.shows_tiled if tiled else self.shows_centred
                wait_until(lambda: check(SESSION.screenshot(shot), PICTURES[name]), 10,
                           "the desktop to show %s %s (see %s)" % (name, "tiled" if tiled else "centred", shot),
                           interval=0.3)
                self.assertEqual(self.errors(), [], "a change the shell made is not reported")
                self.assertNotIn("pixmap id", SESSION.x.xprop_root("_XROOTPMAP_ID"),
                                 "the root window is left alone when the shell shows the picture")
                stop(self.program)

    def test_wallpaper_style_reaches_the_shell_as_its_fill_mode(self):
        # Each "WallpaperStyle" of an untiled picture, through OK, as the
        # shell keeps it; tiled and centred (no style) are the test above.
        # Plasma fills each screen for span, having no mode across them.
        # Each row names another picture than the one before, so that each
        # is a change the layout file shows.
        for name, style, fill_mode in (("a.bmp", 2, "0"), ("b.bmp", 6, "1"), ("c.bmp", 10, "2"),
                                       ("a.bmp", 22, "2")):
            with self.subTest(style=style):
                self.write_desktop_keys(False, os.path.join(self.images, name).encode(), style)
                window = self.start_wallturn()
                SESSION.x.focus(window)
                self.click(window, OK_BUTTON)
                self.wait_hidden(window)
                self.wait_layout_names(name, fill_mode)
                self.assertEqual(self.errors(), [])
                with open(os.path.join(self.settings, "WIN.INI"), encoding="utf-8") as ini:
                    self.assertIn("WallpaperStyle=%d" % style, ini.read(), "the style is kept as it was read")
                stop(self.program)

    @staticmethod
    def shows_tiled(screen, colour, origin=None):
        """Whether the desktop above the panel shows the picture repeated, one
        copy at `origin`. Plasma lays its tiles out from the middle of the
        screen, a copy in the very place where it centres the picture."""
        width, height = PICTURE_SIZE
        ox, oy = origin or ((SCREEN_WIDTH - width) // 2, (SCREEN_HEIGHT - height) // 2)
        return all(screen.pixel(x, y) == picture_pixel(colour, (x - ox) % width, (y - oy) % height)
                   for x, y in ((0, 0), (3, 2), (4, 0), (0, 3), (13, 9), (508, 381), (511, 383), (512, 384),
                                (1021, 700), (1023, 719)))

    @staticmethod
    def shows_centred(screen, colour):
        width, height = PICTURE_SIZE
        left, top = (SCREEN_WIDTH - width) // 2, (SCREEN_HEIGHT - height) // 2
        if not all(screen.pixel(left + x, top + y) == picture_pixel(colour, x, y)
                   for x in range(width) for y in range(height)):
            return False
        # Around it one plain colour that is neither of the picture's.
        around = {screen.pixel(x, y) for x, y in ((left - 1, top), (left + width, top), (left, top - 1),
                                                  (left, top + height), (0, 0), (1023, 0), (300, 700))}
        return len(around) == 1 and not around & {colour, WHITE}


class Tray(PlasmaTest):
    WATCHER = "org.kde.StatusNotifierWatcher"

    def registered_items(self):
        return SESSION.bus_call(self.WATCHER, "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties.Get",
                                self.WATCHER, "RegisteredStatusNotifierItems", check=False)

    def icon_in_tray(self):
        """Where the program's icon is drawn in the panel's system tray: its middle on the screen."""
        panel_x, panel_y, panel_width, panel_height = SESSION.panel()

        def icon_place():
            screen = SESSION.screenshot("plasma-tray.png")
            red = [(x, y) for x in range(panel_x, panel_x + panel_width)
                   for y in range(panel_y, panel_y + panel_height) if is_icon_red(screen.pixel(x, y))]
            if len(red) < 60:
                return None
            return sum(x for x, _ in red) // len(red), sum(y for _, y in red) // len(red)
        x, y = wait_until(icon_place, 10, "the program icon drawn in Plasma's panel", interval=0.3)
        self.assertGreater(x, panel_x + panel_width // 2, "the icon is in the system tray, at the panel's right")
        return x, y

    def test_the_icon_is_in_plasmas_tray_started_later_and_its_click_brings_the_window_back(self):
        # As at login: the program first, then Plasma with its tray.
        wait_until(lambda: SESSION.has_owner(self.WATCHER), 10, "Plasma's StatusNotifierWatcher on the bus")
        SESSION.stop_shell()
        SESSION.stop_owner(self.WATCHER)
        self.write_desktop_keys(False, os.path.join(self.images, "c.bmp").encode())
        window = self.start_wallturn()
        SESSION.x.focus(window)
        self.click(window, CANCEL_BUTTON)
        self.wait_hidden(window)

        SESSION.launch_shell()
        wait_until(lambda: SESSION.has_owner(self.WATCHER), SHELL_START_TIMEOUT,
                   "Plasma's StatusNotifierWatcher to come back", interval=0.02)
        item = "org.kde.StatusNotifierItem-%d-1/StatusNotifierItem" % self.program.pid
        wait_until(lambda: item in self.registered_items(), 2.0,
                   "the icon to be registered with Plasma's watcher within 2 s of its appearing")
        SESSION.wait_for_shell()
        x, y = self.icon_in_tray()

        # Pressed, nothing yet; released over the icon, the window comes back.
        SESSION.x.run("xdotool", "mousemove", str(x), str(y), "mousedown", "1")
        time.sleep(0.3)
        self.assertFalse(SESSION.x.is_viewable(window), "a press alone does not show the window")
        SESSION.x.run("xdotool", "mouseup", "1")
        wait_until(lambda: SESSION.x.is_viewable(window), 5, "the options window to show at the release")
        SESSION.screenshot("plasma-window-from-tray.png")
        self.assertIsNone(self.program.poll())

    def test_plasma_shows_the_icons_menu_at_a_right_click_and_its_entries_act(self):
        # In order through the pictures, tiled: Next picture goes from a.bmp to b.bmp.
        with open(os.path.join(self.settings, "wallturn.ini"), "w", encoding="utf-8") as ini:
            ini.write("[Settings]\nScrollTime=60\nRandom=0\nImageDirectory=%s/\n" % self.images)
        self.write_desktop_keys(True, os.path.join(self.images, "a.bmp").encode())
        self.assertNotIn(("file://" + os.path.join(self.images, "b.bmp"), "3"), SESSION.wallpapers().values())
        # Watched from before the program starts, to see what the shell asks of its menu as the icon comes.
        monitor = BusMonitor("menu-calls")
        self.addCleanup(monitor.close)
        window = self.start_wallturn()
        SESSION.x.focus(window)
        self.click(window, CANCEL_BUTTON)
        self.wait_hidden(window)
        item = "org.kde.StatusNotifierItem-%d-1" % self.program.pid
        wait_until(lambda: item + "/StatusNotifierItem" in self.registered_items(), 20,
                   "the icon to be registered with Plasma's watcher")
        shell = SESSION.name_owner("org.kde.plasmashell")
        program = SESSION.name_owner(item)
        found = re.search(r"objectpath '([^']+)'", SESSION.bus_call(
            item, "/StatusNotifierItem", "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierItem", "Menu"))
        self.assertIsNotNone(found, "the item names its menu as an object path")
        menu = found.group(1)

        def labels():
            layout = SESSION.bus_call(item, menu, "com.canonical.dbusmenu.GetLayout", "--", "0", "-1", "[]")
            return re.findall(r"'label': <'([^']*)'>", layout)
        self.assertEqual(labels(), ["_Next picture", "_Previous picture", "_Pause", "_Options...", "E_xit"])
        x, y = self.icon_in_tray()

        # The right button: the shell asks the program for its menu and draws it.
        popup, rows = self.open_menu(x, y, "plasma-tray-menu.png")
        self.assertEqual(len(rows), 5, "the shell's menu shows five entries (see plasma-tray-menu.png): %s" % rows)
        widths = [right - left for _, _, left, right in rows]
        # Widest first, as the captions are: Previous picture, Next picture, Options..., Pause, Exit.
        self.assertEqual(sorted(range(5), key=lambda row: -widths[row]), [1, 0, 3, 2, 4],
                         "the entries' widths %s are not those of the five captions" % widths)
        asked = monitor.calls(shell, menu)
        self.assertIn("AboutToShow", [member for member, _ in asked], "the shell asks before it shows the menu")
        self.assertIn("GetLayout", [member for member, _ in asked], "the shell reads the menu over the bus")

        # A left click on its first entry, Next picture: the shell sends the
        # click and the desktop shows the next picture.
        self.choose(popup, rows[0])
        wait_until(lambda: ("Event", ["int32 1", 'string "clicked"']) in
                   [(member, args[:2]) for member, args in monitor.calls(shell, menu)], 10,
                   "the shell to send the click on Next picture")
        self.wait_layout_names("b.bmp", "3")
        self.assertEqual(wallpaper_name(SESSION.dir), "b.bmp", "WIN.INI names the picture shown")
        wait_until(lambda: Placement.shows_tiled(SESSION.screenshot("plasma-next-from-menu.png"),
                                                 PICTURES["b.bmp"]), 10,
                   "the desktop to show b.bmp tiled (see plasma-next-from-menu.png)", interval=0.3)

        # Pause, clicked over the bus as a panel sends it: the shell is told
        # that the layout changed, reads it again, and shows Resume.
        seen = len(monitor.messages())
        SESSION.bus_call(item, menu, "com.canonical.dbusmenu.Event", "--", "3", "clicked", "<''>", "0")
        wait_until(lambda: any(kind == "signal" and sender == program and member == "LayoutUpdated"
                               for kind, sender, _, _, member, _ in monitor.messages()[seen:]), 5,
                   "the program to tell of the new layout")
        self.assertEqual(labels(), ["_Next picture", "_Previous picture", "_Resume", "_Options...", "E_xit"])
        wait_until(lambda: "GetLayout" in [member for member, _ in monitor.calls(shell, menu, since=seen)], 5,
                   "the shell to read the new layout")
        popup, paused = self.open_menu(x, y, "plasma-tray-menu-paused.png")
        self.assertEqual(len(paused), 5, "the shell's menu shows five entries (see plasma-tray-menu-paused.png)")
        paused_widths = [right - left for _, _, left, right in paused]
        self.assertEqual(paused_widths[:2] + paused_widths[3:], widths[:2] + widths[3:],
                         "only the third entry's caption changes")
        self.assertGreater(paused_widths[2], widths[2], "the shell shows Resume, wider than Pause")
        # Resume, with the mouse: Pause again.
        self.choose(popup, paused[2])
        wait_until(lambda: labels()[2] == "_Pause", 5, "the third entry to read Pause again")

        # The access letters reach the shell's menu: N is Next picture.
        popup, _ = self.open_menu(x, y, "plasma-tray-menu-keys.png")
        SESSION.x.key("n")
        wait_until(lambda: not SESSION.x.is_viewable(popup), 5, "the shell's menu to close at its access letter")
        self.wait_layout_names("c.bmp", "3")
        self.assertEqual(wallpaper_name(SESSION.dir), "c.bmp")
        # Previous picture, Options... and Exit, each with the mouse.
        popup, rows = self.open_menu(x, y, "plasma-tray-menu-previous.png")
        self.choose(popup, rows[1])
        self.wait_layout_names("b.bmp", "3")
        self.assertEqual(wallpaper_name(SESSION.dir), "b.bmp")
        popup, rows = self.open_menu(x, y, "plasma-tray-menu-options.png")
        self.choose(popup, rows[3])
        wait_until(lambda: SESSION.x.is_viewable(window), 5, "the options window to show at Options...")
        self.click(window, CANCEL_BUTTON)
        self.wait_hidden(window)
        popup, rows = self.open_menu(x, y, "plasma-tray-menu-exit.png")
        self.choose(popup, rows[4])
        try:
            self.assertEqual(self.program.wait(10), 0, "the exit code after Exit in the shell's menu")
        except subprocess.TimeoutExpired:
            self.fail("wallturn did not end within 10 s of Exit in the shell's menu")
        wait_until(lambda: item not in self.registered_items(), 5, "the icon to leave Plasma's tray")
        self.assertEqual(monitor.errors(program, shell), [], "the program refused none of the shell's calls")

    def open_menu(self, x, y, shot):
        """Right-clicks the icon at (x, y) and waits for the shell's menu to
        be drawn: (its window, its rows of text)."""
        before = {window[0] for window in SESSION.shell_windows()}
        SESSION.x.run("xdotool", "mousemove", str(x), str(y), "click", "3")
        popup = wait_until(lambda: [window for window, _, _, _, _, _ in SESSION.shell_windows()
                                    if window not in before and "_NET_WM_WINDOW_TYPE_POPUP_MENU" in
                                    SESSION.x.run("xprop", "-id", str(window), "_NET_WM_WINDOW_TYPE", check=False)],
                           20, "the shell's menu to show")[0]
        last = [None]

        def drawn():
            # The same picture twice running: the menu is drawn whole.
            image = SESSION.x.screenshot(popup)
            same = last[0] is not None and image.rows() == last[0].rows()
            last[0] = image
            return same and text_rows(image)
        rows = wait_until(drawn, 10, "the shell's menu to be drawn", interval=0.2)
        SESSION.screenshot(shot)
        return popup, rows

    def choose(self, popup, row):
        """A left click in the middle of a menu entry's caption."""
        top, bottom, left, right = row
        SESSION.x.run("xdotool", "mousemove", "--window", str(popup), str((left + right) // 2),
                      str((top + bottom) // 2), "click", "1")
        wait_until(lambda: not SESSION.x.is_viewable(popup), 5, "the shell's menu to close")


def text_rows(image):
    """(top, bottom, left, right) of each line of dark text in `image`, top
    to bottom: a menu's entries, as the panel draws them."""
    def dark(x, y):
        return max(image.pixel(x, y)) < 110
    lines = []
    for y in range(image.height):
        columns = [x for x in range(image.width) if dark(x, y)]
        if not columns:
            continue
        # A letter's dot, a row or two above its stem, is the same line.
        if lines and y - lines[-1][1] <= 3:
            top, _, left, right = lines[-1]
            lines[-1] = (top, y, min(left, columns[0]), max(right, columns[-1]))
        else:
            lines.append((y, y, columns[0], columns[-1]))
    return lines


class BusMonitor:
    """dbus-monitor on the session's bus, watching the calls and signals of
    the tray menu's interface: who asked what of whom."""

    HEADER = re.compile(r"^(method call|signal|error) time=\S+ sender=(\S+) -> destination=(.+?) "
                        r"(?:serial=\d+ path=([^;]*); interface=[^;]*; member=(\S+)|error_name=(\S+))")

    def __init__(self, name):
        self.log = os.path.join(ARGS.artifacts, "plasma-%s.txt" % name)
        with open(self.log, "wb") as out:
            self.process = SESSION.spawn(name, "dbus-monitor", "--session", "interface='com.canonical.dbusmenu'",
                                         "type='error'", stdout=out)
        # A monitor loses its own names as it starts to watch.
        wait_until(lambda: "member=NameLost" in self._text(), 10, "dbus-monitor to watch the bus")

    def _text(self):
        with open(self.log, encoding="utf-8", errors="replace") as log:
            return log.read()

    def messages(self):
        """(kind, sender, destination, path, member, argument lines) of each message seen, in order."""
        found = []
        for line in self._text().splitlines():
            header = self.HEADER.match(line)
            if header:
                kind, sender, destination, path, member, error = header.groups()
                found.append((kind, sender, destination, path, member or error, []))
            elif found and line.startswith(" "):
                found[-1][5].append(line.strip())
        return found

    def calls(self, sender, path, since=0):
        """(member, argument lines) of each call `sender` made on `path`, from
        the message numbered `since` on."""
        return [(member, args) for kind, who, _, where, member, args in self.messages()[since:]
                if kind == "method call" and who == sender and where == path]

    def errors(self, sender, destination):
        """The names of the errors `sender` answered `destination` with."""
        return [name for kind, who, to, _, name, _ in self.messages()
                if kind == "error" and who == sender and to == destination]

    def close(self):
        stop(self.process)

def is_icon_red(pixel):
    r, g, b = pixel
    return r >= 150 and g <= 90 and b <= 90


class Refusal(PlasmaTest):
    """Each way the shell does not show the picture, told in one line, with
    the picture put on the X11 root window instead."""

    def ok_with(self, wallpaper):
        self.write_desktop_keys(True, wallpaper)
        SESSION.x.run("xprop", "-root", "-remove", "_XROOTPMAP_ID")
        layout_before = SESSION.wallpapers() if SESSION.shell else None
        window = self.start_wallturn()
        SESSION.x.focus(window)
        self.click(window, OK_BUTTON)
        self.wait_hidden(window)
        wait_until(lambda: self.errors(), 5, "the refusal on standard error")
        wait_until(lambda: "pixmap id" in SESSION.x.xprop_root("_XROOTPMAP_ID"), 5,
                   "the picture on the X11 root window")
        if layout_before is not None:
            self.assertEqual(SESSION.wallpapers(), layout_before, "the shell's desktops are left as they were")
        self.assertIsNone(self.program.poll())

    def test_a_file_name_that_is_not_utf8_is_not_sent(self):
        folder = SESSION.path("home", "latin1")
        os.makedirs(folder, exist_ok=True)
        write_bitmap(os.path.join(folder.encode(), LATIN1_NAME), *PICTURE_SIZE,
                     lambda x, y: picture_pixel(PICTURES["a.bmp"], x, y))
        self.ok_with(os.path.join(folder.encode(), LATIN1_NAME))
        self.assertEqual(self.errors(), [LABEL + "shows pictures by UTF-8 names only, and the file name is not"
                                         + ON_THE_ROOT])

    def test_a_shell_that_refuses_the_script(self):
        for refusal, said in ((LOCKED_BY_THE_SYSTEM, "Widgets are locked"),
                              (KIOSK, "Administrative policies prevent script execution")):
            with self.subTest(refusal=refusal):
                SESSION.restart_shell(refusal)
                try:
                    self.ok_with(os.path.join(self.images, "a.bmp").encode())
                    self.assertEqual(self.errors(), [LABEL + said + " (org.freedesktop.DBus.Error.Failed)"
                                                     + ON_THE_ROOT])
                finally:
                    stop(self.program)
        SESSION.restart_shell(None)

    def test_a_shell_that_is_not_running(self):
        SESSION.stop_shell()
        self.ok_with(os.path.join(self.images, "a.bmp").encode())
        self.assertEqual(self.errors(), [LABEL + "The name org.kde.plasmashell was not provided by any .service "
                                         "files (org.freedesktop.DBus.Error.ServiceUnknown)" + ON_THE_ROOT])
        # With the shell's desktop gone, the root window is what shows.
        wait_until(lambda: Placement.shows_tiled(SESSION.screenshot("plasma-shell-gone-root.png"),
                                                 PICTURES["a.bmp"], origin=(0, 0)), 5,
                   "the picture tiled on the root window from its top left")


def load_tests(loader, tests, pattern):
    # In this order: the shell is restarted by the refusals and ended by
    # the last one.
    suite = unittest.TestSuite()
    for case in (Placement("test_ok_shows_the_chosen_picture_tiled_and_centred"),
                 Placement("test_wallpaper_style_reaches_the_shell_as_its_fill_mode"),
                 Tray("test_the_icon_is_in_plasmas_tray_started_later_and_its_click_brings_the_window_back"),
                 Tray("test_plasma_shows_the_icons_menu_at_a_right_click_and_its_entries_act"),
                 Refusal("test_a_file_name_that_is_not_utf8_is_not_sent"),
                 Refusal("test_a_shell_that_refuses_the_script"),
                 Refusal("test_a_shell_that_is_not_running")):
        suite.addTest(case)
    return suite


def not_run(reason):
    print("%s: %s" % ("FAILED" if IN_CI else "SKIPPED", reason), flush=True)
    return 1 if IN_CI else SKIPPED


def main():
    global ARGS, SESSION
    ARGS, rest = parse_test_arguments(__doc__)
    missing = missing_tools() + [tool for tool in REQUIRED_TOOLS if shutil.which(tool) is None]
    if missing:
        return not_run("the Plasma end-to-end test needs %s (scripts/deps.sh test installs them)"
                       % ", ".join(missing))
    os.makedirs(ARGS.artifacts, exist_ok=True)
    for old in os.listdir(ARGS.artifacts):
        if old.startswith("plasma-") and old.endswith(".log"):
            os.remove(os.path.join(ARGS.artifacts, old))
    become_subreaper()
    started = time.monotonic()
    try:
        SESSION = PlasmaSession()
    except Exception as error:
        return not_run("no session for Plasma could be made: %s" % error)
    try:
        try:
            SESSION.start_shell()
        except AssertionError as error:
            return not_run("Plasma's shell could not be reached: %s (logs in %s)" % (error, ARGS.artifacts))
        program = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
    finally:
        SESSION.close()
        print("test_plasma.py: %.0f s in all" % (time.monotonic() - started), flush=True)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
