#!/usr/bin/env python3
"""End-to-end test of wallturn: the real program on a private X server with a
window manager, driven by real key and mouse events, checked through the
settings files it writes and the desktop background it sets.

    test_options_window.py --wallturn PROGRAM --artifacts DIR

Exits 77 (skipped) when the X tools it needs are not installed; under CI=true
that is a failure (exit code 1).
"""
import configparser
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import about_window
import program_icon
from bitmap import write_bitmap
from options_layout import (ABOUT_MENU, BROWSE_BUTTON, CANCEL_BUTTON, CLIENT_HEIGHT, CLIENT_WIDTH, EXIT_BUTTON,
                            IN_ORDER, OK_BUTTON, PREVIEW, SPIN_BOX, TILE_CHECK_BOX)
from x_session import SCREEN_HEIGHT, SCREEN_WIDTH, needs, run_tests, stop, wait_until

HERE = os.path.dirname(os.path.abspath(__file__))
ARGS = None
SESSION = None

# Each picture: its own colour in the top-left quarter, white elsewhere, so
# that both which picture and how it is laid out can be read off the screen.
PICTURE_SIZE = (8, 6)
PICTURES = {"a.bmp": (200, 30, 30), "b.bmp": (30, 160, 40), "c.bmp": (40, 60, 210)}
WHITE = (255, 255, 255)


def picture_pixel(colour, x, y):
    width, height = PICTURE_SIZE
    return colour if x < width // 2 and y < height // 2 else WHITE


def read_ini(path):
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str  # keys keep their letter case
    with open(path, encoding="utf-8") as ini:
        parser.read_file(ini)
    return {section: dict(parser[section]) for section in parser.sections()}


def file_state(path):
    """Contents and modification time, or None when the file is absent."""
    if not os.path.exists(path):
        return None
    with open(path, "rb") as contents:
        return contents.read(), os.stat(path).st_mtime_ns


class WallturnTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="wallturn-e2e-")
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)
        self.images = os.path.join(self.work, "pictures")
        self.settings = os.path.join(self.work, "config", "wallturn")
        for folder in (self.images, self.settings, "home", "tmp", "run"):
            os.makedirs(os.path.join(self.work, folder), mode=0o700, exist_ok=True)
        for name, colour in PICTURES.items():
            write_bitmap(os.path.join(self.images, name), *PICTURE_SIZE,
                         lambda x, y, c=colour: picture_pixel(c, x, y))
        self.win_ini = os.path.join(self.settings, "WIN.INI")
        self.wallturn_ini = os.path.join(self.settings, "wallturn.ini")
        with open(self.win_ini, "w", encoding="utf-8") as ini:
            ini.write("[Desktop]\nTileWallpaper=0\nwallpaper=%s/b.bmp\n" % self.images)
        self.processes = []

    def tearDown(self):
        for process in self.processes:
            self.stop(process)

    @staticmethod
    def stop(process):
        stop(process)

    def environment(self):
        # The settings, the instance socket and everything Qt writes stay in
        # the test's folder; the session bus address leads nowhere, so no
        # desktop service of the user's is reached and none is started.
        return SESSION.environment({
            "HOME": os.path.join(self.work, "home"),
            "XDG_CONFIG_HOME": os.path.join(self.work, "config"),
            "XDG_RUNTIME_DIR": os.path.join(self.work, "run"),
            "TMPDIR": os.path.join(self.work, "tmp"),
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(self.work, "no-bus"),
            "QT_QPA_PLATFORM": "xcb",
        })

    def start(self):
        log = open(os.path.join(ARGS.artifacts, "%s-%d.log" % (self._testMethodName, len(self.processes))), "wb")
        self.addCleanup(log.close)
        process = subprocess.Popen([ARGS.wallturn], env=self.environment(), stdout=log, stderr=log)
        self.processes.append(process)
        return process

    def options_window(self, process):
        """The options window once it shows; also notes the menu bar's height."""
        window, self.menu_height = SESSION.options_window(process)
        self.assertGreater(self.menu_height, 0, "the window has its menu bar above the client area")
        return window

    def click(self, window, place):
        SESSION.click(window, place[0], place[1] + self.menu_height)

    def wait_hidden(self, window):
        wait_until(lambda: not SESSION.is_viewable(window), 5, "the options window to hide")

    def wait_exit(self, process):
        try:
            return process.wait(10)
        except subprocess.TimeoutExpired:
            self.fail("wallturn did not end within 10 s")

    def set_interval(self, window, minutes):
        """Types a new interval into the spin box and leaves it with Tab."""
        self.click(window, SPIN_BOX)
        SESSION.key("End", *["BackSpace"] * 4)
        SESSION.type(str(minutes))
        SESSION.key("Tab")

    def assert_area_colour(self, image, left, top, colour, what):
        for dx, dy in ((0, 0), (20, 0), (0, 20), (20, 20)):
            x, y = left + dx, top + dy + self.menu_height
            self.assertEqual(image.pixel(x, y), colour, "%s at (%d, %d) of the window" % (what, x, y))


