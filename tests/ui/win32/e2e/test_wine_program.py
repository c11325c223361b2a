#!/usr/bin/env python3
"""End-to-end test of wallturn.exe as a Windows user meets it: the real
program under Wine's X11 driver on a private X server, with a window manager
(openbox) and a notification area (trayer), driven by real key and mouse
events; and its installer, installed, started from its shortcut and
uninstalled again.

    test_wine_program.py --exe wallturn.exe --cpack-config CPackConfig.cmake --artifacts DIR

Screenshots of the options window, the About window, the open dialog and the
installer go to DIR. Exits 77 (skipped) when a tool it needs is missing,
except under CI=true, where that is a failure.
"""
import argparse
import collections
import configparser
import glob
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "e2e"))
import about_window  # noqa: E402  (what the About window shows, as the Linux end-to-end test checks it)
import bitmap  # noqa: E402
import program_icon  # noqa: E402  (the icon's red, as the Linux end-to-end test finds it in the tray)
import x_session  # noqa: E402  (the X session helpers of the Linux end-to-end test)
from x_session import XSession, wait_until  # noqa: E402

SKIPPED = 77
TOOLS = ("wine", "wineboot", "wineserver", "trayer", "makensis") + x_session.REQUIRED_TOOLS
ARGS = None

# Places in the options window's client area (the layout is fixed in pixels).
IN_ORDER = (296 + 20, 104 + 22)
EDIT_BOX = (120 + 100, 227 + 10)
BROWSE_BUTTON = (408 + 40, 224 + 12)
CLIENT_WIDTH, CLIENT_HEIGHT = 500, 297
PREFERENCES_CLIENT = (329, 209)
# The menu bar lies between the title bar and the client area.
MENU_ABOUT = (60, -10)
# The program icon at the notification area's 16 x 16 shows about 80 pixels
# of its red; an icon that is not drawn shows none.
ICON_RED_PIXELS = 50

# The tray icon's menu: its X window and where it is on the screen.
TrayMenu = collections.namedtuple("TrayMenu", "window left top width height")


def read_ini(path):
    parser = configparser.ConfigParser(interpolation=None, strict=False)
    parser.optionxform = str
    with open(path, encoding="latin-1") as ini:
        parser.read_file(ini)
    return {section: dict(parser[section]) for section in parser.sections()}