class StartUp(WallturnTest):
    def test_the_window_shows_centred_on_the_screen(self):
        window = self.options_window(self.start())
        # Centred as the user sees it: the whole window, frame and title bar included.
        x, y, width, height = SESSION.frame_geometry(window)
        self.assertLessEqual(abs(2 * x + width - SCREEN_WIDTH), 2, "frame (%d, %d, %d x %d) centred across the screen"
                             % (x, y, width, height))
        self.assertLessEqual(abs(2 * y + height - SCREEN_HEIGHT), 2, "frame (%d, %d, %d x %d) centred down the screen"
                             % (x, y, width, height))

    def test_the_window_previews_the_current_wallpaper(self):
        window = self.options_window(self.start())
        screenshot = SESSION.screenshot(window)
        screenshot.save_png(os.path.join(ARGS.artifacts, "options-window.png"))
        # b.bmp, the wallpaper WIN.INI names, stretched over the whole preview area.
        left, top, width, height = PREVIEW
        self.assert_area_colour(screenshot, left + 20, top + 20, PICTURES["b.bmp"], "preview, top-left quarter")
        self.assert_area_colour(screenshot, left + width - 50, top + height - 50, WHITE, "preview, bottom-right quarter")


class Ok(WallturnTest):
    def test_ok_saves_the_settings_and_sets_the_wallpaper(self):
        process = self.start()
        window = self.options_window(process)
        SESSION.focus(window)
        self.set_interval(window, 7)
        self.click(window, TILE_CHECK_BOX)
        self.click(window, IN_ORDER)
        self.click(window, OK_BUTTON)
        self.wait_hidden(window)

        self.assertEqual(read_ini(self.wallturn_ini),
                         {"Settings": {"ScrollTime": "7", "Random": "0", "ImageDirectory": self.images + "/"}})
        self.assertEqual(read_ini(self.win_ini),
                         {"Desktop": {"TileWallpaper": "1", "wallpaper": self.images + "/b.bmp"}})

        # The change is made beside the window, which hides at once.
        deadline = time.monotonic() + 5
        while "pixmap id #" not in SESSION.xprop_root("ESETROOT_PMAP_ID") and time.monotonic() < deadline:
            time.sleep(0.05)
        for atom in ("_XROOTPMAP_ID", "ESETROOT_PMAP_ID"):
            self.assertIn("pixmap id #", SESSION.xprop_root(atom), atom + " on the root window")
        root = SESSION.screenshot()
        for rx, ry in ((0, 0), (3, 2), (4, 0), (0, 3), (13, 9), (101, 47), (SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1)):
            self.assertEqual(root.pixel(rx, ry), picture_pixel(PICTURES["b.bmp"], rx % PICTURE_SIZE[0],
                                                               ry % PICTURE_SIZE[1]),
                             "root pixel (%d, %d) of b.bmp tiled" % (rx, ry))
        self.assertIsNone(process.poll(), "wallturn goes on running after OK")


class OneInstance(WallturnTest):
    def test_cancel_hides_and_a_second_start_shows_the_window_again(self):
        desktop_before = file_state(self.win_ini)
        process = self.start()
        window = self.options_window(process)
        SESSION.focus(window)
        self.set_interval(window, 9)
        self.click(window, CANCEL_BUTTON)
        self.wait_hidden(window)
        self.assertIsNone(file_state(self.wallturn_ini), "Cancel writes no settings file")
        self.assertEqual(file_state(self.win_ini), desktop_before, "Cancel leaves WIN.INI alone")

        second = self.start()
        self.assertEqual(self.wait_exit(second), 0, "the second start ends with exit code 0")
        wait_until(lambda: SESSION.is_viewable(window), 5, "the first instance's window to show again")
        self.assertIsNone(process.poll(), "the first instance goes on running")

        # Shown again, the window still works: OK saves the interval typed
        # before Cancel, which stayed in force.
        SESSION.focus(window)
        self.click(window, OK_BUTTON)
        self.wait_hidden(window)
        self.assertEqual(read_ini(self.wallturn_ini)["Settings"]["ScrollTime"], "9")


    def test_a_second_start_brings_the_shown_window_to_the_front(self):
        process = self.start()
        window = self.options_window(process)
        cover = subprocess.Popen(["xmessage", "-name", "cover", "-geometry", "600x400+200+150", "covering"],
                                 env=self.environment())
        self.addCleanup(self.stop, cover)
        wait_until(lambda: len(SESSION.stacking()) == 2 and SESSION.stacking()[-1] != window, 5,
                   "another window to cover the options window")

        self.assertEqual(self.wait_exit(self.start()), 0, "the second start ends with exit code 0")
        wait_until(lambda: SESSION.stacking()[-1] == window and SESSION.active_window() == window, 5,
                   "the options window to come to the front and be active")




def window_property(window, atom):
    return SESSION.run("xprop", "-id", str(window), atom, check=False)