class WineDesktop:
    """A Wine prefix of its own on an X session with openbox and trayer.

    With `own_desktop`, Wine draws its own desktop with a taskbar (Start
    button and notification area) in one X window, as on Windows: there
    Wine, not the X window manager, decides which window is active, so what
    the program asks for is what happens. Its windows are then X windows
    inside that one, which the window manager does not see; the tests watch
    the files the program writes and take screenshots."""

    def __init__(self, work, width, height, own_desktop=False):
        self.work = work
        x_session.SCREEN_WIDTH, x_session.SCREEN_HEIGHT = width, height
        self.width, self.height = width, height
        self.own_desktop = own_desktop
        self.x = XSession(work, os.path.join(HERE, "openbox-own-desktop-rc.xml" if own_desktop else "openbox-rc.xml"))
        self.prefix = os.path.join(work, "prefix")
        self.processes = []
        self.tray = None
        try:
            os.makedirs(os.path.join(work, "home"), exist_ok=True)
            self.start_tray()
            self.wine("wineboot", "--init", timeout=240)
            if own_desktop:
                self.wine("reg", "add", r"HKCU\Software\Wine\Explorer", "/v", "Desktop", "/d", "Default", "/f")
                self.wine("reg", "add", r"HKCU\Software\Wine\Explorer\Desktops", "/v", "Default", "/d",
                          "%dx%d" % (width, height), "/f")
                self.wine("wineserver", "-k", check=False)
                self.wine("wineserver", "-w", check=False)
        except BaseException:
            self.close()
            raise

    def start_tray(self):
        """trayer in the screen's top right corner, as the notification area."""
        self.tray = self._spawn(["trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width",
                                 "60", "--heighttype", "pixel", "--height", "24"], "trayer")
        wait_until(self.tray_panel, 10, "the notification area")

    def restart_tray(self):
        x_session.stop(self.tray)
        self.processes.remove(self.tray)
        wait_until(lambda: not self.tray_panel(), 10, "the notification area to go")
        self.start_tray()

    def tray_panel(self):
        found = self.x.run("xdotool", "search", "--onlyvisible", "--class", "^trayer$", check=False).split()
        return int(found[0]) if found else None

    def docked_tray_icon(self):
        """The program's icon as the tray holds it, as (x, y, width, height) on
        the screen: Wine gives each notification icon an X window of its own
        (explorer.exe's), which the tray puts into a window of its own inside
        its panel."""
        panel = self.tray_panel()
        for window in self.x.run("xdotool", "search", "--class", "^explorer\\.exe$", check=False).split():
            if panel is None or not self.x.is_viewable(int(window)):
                continue
            parent = self.parent(int(window))
            if parent is not None and self.parent(parent) == panel:
                return self.x.geometry(int(window))
        return None

    def parent(self, window):
        tree = self.x.run("xwininfo", "-id", str(window), "-tree", check=False)
        found = tree.partition("Parent window id: ")[2].split()[:1]
        return int(found[0], 16) if found else None

    def environment(self):
        return self.x.environment({
            "WINEPREFIX": self.prefix, "WINEARCH": "win32", "WINEDEBUG": "-all",
            "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d",
            "HOME": os.path.join(self.work, "home")})

    def _spawn(self, command, log):
        process = subprocess.Popen(command, env=self.environment(), stdout=subprocess.DEVNULL,
                                   stderr=open(os.path.join(self.work, log + ".log"), "ab"))
        self.processes.append(process)
        return process

    def wine(self, *command, timeout=60, check=True):
        result = subprocess.run(list(command) if command[0].startswith("wine") else ["wine"] + list(command),
                                env=self.environment(), capture_output=True, text=True, timeout=timeout)
        if check and result.returncode != 0:
            raise AssertionError("%s failed (%d): %s" % (" ".join(command), result.returncode, result.stderr[-500:]))
        return result

    def start(self, exe):
        return self._spawn(["wine", exe], "wallturn")

    def drive_c(self, *parts):
        return os.path.join(self.prefix, "drive_c", *parts)

    def windows(self, name="^Wallturn$"):
        found = self.x.run("xdotool", "search", "--name", name, check=False)
        return [int(w) for w in found.split()]

    def options_window(self, timeout=20):
        """The options window: mapped, of its client size plus the menu bar."""
        def find():
            for window in self.windows():
                if self.x.is_viewable(window) and self.x.geometry(window)[2] == CLIENT_WIDTH:
                    return window
            return None
        return wait_until(find, timeout, "the options window")

    def shown_window(self, name):
        """The X window of a Wine window of that name that is shown (on Wine's
        own desktop it holds the frame Wine draws)."""
        for window in self.windows(name):
            if self.x.is_viewable(window) and min(self.x.geometry(window)[2:]) > 1:
                return window
        return None

    def keyboard_window(self):
        """The X window that holds the keyboard focus itself. On Wine's own
        desktop the X server hands each key to it, and Wine passes the key on
        to the Wine window that has the focus in that window's program."""
        said = self.x.run("xdotool", "getwindowfocus", "-f", check=False).strip()
        return int(said) if said.isdigit() else None

    def wait_keyboard(self, windows, what):
        """Until the keyboard focus is on `windows` (one X window or a tuple of
        them): keys sent before go elsewhere."""
        windows = windows if isinstance(windows, tuple) else (windows,)
        try:
            wait_until(lambda: self.keyboard_window() in windows, 10, what)
        except AssertionError as error:
            holder = self.keyboard_window()
            name = self.x.run("xdotool", "getwindowname", str(holder), check=False).strip() if holder else ""
            raise AssertionError("%s; the keyboard is on X window %s %r" % (error, hex(holder or 0), name)) from None

    def wait_drawn(self):
        """Until the screen stops changing, but for a blinking caret: what
        has come up is drawn."""
        last = [None]

        def settled():
            now = self.x.screenshot().rows()
            before, last[0] = last[0], now
            if before is None or len(before) != len(now):
                return False
            return sum(a != b for a, b in zip(before, now)) < 600
        time.sleep(1)
        wait_until(settled, 20, "the screen to settle", interval=0.5)

    def application_window(self):
        for window in self.windows():
            if self.x.geometry(window)[2:] == (1, 1):
                return window
        return None

    def wm_state(self, window):
        return self.x.run("xprop", "-id", str(window), "WM_STATE", check=False)

    def active(self):
        return self.x.active_window()

    def click_client(self, window, x, y):
        """A click at (x, y) of the options window's client area (below its menu bar)."""
        left, top, width, height = self.x.geometry(window)
        self.x.run("xdotool", "mousemove", str(left + x), str(top + height - CLIENT_HEIGHT + y), "click", "1")

    def click_title_button(self, window, from_right):
        left, top, width, _ = self.x.frame_geometry(window)
        self.x.run("xdotool", "mousemove", str(left + width - from_right), str(top + 10), "click", "1")

    def click_tray_icon(self, button="1"):
        # The one icon: in trayer's top right corner, or at the right end of
        # the own desktop's taskbar.
        y = self.height - 11 if self.own_desktop else 12
        self.x.run("xdotool", "mousemove", str(self.width - 12), str(y), "click", button)

    def taskbar_icon_red(self):
        """How much of the program icon's red the right end of the own desktop's taskbar shows."""
        return program_icon.red_pixels(self.x.screenshot(), self.width - 24, self.height - 20, 24, 20)

    def open_tray_menu(self):
        """Right-clicks the tray icon: the menu's window, once it shows."""
        before = set(self.x.run("xdotool", "search", "--onlyvisible", "--name", "", check=False).split())
        self.click_tray_icon(button="3")

        def shown():
            for window in self.x.run("xdotool", "search", "--onlyvisible", "--name", "", check=False).split():
                if window not in before and self.x.is_viewable(int(window)):
                    geometry = self.x.geometry(int(window))
                    if geometry[3] >= 5 * 12:
                        return TrayMenu(int(window), *geometry)
            return None
        return wait_until(shown, 10, "the tray menu to show")

    def choose(self, menu, index):
        """A click on entry `index` (from 0) of the five of the menu."""
        self.x.run("xdotool", "mousemove", str(menu.left + menu.width // 2),
                   str(menu.top + (2 * index + 1) * menu.height // 10), "click", "1")

    def menu_labels(self, menu):
        """The entries' labels as the screen shows them, from the top, once
        all five are drawn: (left, top, right, bottom) of each run of rows
        with black in them. The pointer is moved off the menu first, as an
        entry under it is drawn white on the highlight."""
        self.x.run("xdotool", "mousemove", str(menu.left - 40), str(menu.top - 40))

        def five():
            screen = self.x.screenshot()
            labels = []
            # Inside the menu's frame, whose edge is dark too.
            for y in range(menu.top + 3, menu.top + menu.height - 3):
                inked = [x for x in range(menu.left + 3, menu.left + menu.width - 3) if is_black(screen.pixel(x, y))]
                if not inked:
                    continue
                # An access key's underline lies a row or two below its label.
                if labels and y - labels[-1][3] <= 3:
                    left, top, right, _ = labels[-1]
                    labels[-1] = (min(left, inked[0]), top, max(right, inked[-1]), y)
                else:
                    labels.append((inked[0], y, inked[-1], y))
            return labels if len(labels) == 5 else None
        return wait_until(five, 10, "the menu's five entries to be drawn", interval=0.2)

    def wallpaper(self):
        """The file name, in lower case, of the picture WIN.INI names ("" for none)."""
        # Wine keeps WIN.INI's Desktop section in the registry, as Windows does.
        listed = self.wine("reg", "query", r"HKCU\Control Panel\Desktop", "/v", "Wallpaper", check=False).stdout
        return listed.partition("REG_SZ")[2].strip().rsplit("\\", 1)[-1].lower()

    def keys(self, *keys):
        for key in keys:
            self.x.key(key)
            time.sleep(0.15)

    def screenshot(self, name):
        self.x.screenshot().save_png(os.path.join(ARGS.artifacts, name))

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.environment(), capture_output=True, timeout=30)
        x_session.stop_processes(self.processes)
        self.x.close()


class Program(unittest.TestCase):
    """The program itself, on a 1024 x 768 screen."""

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="wallturn-wine-e2e-")
        cls.desktop = WineDesktop(cls.work, 1024, 768)

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()
        shutil.rmtree(cls.work, ignore_errors=True)

    def setUp(self):
        self.pictures = os.path.join(self.work, "pictures-%s" % self._testMethodName)
        os.makedirs(self.pictures)
        for name in ("a.bmp", "b.bmp"):
            write_bitmap(os.path.join(self.pictures, name))
        self.windows_dir = self.desktop.drive_c("windows")
        self.settings = os.path.join(self.windows_dir, "wallturn.ini")
        with open(self.settings, "w", encoding="latin-1") as ini:
            ini.write("[Settings]\r\nScrollTime=15\r\nRandom=0\r\nImageDirectory=%s\r\n" % self.dos(self.pictures))
        self.program = self.desktop.start(ARGS.exe)
        self.addCleanup(self.end_program)
        self.window = self.desktop.options_window()

    def end_program(self):
        if self.program.poll() is None:
            self.program.terminate()
            self.program.wait(10)
        subprocess.run(["wineserver", "-w"], env=self.desktop.environment(), capture_output=True, timeout=60)

    @staticmethod
    def dos(path):
        return "Z:" + path.replace("/", "\\") + ("\\" if os.path.isdir(path) else "")

    def wait_active(self, window, what):
        wait_until(lambda: self.desktop.active() == window, 10, what)

    def test_starts_active_and_a_second_start_brings_the_first_back(self):
        self.wait_active(self.window, "the options window to be active at start")
        self.desktop.screenshot("options-window.png")
        # Keys reach it: Escape presses Cancel, which hides the window.
        self.desktop.x.key("Escape")
        wait_until(lambda: not self.desktop.x.is_viewable(self.window), 10, "Cancel to hide the window")
        second = self.desktop.start(ARGS.exe)
        self.addCleanup(x_session.stop_processes, [second])
        self.assertEqual(second.wait(30), 0, "the second start ends")
        wait_until(lambda: self.desktop.x.is_viewable(self.window), 10, "the first one's window to come back")
        self.wait_active(self.window, "the window brought back to be active")
        self.assertIsNone(self.program.poll(), "the first one runs on")
        self.assertEqual(len([w for w in self.desktop.windows() if self.desktop.x.is_viewable(w)]), 1,
                         "one options window, not two")

    def test_tray_icon_shows_the_program_picture_in_the_tray(self):
        # In the tray the program starts with, and in one that takes over the
        # notification area later (Wine docks its icons again there).
        for tray in ("first", "restarted"):
            with self.subTest(tray=tray):
                if tray == "restarted":
                    self.desktop.restart_tray()
                icon = wait_until(self.desktop.docked_tray_icon, 10, "the icon in the %s tray" % tray)
                x, y, width, height = icon
                self.assertGreaterEqual(min(width, height), 16, "the tray gives the icon its size")
                # Drawn once the screen shows it; a blank icon stays blank.
                deadline = time.monotonic() + 5
                while True:
                    screen = self.desktop.x.screenshot()
                    red = program_icon.red_pixels(screen, x, y, width, height)
                    if red >= ICON_RED_PIXELS or time.monotonic() > deadline:
                        break
                    time.sleep(0.1)
                screen.save_png(os.path.join(ARGS.artifacts, "trayer-%s.png" % tray))
                self.assertGreaterEqual(red, ICON_RED_PIXELS, "the program icon is drawn in the %s tray, at "
                                        "(%d, %d), %d x %d" % (tray, x, y, width, height))
                # The icon still acts: a click on it brings the window back.
                # (A new tray's panel may have taken the focus as it came.)
                self.desktop.x.run("xdotool", "windowactivate", str(self.window))
                self.wait_active(self.window, "the options window to be active")
                self.desktop.x.key("Escape")
                wait_until(lambda: not self.desktop.x.is_viewable(self.window), 10, "Cancel to hide the window")
                self.desktop.x.run("xdotool", "mousemove", str(x + width // 2), str(y + height // 2), "click", "1")
                wait_until(lambda: self.desktop.x.is_viewable(self.window), 10, "the icon to bring the window back")

    def test_minimize_box_hides_the_window_and_the_tray_icon_or_the_taskbar_brings_it_back(self):
        self.wait_active(self.window, "the options window")
        for restore in ("tray icon", "taskbar"):
            self.desktop.click_title_button(self.window, 27)  # the iconify button, left of the close button
            application = wait_until(self.desktop.application_window, 10, "the application window")
            wait_until(lambda: "Iconic" in self.desktop.wm_state(application), 10, "the application to be minimized")
            self.assertFalse(self.desktop.x.is_viewable(self.window), "the options window goes with it")
            if restore == "tray icon":
                self.desktop.click_tray_icon()
            else:
                # What a taskbar does with a click on the program's button.
                self.desktop.x.run("xdotool", "windowactivate", str(application))
            wait_until(lambda: self.desktop.x.is_viewable(self.window), 10, "the %s to bring it back" % restore)
            if restore == "tray icon":
                self.wait_active(self.window, "the window to be active after the tray icon")
            # After the taskbar, the X window manager has given the focus to
            # the application window, and Wine 8 cannot move it on to the
            # options window itself (on Wine's own desktop it does).


    def test_the_command_line_reaches_the_running_program(self):
        wallpaper = self.desktop.wallpaper
        # In order from the picture WIN.INI names (an earlier test's, or none).
        following = {"a.bmp": "b.bmp", "b.bmp": "a.bmp"}
        expected = following.get(wallpaper(), "a.bmp")
        for _ in range(2):
            result = self.desktop.wine(ARGS.exe, "--next", timeout=30, check=False)
            self.assertEqual(result.returncode, 0, result.stderr[-500:])
            # A query started within 1 s of the command's end must find it
            # (the query's own start under Wine is not counted).
            sent = time.monotonic()
            while True:
                asked = time.monotonic()
                found = wallpaper()
                if found == expected:
                    break
                if asked - sent > 1.0:
                    self.fail("WIN.INI does not name %s within 1 s of --next; it names %r" % (expected, found))
                time.sleep(0.02)
            expected = following[expected]
        self.assertTrue(self.desktop.x.is_viewable(self.window), "--next leaves the window as it is")

        result = self.desktop.wine(ARGS.exe, "--quit", timeout=30, check=False)
        self.assertEqual(result.returncode, 0, result.stderr[-500:])
        self.assertEqual(self.program.wait(10), 0, "the exit code after --quit")
        result = self.desktop.wine(ARGS.exe, "--next", timeout=30, check=False)
        self.assertEqual(result.returncode, 1, "none runs any more")
        self.assertIn("wallturn: no Wallturn is running", result.stderr.splitlines())

    def test_the_tray_icons_right_click_opens_its_menu_and_a_click_elsewhere_closes_it(self):
        following = {"a.bmp": "b.bmp", "b.bmp": "a.bmp"}
        shown = self.desktop.wallpaper()
        menu = self.desktop.open_tray_menu()
        self.desktop.screenshot("tray-menu.png")
        # A click elsewhere closes it: the next click where its first entry
        # was chooses nothing.
        self.desktop.x.run("xdotool", "mousemove", "20", str(self.desktop.height // 2), "click", "1")
        time.sleep(0.5)
        self.desktop.choose(menu, 0)
        time.sleep(1.0)
        self.assertEqual(self.desktop.wallpaper(), shown, "the menu closed at the click elsewhere")

        self.desktop.choose(self.desktop.open_tray_menu(), 0)
        expected = following.get(shown, "a.bmp")
        wait_until(lambda: self.desktop.wallpaper() == expected, 5, "Next picture to change the wallpaper")
        self.desktop.choose(self.desktop.open_tray_menu(), 1)
        wait_until(lambda: self.desktop.wallpaper() == following[expected], 5, "Previous picture to change it back")

        # The menu's owner was put in front: the window is made active again.
        self.desktop.x.run("xdotool", "windowactivate", str(self.window))
        self.wait_active(self.window, "the options window to be active")
        self.desktop.x.key("Escape")
        wait_until(lambda: not self.desktop.x.is_viewable(self.window), 10, "Cancel to hide the window")
        self.desktop.choose(self.desktop.open_tray_menu(), 3)
        wait_until(lambda: self.desktop.x.is_viewable(self.window), 10, "Options... to bring the window back")
        self.desktop.choose(self.desktop.open_tray_menu(), 4)
        self.assertEqual(self.program.wait(10), 0, "the exit code after the menu's Exit")


class OwnDesktop(unittest.TestCase):
    """The keyboard, the focus and the open dialog on Wine's own desktop,
    checked by what the program saves when the keys reach it: each Enter
    below presses OK only if the options window has the focus; and the tray
    icon's menu in its taskbar. Keys are sent once the window that is to
    hear them holds the keyboard; a failed wait leaves a screenshot named
    after the test."""

    def start_desktop(self, width, height):
        self.work = tempfile.mkdtemp(prefix="wallturn-wine-e2e-")
        self.addCleanup(shutil.rmtree, self.work, True)
        self.desktop = WineDesktop(self.work, width, height, own_desktop=True)
        self.addCleanup(self.desktop.close)
        self.pictures = os.path.join(self.work, "pictures")
        os.makedirs(self.pictures)
        for name in ("a.bmp", "b.bmp"):
            write_bitmap(os.path.join(self.pictures, name))
        self.settings = self.desktop.drive_c("windows", "wallturn.ini")

    def write_settings(self, random):
        # Without the interval: the first OK adds it, so that it changes the file.
        with open(self.settings, "w", encoding="latin-1") as ini:
            ini.write("[Settings]\r\nRandom=%d\r\nImageDirectory=%s\r\n" % (random, Program.dos(self.pictures)))
        self.saved = os.stat(self.settings).st_mtime_ns

    def start_program(self):
        self.program = self.desktop.start(ARGS.exe)
        self.addCleanup(self.end_program)
        self.window = self.waiting(wait_until, lambda: self.desktop.shown_window("^Wallturn$"), 30,
                                   "the options window")
        self.wait_keyboard("the options window to take the keyboard at the start")
        self.desktop.wait_drawn()

    def waiting(self, wait, *args):
        """wait(*args), with the screen saved when it fails."""
        try:
            return wait(*args)
        except AssertionError:
            self.desktop.screenshot("failed-%s.png" % self._testMethodName)
            raise

    def wait_keyboard(self, what, window=None):
        self.waiting(self.desktop.wait_keyboard, window or self.window, what)

    def wait_keyboard_in_program(self, what, window):
        """Until the keyboard is on `window`, a window the options window owns,
        or still on the options window's X window: Wine hands a key that
        reaches any X window of the program to the window that is active in
        it, and on a loaded machine Wine's own desktop now and then leaves the
        X focus on the owner's X window. What the key does then shows where
        it went."""
        self.waiting(self.desktop.wait_keyboard, (window, self.window), what)

    def show_again(self):
        """The tray icon's click, and the window back with the keyboard."""
        self.desktop.click_tray_icon()
        self.waiting(wait_until, lambda: self.desktop.x.is_viewable(self.window), 10,
                     "the tray icon to bring the window back")
        self.wait_keyboard("the window brought back to take the keyboard")

    def end_program(self):
        if self.program.poll() is None:
            self.program.terminate()
            self.program.wait(10)

    def wait_saved(self, what):
        """The settings once OK has done all it does: it saves, then hides the
        window (the file, rewritten key by key, is whole only then)."""
        self.waiting(wait_until, lambda: not self.desktop.x.is_viewable(self.window), 10,
                     "the window to hide at %s" % what)
        stamp = os.stat(self.settings).st_mtime_ns
        self.assertNotEqual(stamp, self.saved, "%s saves the settings" % what)
        self.saved = stamp
        return read_ini(self.settings)["Settings"]

    def test_radio_group_takes_the_arrow_keys(self):
        self.start_desktop(1024, 768)
        self.write_settings(random=0)
        self.start_program()
        self.desktop.screenshot("own-desktop-options-window.png")
        # The focus starts on OK; five Tabs reach the radio group, on "In Order".
        self.desktop.keys(*["Tab"] * 5)
        self.desktop.keys("Down", "Return")
        self.assertEqual(self.wait_saved("OK after Down")["Random"], "1")
        self.show_again()
        # Shown again, the window has the focus where it was, in the group.
        self.desktop.keys("Up", "Return")
        self.assertEqual(self.wait_saved("OK after Up")["Random"], "0")
        self.show_again()
        self.desktop.keys("Down", "Return")
        self.assertEqual(self.wait_saved("OK after Down again")["Random"], "1")
        self.show_again()
        self.desktop.keys("Up", "Up", "Return")
        self.assertEqual(self.wait_saved("OK after Up twice")["Random"], "0", "no wrapping round at the top")

    def start_hidden_on_two_colours(self):
        """The program on pictures large enough to be seen centred on the
        desktop, and told apart there; its window left by Cancel, so that
        the desktop's middle is bare. Their colours, by name."""
        self.start_desktop(1024, 768)
        colours = {"a.bmp": (200, 30, 30), "b.bmp": (30, 200, 30)}
        for name, colour in colours.items():
            bitmap.write_bitmap(os.path.join(self.pictures, name), 100, 80, lambda x, y, colour=colour: colour)
        self.write_settings(random=0)
        self.start_program()
        self.desktop.keys("Escape")
        self.waiting(wait_until, lambda: not self.desktop.x.is_viewable(self.window), 10, "Cancel to hide the window")
        return colours

    def test_the_taskbar_icons_menu_closes_at_a_click_into_another_program_which_then_has_the_keys(self):
        self.start_hidden_on_two_colours()
        shown = self.desktop.wallpaper()
        other = self.desktop._spawn(["wine", "notepad"], "notepad")
        self.addCleanup(x_session.stop, other)
        notepad = self.waiting(wait_until, lambda: self.desktop.shown_window("Notepad$"), 30, "Notepad")
        self.wait_keyboard("Notepad to take the keyboard", notepad)
        left, top, width, _ = self.desktop.x.geometry(notepad)
        menu = self.waiting(self.desktop.open_tray_menu)
        self.desktop.menu_labels(menu)
        self.desktop.x.run("xdotool", "mousemove", str(left + width // 2), str(top + 200), "click", "1")
        self.waiting(wait_until, lambda: not self.desktop.x.is_viewable(menu.window), 10,
                     "a click into Notepad to close the menu")

        def caption_active():
            # Blue, where a caption that Wine last drew inactive is grey (as
            # Notepad's first one is, in front or not).
            red, _, blue = self.desktop.x.screenshot().pixel(left + width // 2, top + 10)
            return blue - red >= 60
        self.waiting(wait_until, caption_active, 10, "Notepad to be made active again after the menu")
        self.desktop.x.type("the menu has closed")
        # Black in the text's first line, the caret's few pixels aside.
        self.waiting(wait_until, lambda: black_pixels(self.desktop.x.screenshot(), left + 8, top + 44, 200, 18)
                     >= 100, 10, "the typing to show in Notepad")
        self.assertEqual(self.desktop.wallpaper(), shown, "the click chose nothing")
        self.assertFalse(self.desktop.x.is_viewable(self.window), "the click chose nothing")
        # An entry that shows a window still gives it the keyboard, from Notepad.
        self.desktop.choose(self.waiting(self.desktop.open_tray_menu), 3)
        self.waiting(wait_until, lambda: self.desktop.x.is_viewable(self.window), 10,
                     "Options... to bring the window back")
        self.wait_keyboard("the window brought back by Options... to take the keyboard")

    def test_the_taskbar_icons_menu_by_the_mouse(self):
        """The icon's right click in Wine's taskbar opens the menu of five
        entries; a click on the desktop closes it, choosing nothing; Next
        picture, Previous picture and Pause act, and Exit ends the program."""
        colours = self.start_hidden_on_two_colours()
        with open(self.settings, "rb") as ini:
            settings = ini.read()
        following = {"": "a.bmp", "a.bmp": "b.bmp", "b.bmp": "a.bmp"}
        shown = self.desktop.wallpaper()

        def shows(name, what):
            self.waiting(wait_until, lambda: self.desktop.wallpaper() == name, 5,
                         "%s to name %s in WIN.INI" % (what, name))
            middle = (self.desktop.width // 2, self.desktop.height // 2)
            self.waiting(wait_until, lambda: self.desktop.x.screenshot().pixel(*middle) == colours[name], 5,
                         "the desktop to show %s after %s" % (name, what))

        def click_on_the_desktop(menu):
            self.desktop.x.run("xdotool", "mousemove", "20", str(self.desktop.height // 2), "click", "1")
            self.waiting(wait_until, lambda: not self.desktop.x.is_viewable(menu.window), 10,
                         "a click on the desktop to close the menu")

        menu = self.waiting(self.desktop.open_tray_menu)
        labels = self.desktop.menu_labels(menu)
        self.desktop.screenshot("own-desktop-tray-menu.png")
        click_on_the_desktop(menu)
        # That click chose nothing: the next Next picture is one step on.
        self.desktop.choose(self.waiting(self.desktop.open_tray_menu), 0)
        shows(following[shown], "Next picture")
        self.desktop.choose(self.waiting(self.desktop.open_tray_menu), 0)
        shows(following[following[shown]], "Next picture again")
        self.desktop.choose(self.waiting(self.desktop.open_tray_menu), 1)
        shows(following[shown], "Previous picture")

        # "&Pause" reads "&Resume" while paused, a longer label in the same
        # place, the others as they were; and "&Pause" again after it.
        self.desktop.choose(self.waiting(self.desktop.open_tray_menu), 2)
        menu = self.waiting(self.desktop.open_tray_menu)
        paused = self.desktop.menu_labels(menu)
        self.desktop.screenshot("own-desktop-tray-menu-paused.png")
        length = lambda label: label[2] - label[0]  # noqa: E731
        self.assertGreater(length(paused[2]), length(labels[2]), "the third entry reads Resume, longer than Pause")
        self.assertEqual(paused[:2] + paused[3:], labels[:2] + labels[3:], "the other entries as they were")
        self.desktop.choose(menu, 2)
        menu = self.waiting(self.desktop.open_tray_menu)
        self.assertEqual(self.desktop.menu_labels(menu), labels, "Pause again after Resume")
        click_on_the_desktop(menu)
        # Still the picture Previous picture chose: no entry was taken for another.
        self.assertEqual(self.desktop.wallpaper(), following[shown])

        self.waiting(wait_until, lambda: self.desktop.taskbar_icon_red() >= ICON_RED_PIXELS, 10,
                     "the icon in the taskbar")
        self.desktop.choose(self.waiting(self.desktop.open_tray_menu), 4)
        self.assertEqual(self.program.wait(10), 0, "the exit code after the menu's Exit")
        self.waiting(wait_until, lambda: self.desktop.taskbar_icon_red() < ICON_RED_PIXELS, 10,
                     "the icon to leave the taskbar with the program")
        with open(self.settings, "rb") as ini:
            self.assertEqual(ini.read(), settings, "Exit leaves the settings as they were")

    def test_pattern_in_the_path_box_and_a_name_the_code_page_cannot_spell(self):
        self.start_desktop(1024, 768)
        # First in the folder; no error box may take the first Enter.
        open(os.path.join(self.pictures, "\u65e5\u672c.bmp"), "wb").close()
        self.write_settings(random=1)
        self.start_program()
        self.desktop.keys("Return")
        self.assertEqual(self.wait_saved("OK at once after the start")["ImageDirectory"],
                         Program.dos(self.pictures))
        other = os.path.join(self.work, "other")
        os.makedirs(other)
        write_bitmap(os.path.join(other, "c.bmp"))
        self.show_again()
        self.desktop.keys("shift+Tab", "Tab", "Tab", "Tab")  # from OK, whatever had the focus: the path box
        self.desktop.keys("End", "shift+Home")
        self.desktop.x.type(Program.dos(other) + "*.bmp")
        self.desktop.keys("Tab", "Return")  # leaving the box takes the pattern; Enter is OK
        self.assertEqual(self.wait_saved("OK after the pattern")["ImageDirectory"], Program.dos(other))
        # The desktop's wallpaper: the pattern's first match. (Wine keeps
        # WIN.INI's Desktop section in the registry, as Windows does.)
        wallpaper = self.desktop.wine("reg", "query", r"HKCU\Control Panel\Desktop", "/v", "Wallpaper").stdout
        self.assertIn(Program.dos(other) + "c.bmp", wallpaper)

    def test_focus_comes_back_after_the_about_window(self):
        self.start_desktop(1024, 768)
        self.write_settings(random=1)
        self.start_program()
        self.desktop.keys("alt+a")
        self.desktop.wait_drawn()
        # Drawn where the user looks: on the screen, over the options window.
        # Wine's X window holds the frame it draws round the client area.
        about = self.waiting(wait_until, lambda: self.desktop.shown_window("^About R.T.K.$"), 10, "the About window")
        left, top, width, height = self.desktop.x.geometry(about)
        border = (width - about_window.CLIENT_SIZE[0]) // 2
        try:
            about_window.wait_shown(self.desktop.x.screenshot, left + border,
                                    top + height - border - about_window.CLIENT_SIZE[1])
        finally:
            self.desktop.screenshot("about-window.png")
        self.wait_keyboard_in_program("the About window to take the keyboard", about)
        self.desktop.keys("Return")
        self.waiting(wait_until, lambda: not self.desktop.x.is_viewable(about), 10, "Return to close the About window")
        self.wait_keyboard("the keyboard back on the options window after the About window")
        self.desktop.keys("Return")  # OK, if the options window has the focus again
        self.wait_saved("OK after the About window closed")

    def window_places(self, title):
        """The client size of the shown window of that title and its child
        windows' places in it, as the system has them (window_places.exe)."""
        said = self.desktop.wine(ARGS.window_places, title).stdout.splitlines()
        client = tuple(int(n) for n in said[0].split()[1:3])
        children = []
        for line in said[1:]:
            words = line.split(" ", 6)
            children.append((words[6] if len(words) > 6 else words[1], tuple(int(n) for n in words[2:6])))
        return client, children

    def check_drawn_at(self, title, design, dpi):
        """The window's client area is its design's times dpi/96, within a
        pixel of rounding, and its child windows lie inside it, each either
        apart from another or wholly within it (a radio button in its
        group, a picture in its panel)."""
        client, children = self.window_places(title)
        scaled = tuple(round(side * dpi / 96) for side in design)
        self.assertLessEqual(max(abs(a - b) for a, b in zip(client, scaled)), 1,
                             "%s's client area %r at %d dpi, for %r" % (title, client, dpi, scaled))
        self.assertTrue(children, "the child windows of %s" % title)

        def within(inner, outer):
            return outer[0] <= inner[0] and outer[1] <= inner[1] and inner[2] <= outer[2] and inner[3] <= outer[3]
        faults = []
        for index, (name, place) in enumerate(children):
            if not within(place, (0, 0) + client):
                faults.append("%s at %r leaves the client area" % (name, place))
            for other, there in children[:index]:
                apart = place[2] <= there[0] or there[2] <= place[0] or place[3] <= there[1] or there[3] <= place[1]
                if not (apart or within(place, there) or within(there, place)):
                    faults.append("%s at %r overlaps %s at %r" % (name, place, other, there))
        self.assertEqual(faults, [], "%s at %d dpi" % (title, dpi))

    def test_preferences_window_at_100_150_and_200_percent(self):
        """The File menu's Preferences... by its access keys, the options and
        Preferences windows drawn at Wine's 96, 144 and 192 dpi to their
        design's size times dpi/96 with nothing cut off or overlapping (a
        screenshot each), and a kind ticked by its access key reaching the
        settings through Enter."""
        self.start_desktop(1024, 768)
        for dpi in (96, 144, 192):
            with self.subTest(dpi=dpi):
                self.desktop.wine("reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                                  "/d", str(dpi), "/f")
                self.write_settings(random=1)
                self.start_program()
                self.desktop.screenshot("options-dpi-%d.png" % dpi)
                self.check_drawn_at("Wallturn", (CLIENT_WIDTH, CLIENT_HEIGHT), dpi)
                self.desktop.keys("alt+f", "p")
                preferences = self.waiting(wait_until, lambda: self.desktop.shown_window("^Preferences$"), 10,
                                           "the Preferences window at %d dpi" % dpi)
                self.wait_keyboard_in_program("the Preferences window to take the keyboard", preferences)
                self.desktop.wait_drawn()
                self.desktop.screenshot("preferences-dpi-%d.png" % dpi)
                width, height = self.desktop.x.geometry(preferences)[2:]
                self.assertGreaterEqual(width, PREFERENCES_CLIENT[0], "the whole client area is shown")
                self.assertGreaterEqual(height, PREFERENCES_CLIENT[1], "the whole client area is shown")
                self.check_drawn_at("Preferences", PREFERENCES_CLIENT, dpi)
                self.desktop.keys("alt+n", "Return")  # P&NG, then OK
                self.waiting(wait_until, lambda: not self.desktop.x.is_viewable(preferences), 10,
                             "OK to close the Preferences window")
                self.assertEqual(wait_until(lambda: read_ini(self.settings)["Settings"].get("Mask"), 10,
                                            "the mask written"), "*.bmp;*.png")
                self.end_program()

    def test_open_dialog_on_an_800_by_600_screen_and_the_focus_after_it(self):
        self.start_desktop(800, 600)
        self.write_settings(random=1)
        self.start_program()
        before = self.desktop.x.screenshot()
        self.desktop.keys(*["Tab"] * 8, "space")  # Browse...
        dialog = self.waiting(wait_until, lambda: self.desktop.shown_window("^Open$"), 10, "the open dialog")
        self.wait_keyboard_in_program("the open dialog to take the keyboard", dialog)
        self.desktop.wait_drawn()
        after = self.desktop.x.screenshot()
        self.desktop.screenshot("open-dialog-800x600.png")
        # The dialog's frame: the box round every pixel that changed, the
        # options window's caption (inside it, as the dialog is larger) aside.
        changed = [(x, y) for y in range(0, 600, 2) for x in range(0, 800, 2)
                   if before.pixel(x, y) != after.pixel(x, y)]
        self.assertTrue(changed, "a dialog appeared")
        left, right = min(x for x, _ in changed), max(x for x, _ in changed)
        top, bottom = min(y for _, y in changed), max(y for _, y in changed)
        self.assertGreaterEqual(left, 0)
        self.assertGreaterEqual(top, 0)
        self.assertLess(bottom, 600 - 20, "the bottom edge above the taskbar")
        self.assertLessEqual(abs(left + right - 800), 6, "centred across (%d..%d)" % (left, right))
        free = 600 - (bottom - top)
        self.assertLessEqual(abs(top - free // 3), 6, "a third of the free height above it (top %d)" % top)
        self.desktop.keys("Escape")
        self.waiting(wait_until, lambda: not self.desktop.x.is_viewable(dialog), 10, "Escape to close the open dialog")
        self.wait_keyboard("the keyboard back on the options window after the open dialog")
        # Browse... keeps the focus; Tab goes on to OK, if the options window
        # has the focus again.
        self.desktop.keys("Tab", "Return")
        self.wait_saved("OK after the open dialog closed")


class Installer(unittest.TestCase):
    """The installer CPack builds: silent install, start from the shortcut,
    start at log-on, uninstall."""

    def test_install_start_and_uninstall_leave_only_the_settings(self):
        work = tempfile.mkdtemp(prefix="wallturn-wine-e2e-")
        desktop = WineDesktop(work, 1024, 768, own_desktop=True)
        try:
            packages = os.path.join(work, "packages")
            subprocess.run(["cpack", "-G", "NSIS", "--config", ARGS.cpack_config, "-B", packages],
                           check=True, capture_output=True, timeout=240)
            installer = glob.glob(os.path.join(packages, "wallturn-*-win32.exe"))[0]
            before = self.snapshot(desktop)

            # The installer as a user sees it first, then left.
            shown = desktop._spawn(["wine", installer], "installer")
            setup = wait_until(lambda: desktop.shown_window("^Wallturn Setup$"), 60, "the installer's window")
            desktop.wait_keyboard(setup, "the installer to take the keyboard")
            desktop.wait_drawn()
            desktop.screenshot("installer.png")
            desktop.keys("Escape")  # Cancel

            def asking_to_quit():
                # The question is a window of the installer's name of its own.
                holder = desktop.keyboard_window()
                return holder not in (setup, None) and desktop.x.run(
                    "xdotool", "getwindowname", str(holder), check=False).strip() == "Wallturn Setup"
            wait_until(asking_to_quit, 10, "the installer to ask whether to quit, with the keyboard")
            desktop.keys("Return")  # yes, quit
            shown.wait(30)

            desktop.wine(installer, "/S", timeout=120)
            program_dir = desktop.drive_c("Program Files", "Wallturn")
            self.assertTrue(os.path.isfile(os.path.join(program_dir, "wallturn.exe")))
            shortcut = desktop.drive_c("ProgramData", "Microsoft", "Windows", "Start Menu", "Programs",
                                       "Wallturn", "Wallturn.lnk")
            self.assertTrue(os.path.isfile(shortcut), "a Start-menu entry")
            self.assertFalse(self.startup_shortcuts(desktop), "no start at log-on unless asked for")

            # Started from its shortcut, it shows its window; Enter presses
            # OK, which writes its settings; Alt+F4 ends it.
            settings = desktop.drive_c("windows", "wallturn.ini")
            self.assertFalse(os.path.exists(settings))
            started = desktop._spawn(["wine", "start", "/wait", r"C:\ProgramData\Microsoft\Windows\Start Menu"
                                      r"\Programs\Wallturn\Wallturn.lnk"], "shortcut")
            window = wait_until(lambda: desktop.shown_window("^Wallturn$"), 60, "the program's window")
            desktop.wait_keyboard(window, "the program started from its shortcut to take the keyboard")
            desktop.keys("Return")
            wait_until(lambda: not desktop.x.is_viewable(window), 10, "OK to hide the window")
            self.assertTrue(os.path.exists(settings), "the program started from its shortcut saves")
            desktop.click_tray_icon()
            wait_until(lambda: desktop.x.is_viewable(window), 10, "the tray icon to bring the window back")
            desktop.wait_keyboard(window, "the window brought back to take the keyboard")
            desktop.keys("alt+F4")
            self.assertEqual(started.wait(30), 0)

            uninstall = os.path.join(program_dir, "Uninstall.exe")
            desktop.wine(uninstall, "/S", timeout=120)
            wait_until(lambda: not os.path.exists(program_dir), 30, "the program's folder to go")
            subprocess.run(["wineserver", "-w"], env=desktop.environment(), capture_output=True, timeout=60)
            left = self.snapshot(desktop) - before
            self.assertEqual(left, {os.path.join("drive_c", "windows", "wallturn.ini")},
                             "only the settings stay")

            # Start at log-on, asked for, goes with the uninstaller too.
            desktop.wine(installer, "/S", "/AUTOSTART", timeout=120)
            self.assertEqual(len(self.startup_shortcuts(desktop)), 1)
            # A log-on starts it with its tray icon only, not its window.
            self.assertEqual(shortcut_arguments(self.startup_shortcuts(desktop)[0]), "--hidden")
            desktop.wine(uninstall, "/S", timeout=120)
            wait_until(lambda: not os.path.exists(program_dir), 30, "the program's folder to go")
            self.assertFalse(self.startup_shortcuts(desktop))
        finally:
            desktop.close()
            shutil.rmtree(work, ignore_errors=True)

    @staticmethod
    def startup_shortcuts(desktop):
        return [os.path.join(root, "Wallturn.lnk") for root, _, names in os.walk(desktop.drive_c())
                if os.path.basename(root).lower() == "startup" and "Wallturn.lnk" in names]

    @staticmethod
    def snapshot(desktop):
        """Every file of drive C: and every line of the registry that names the program."""
        files = {os.path.relpath(os.path.join(root, name), desktop.prefix)
                 for root, _, names in os.walk(desktop.drive_c()) for name in names}
        registry = set()
        for hive in glob.glob(os.path.join(desktop.prefix, "*.reg")):
            with open(hive, encoding="latin-1") as lines:
                registry |= {line.strip() for line in lines if "wallturn" in line.lower()}
        return {f for f in files if "wallturn" in f.lower()} | registry


def shortcut_arguments(path):
    """The command-line arguments a shell link (.lnk) holds: the string after
    its header, target list, link information and the strings before it,
    each present as its flag says."""
    with open(path, "rb") as link:
        data = link.read()
    flags = struct.unpack_from("<I", data, 0x14)[0]
    at = 0x4C
    if flags & 0x1:  # a target ID list, its size first
        at += 2 + struct.unpack_from("<H", data, at)[0]
    if flags & 0x2:  # link information, its size included
        at += struct.unpack_from("<I", data, at)[0]
    unicode = bool(flags & 0x80)
    for bit in (0x4, 0x8, 0x10, 0x20):  # name, relative path, working folder, arguments
        if not flags & bit:
            if bit == 0x20:
                return ""
            continue
        count = struct.unpack_from("<H", data, at)[0]
        size = count * (2 if unicode else 1)
        text = data[at + 2:at + 2 + size].decode("utf-16-le" if unicode else "latin-1")
        at += 2 + size
        if bit == 0x20:
            return text.rstrip("\x00")  # some writers count the terminator in
    return ""


def is_black(pixel):
    """Text's black, as Wine draws it, and nothing of the greys and blues round it."""
    return max(pixel) < 100


def black_pixels(screen, left, top, width, height):
    return sum(1 for x in range(left, left + width) for y in range(top, top + height) if is_black(screen.pixel(x, y)))


def write_bitmap(path, colour=(200, 30, 30)):
    bitmap.write_bitmap(path, 8, 6, lambda x, y: colour)


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", required=True)
    parser.add_argument("--cpack-config", required=True)
    parser.add_argument("--artifacts", required=True)
    parser.add_argument("--window-places", required=True, help="window_places.exe, built beside the program")
    ARGS, rest = parser.parse_known_args()
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    if missing:
        print("SKIPPED: the Windows end-to-end test needs %s (scripts/deps.sh test installs them)" % ", ".join(missing))
        return 1 if os.environ.get("CI") == "true" else SKIPPED
    os.makedirs(ARGS.artifacts, exist_ok=True)
    program = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