class TrayStartedLater(WallturnTest):
    """An XEmbed tray (trayer) that starts after the program, as at login."""

    def test_the_icon_is_docked_within_2_s_of_a_tray_appearing_and_acts_at_the_release(self):
        needs("trayer")
        process = self.start()
        window = self.options_window(process)
        SESSION.focus(window)
        self.click(window, CANCEL_BUTTON)
        self.wait_hidden(window)

        for showing in ("first", "restarted"):
            with self.subTest(tray=showing):
                tray, panel = SESSION.start_trayer(self.environment())
                self.addCleanup(self.stop, tray)
                icon = wait_until(lambda: SESSION.docked_icon(panel, process.pid), 2.0,
                                  "the icon in the %s tray" % showing)
                _, x, y, width, height = icon
                self.assertGreaterEqual(min(width, height), 16, "the tray gives the icon its size")
                screen = SESSION.screenshot()
                screen.save_png(os.path.join(ARGS.artifacts, "trayer-%s.png" % showing))
                self.assertGreater(program_icon.red_pixels(screen, x, y, width, height), width * height // 4,
                                   "the program icon is drawn in the tray")

                # Pressed, nothing yet; released over the icon, the window comes back.
                SESSION.run("xdotool", "mousemove", str(x + width // 2), str(y + height // 2), "mousedown", "1")
                time.sleep(0.3)
                self.assertFalse(SESSION.is_viewable(window), "a press alone does not show the window")
                SESSION.run("xdotool", "mouseup", "1")
                wait_until(lambda: SESSION.is_viewable(window), 5, "the options window to show at the release")
                SESSION.focus(window)
                self.click(window, CANCEL_BUTTON)
                self.wait_hidden(window)

                # The tray goes: its icon goes with it, not left on the root window.
                self.stop(tray)
                wait_until(lambda: not [w for w in SESSION.run("xdotool", "search", "--onlyvisible", "--pid",
                                                               str(process.pid), check=False).split()], 5,
                           "the icon to go with the tray")
        self.assertIsNone(process.poll(), "wallturn runs on without a tray")


class TrayMenu(WallturnTest):
    """The XEmbed icon's menu, opened by a right click in trayer."""

    def menu_window(self, process, known):
        """The program's visible window that is neither `known` one: the menu, once it shows."""
        def shown():
            for window in SESSION.run("xdotool", "search", "--onlyvisible", "--pid", str(process.pid),
                                      check=False).split():
                if int(window) not in known and SESSION.is_viewable(int(window)):
                    return int(window)
            return None
        return wait_until(shown, 5, "the tray menu to show")

    def test_a_right_click_opens_the_menu_whose_entries_act_and_a_click_elsewhere_closes_it(self):
        needs("trayer")
        with open(self.wallturn_ini, "w", encoding="utf-8") as ini:
            ini.write("[Settings]\nScrollTime=60\nRandom=0\nImageDirectory=%s/\n" % self.images)
        process = self.start()
        window = self.options_window(process)
        SESSION.focus(window)
        self.click(window, CANCEL_BUTTON)
        self.wait_hidden(window)
        tray, panel = SESSION.start_trayer(self.environment())
        self.addCleanup(self.stop, tray)
        icon, x, y, width, height = wait_until(lambda: SESSION.docked_icon(panel, process.pid), 2.0,
                                               "the icon in the tray")

        def open_menu():
            SESSION.run("xdotool", "mousemove", str(x + width // 2), str(y + height // 2), "click", "3")
            return self.menu_window(process, (window, icon))

        menu = open_menu()
        _, _, menu_width, menu_height = SESSION.geometry(menu)
        self.assertGreater(menu_height, 5 * 12, "five entries are drawn")
        SESSION.screenshot().save_png(os.path.join(ARGS.artifacts, "tray-menu.png"))
        self.assertFalse(SESSION.is_viewable(window), "a right click does not bring the window back")
        # A click elsewhere closes the menu and does nothing else.
        SESSION.run("xdotool", "mousemove", "40", "40", "click", "1")
        wait_until(lambda: not SESSION.is_viewable(menu), 5, "the menu to close at a click elsewhere")
        self.assertEqual(read_ini(self.win_ini)["Desktop"]["wallpaper"], "%s/b.bmp" % self.images)

        # Each entry by its access letter; Previous picture shares its letter
        # with Pause, so it is reached with the arrow keys.
        open_menu()
        SESSION.key("n")
        wait_until(lambda: read_ini(self.win_ini)["Desktop"]["wallpaper"] == "%s/c.bmp" % self.images, 5,
                   "Next picture to change the wallpaper")
        open_menu()
        SESSION.key("Down", "Down", "Return")
        wait_until(lambda: read_ini(self.win_ini)["Desktop"]["wallpaper"] == "%s/b.bmp" % self.images, 5,
                   "Previous picture to change the wallpaper back")
        open_menu()
        SESSION.key("o")
        wait_until(lambda: SESSION.is_viewable(window), 5, "Options... to bring the window back")
        open_menu()
        SESSION.key("x")
        self.assertEqual(self.wait_exit(process), 0, "the exit code after the menu's Exit")


class DialogsKeepTheFocus(WallturnTest):
    def dialog(self, process, name):
        return wait_until(lambda: SESSION.visible_windows(process.pid, name), 10, "the %s window" % name)[0]

    def assert_belongs_to(self, dialog, window):
        self.assertIn("window id # 0x%x" % window, window_property(dialog, "WM_TRANSIENT_FOR"),
                      "the dialog is transient for the options window")
        stacking = SESSION.stacking()
        self.assertGreater(stacking.index(dialog), stacking.index(window), "the dialog is above the options window")

    def wait_focus(self, window):
        SESSION.wait_focus(window, "the focus to come back to the options window")

    def test_after_browse_the_options_window_has_the_focus_and_escape_works(self):
        process = self.start()
        window = self.options_window(process)
        SESSION.focus(window)
        self.click(window, BROWSE_BUTTON)
        dialog = self.dialog(process, "^Open$")
        self.assert_belongs_to(dialog, window)
        SESSION.screenshot(dialog)  # on the screen before it is closed
        SESSION.screenshot().save_png(os.path.join(ARGS.artifacts, "open-dialog.png"))
        SESSION.key("Escape")
        wait_until(lambda: not SESSION.is_viewable(dialog), 5, "the open dialog to close")
        self.wait_focus(window)
        # The keyboard works at once: Escape is Cancel.
        SESSION.key("Escape")
        self.wait_hidden(window)

    def test_an_error_box_belongs_to_the_options_window_and_gives_the_focus_back(self):
        process = self.start()
        window = self.options_window(process)
        SESSION.focus(window)
        self.click(window, SPIN_BOX)
        SESSION.key("End", *["BackSpace"] * 4)
        SESSION.type("abc")
        SESSION.key("Tab")
        # The box has the options window's title; it is the other window.
        box = wait_until(lambda: [w for w in SESSION.visible_windows(process.pid, "^Wallturn$|^wallturn$")
                                  if w != window], 10, "the error box")[0]
        self.assert_belongs_to(box, window)
        SESSION.key("Return")
        wait_until(lambda: not SESSION.is_viewable(box), 5, "the error box to close")
        self.wait_focus(window)


class Borders(WallturnTest):
    """The borders as the window manager (openbox) is asked for them."""

    def allowed_actions(self, window):
        return window_property(window, "_NET_WM_ALLOWED_ACTIONS")

    def assert_fixed_size(self, window, width, height):
        hints = window_property(window, "WM_NORMAL_HINTS")
        self.assertIn("program specified minimum size: %d by %d" % (width, height), hints)
        self.assertIn("program specified maximum size: %d by %d" % (width, height), hints)

    def test_the_options_window_can_be_minimized_and_closed_but_not_maximized_or_resized(self):
        window = self.options_window(self.start())
        self.assert_fixed_size(window, CLIENT_WIDTH, CLIENT_HEIGHT + self.menu_height)
        actions = wait_until(lambda: self.allowed_actions(window) if "_NET_WM_ACTION" in self.allowed_actions(window)
                             else None, 5, "openbox to list the allowed actions")
        for action in ("_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_MOVE"):
            self.assertIn(action, actions)
        for action in ("_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"):
            self.assertNotIn(action, actions)
        SESSION.screenshot().save_png(os.path.join(ARGS.artifacts, "openbox-options-window.png"))
        # Openbox draws every button of its title layout and disables those
        # whose action a window does not allow: its maximize button does nothing.
        before = SESSION.frame_geometry(window)
        x, y, width, _ = before
        SESSION.run("xdotool", "mousemove", str(x + width - 27), str(y + 12), "click", "1")
        time.sleep(0.5)
        self.assertEqual(SESSION.frame_geometry(window), before, "the maximize button leaves the window as it was")

    def test_the_about_window_asks_for_no_border_icons(self):
        process = self.start()
        window = self.options_window(process)
        SESSION.focus(window)
        self.click(window, ABOUT_MENU)
        about = wait_until(lambda: SESSION.visible_windows(process.pid, "^About "), 5, "the About window")[0]
        self.assert_fixed_size(about, 298, 283)
        # Motif hints: functions move (and resize, which the fixed size
        # forbids anyway), no decorations named: a title bar without buttons.
        self.assertIn("= 0x1, 0x6, 0x0", window_property(about, "_MOTIF_WM_HINTS"))
        actions = self.allowed_actions(about)
        for action in ("_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"):
            self.assertNotIn(action, actions)
        SESSION.wait_focus(about, "the About window to take the focus")
        # Drawn where the user looks: on the screen, over the options window.
        left, top, _, _ = SESSION.geometry(about)
        try:
            about_window.wait_shown(SESSION.screenshot, left, top)
        finally:
            SESSION.screenshot().save_png(os.path.join(ARGS.artifacts, "openbox-about-window.png"))
        # Closed, it gives the focus back.
        SESSION.key("Return")
        wait_until(lambda: not SESSION.is_viewable(about), 5, "the About window to close")
        SESSION.wait_focus(window, "the focus to come back to the options window")


class Closing(WallturnTest):
    def test_closing_ends_the_program_with_exit_code_0_and_saves_nothing(self):
        with open(self.wallturn_ini, "w", encoding="utf-8") as ini:
            ini.write("[Settings]\nScrollTime=20\nRandom=1\nImageDirectory=%s/\n" % self.images)
        ways = {
            "Alt+F4": lambda window: SESSION.key("alt+F4"),
            "the Exit button": lambda window: self.click(window, EXIT_BUTTON),
        }
        for way, close in ways.items():
            with self.subTest(way=way):
                settings_before = file_state(self.wallturn_ini)
                desktop_before = file_state(self.win_ini)
                process = self.start()
                self.addCleanup(self.stop, process)  # a failed way must not leave it running for the next
                window = self.options_window(process)
                SESSION.focus(window)
                self.set_interval(window, 33)
                self.click(window, TILE_CHECK_BOX)
                close(window)
                self.assertEqual(self.wait_exit(process), 0)
                self.assertEqual(file_state(self.wallturn_ini), settings_before, "wallturn.ini is not rewritten")
                self.assertEqual(file_state(self.win_ini), desktop_before, "WIN.INI is not rewritten")


def main():
    return run_tests(__doc__, os.path.join(HERE, "openbox-rc.xml"), globals())


if __name__ == "__main__":
    sys.exit(main())
