#!/usr/bin/env python3
"""End-to-end test of wallturn and the session bus: the real program on a
private X server with a window manager, in a session whose bus takes
connections and never answers, in a session without any bus, in one
whose bus offers a global menu and a panel for icons, and in GNOME's and
XFCE's, whose bus starts their settings services.

    test_session_bus.py --wallturn PROGRAM --artifacts DIR

Exits 77 (skipped) when a tool it needs is not installed; under CI=true that
is a failure (exit code 1).
"""
import os
import re
import socket
import subprocess
import sys
import threading
import time
import unittest

from bitmap import write_bitmap
from options_layout import EXIT_BUTTON, OK_BUTTON
from program_home import make_program_home, wallpaper_name
from x_session import needs, run_tests, stop, wait_until
HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON = "/usr/bin/python3"
ARGS = None
SESSION = None


class SilentBus:
    """A socket where the bus should be that takes every connection and never says a word."""

    def __init__(self, path):
        self._server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self._server.bind(path)
        self._server.listen(16)
        self._clients = []
        self.address = "unix:path=" + path
        threading.Thread(target=self._take, daemon=True).start()

    def _take(self):
        while True:
            try:
                client, _ = self._server.accept()
            except OSError:
                return
            self._clients.append(client)

    def close(self):
        self._server.shutdown(socket.SHUT_RDWR)
        self._server.close()
        for client in self._clients:
            client.close()


class SessionBusTest(unittest.TestCase):
    def setUp(self):
        self.work, self.images = make_program_home(self, "wallturn-e2e-bus-")
        self.logs = []

    def environment(self, **extra):
        """The session's environment for the program; a value of None leaves the variable out."""
        env = SESSION.environment({
            "HOME": os.path.join(self.work, "home"),
            "XDG_CONFIG_HOME": os.path.join(self.work, "config"),
            "XDG_RUNTIME_DIR": os.path.join(self.work, "run"),
            "TMPDIR": os.path.join(self.work, "tmp"),
            "QT_QPA_PLATFORM": "xcb",
        })
        env.update(extra)
        return {name: value for name, value in env.items() if value is not None}

    def start(self, env, wrapper=()):
        log_path = os.path.join(ARGS.artifacts, "%s-%d.log" % (self._testMethodName, len(self.logs)))
        log = open(log_path, "wb")
        self.addCleanup(log.close)
        process = subprocess.Popen(list(wrapper) + [ARGS.wallturn], env=env, stdout=log, stderr=log)
        self.addCleanup(stop, process)
        self.logs.append(log_path)
        return process

    def log(self, index=-1):
        with open(self.logs[index], encoding="utf-8", errors="replace") as text:
            return text.read()

    def options_window(self, process, pid=None, timeout=15):
        """The options window once it shows, and the height of its menu bar."""
        return SESSION.options_window(process, timeout=timeout, pid=pid)

    def click(self, window, menu_height, place):
        SESSION.click(window, place[0], place[1] + menu_height)

    def end_with_exit(self, process, window, menu_height):
        SESSION.focus(window)
        self.click(window, menu_height, EXIT_BUTTON)
        try:
            self.assertEqual(process.wait(10), 0, "the exit code")
        except subprocess.TimeoutExpired:
            self.fail("wallturn did not end within 10 s of Exit")

    def wait_root_picture(self):
        wait_until(lambda: "pixmap id #" in SESSION.xprop_root("_XROOTPMAP_ID"), 10,
                   "the picture on the X11 root window")


class SilentBusSession(SessionBusTest):
    """DBUS_SESSION_BUS_ADDRESS names a socket that accepts and never answers."""

    def test_the_window_shows_at_once_the_icon_docks_in_a_tray_and_a_change_tells_of_the_bus(self):
        needs("trayer")
        # How long a start takes here, with a bus that refuses at once.
        started = time.monotonic()
        process = self.start(self.environment(DBUS_SESSION_BUS_ADDRESS="unix:path=" + os.path.join(self.work, "none")))
        window, menu_height = self.options_window(process)
        without_bus = time.monotonic() - started
        self.end_with_exit(process, window, menu_height)

        bus = SilentBus(os.path.join(self.work, "silent-bus"))
        self.addCleanup(bus.close)
        started = time.monotonic()
        process = self.start(self.environment(DBUS_SESSION_BUS_ADDRESS=bus.address, XDG_CURRENT_DESKTOP="XFCE"))
        window, menu_height = self.options_window(process)
        silent = time.monotonic() - started
        print("the window showed %.2f s after the start with a silent bus, %.2f s without a bus"
              % (silent, without_bus))
        self.assertLess(silent - without_bus, 2.0, "a silent bus held the window back")

        # The icon goes to an XEmbed tray, as where no panel of the other kind is.
        tray, panel = SESSION.start_trayer(self.environment())
        self.addCleanup(stop, tray)
        wait_until(lambda: SESSION.docked_icon(panel, process.pid), 2.0, "the icon in trayer")

        # XFCE's settings are on the bus: the change says that it does not
        # answer, and the picture goes to the root window.
        SESSION.focus(window)
        self.click(window, menu_height, OK_BUTTON)
        self.wait_root_picture()
        line = ("wallturn: D-Bus session bus: no answer within 3 s; the picture was put on the X11 root window "
                "instead\n")
        wait_until(lambda: line in self.log(), 10, "the line about the bus")

        # Back and out: nothing waits for the bus at the end either.
        second = self.start(self.environment(DBUS_SESSION_BUS_ADDRESS=bus.address))
        self.assertEqual(second.wait(10), 0, "a second start ends with exit code 0")
        window, menu_height = self.options_window(process)
        self.end_with_exit(process, window, menu_height)


class SessionWithoutBus(SessionBusTest):
    """An X11 session with no session bus at all: nothing names one, and the runtime folder holds none."""

    def test_a_start_and_an_ok_run_no_program_and_leave_no_bus(self):
        needs("strace")
        env = self.environment(DBUS_SESSION_BUS_ADDRESS=None)
        trace = os.path.join(self.work, "execve.trace")
        process = self.start(env, wrapper=("strace", "-f", "-qq", "-e", "trace=execve", "-o", trace))
        # Traced and, in the sanitized build, instrumented, a start on a
        # loaded two-core machine has been seen to take more than 15 s:
        # this waits for the window, it times nothing.
        window, menu_height = self.options_window(process, pid=wait_until(
            lambda: self.program_pid(process.pid), 30, "the program under strace"), timeout=60)
        SESSION.focus(window)
        self.click(window, menu_height, OK_BUTTON)
        self.wait_root_picture()
        # The second start brings the window back, for its Exit button.
        self.assertEqual(self.start(env).wait(10), 0, "a second start ends with exit code 0")
        program = self.program_pid(process.pid)
        window, menu_height = self.options_window(process, pid=program, timeout=60)
        SESSION.focus(window)
        self.click(window, menu_height, EXIT_BUTTON)
        wait_until(lambda: not os.path.exists("/proc/%d" % program), 10, "wallturn to end after Exit")
        # strace follows whatever the program started, to its end.
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            pass

        with open(trace, encoding="utf-8", errors="replace") as calls:
            programs = re.findall(r'execve\("([^"]*)"', calls.read())
        self.assertEqual(programs, [ARGS.wallturn], "the programs run from the start to the end")
        self.assertEqual(self.buses_on_display(), [], "a bus left running for the display")

    @staticmethod
    def program_pid(strace_pid):
        """The program strace runs: its only child."""
        try:
            with open("/proc/%d/task/%d/children" % (strace_pid, strace_pid)) as children:
                found = children.read().split()
        except OSError:
            return None
        return int(found[0]) if found else None

    @staticmethod
    def buses_on_display():
        """Every dbus-daemon or dbus-launch that was started for this test's display."""
        found = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open("/proc/%s/comm" % pid) as comm:
                    name = comm.read().strip()
                if name not in ("dbus-daemon", "dbus-launch"):
                    continue
                with open("/proc/%s/environ" % pid, "rb") as environ:
                    variables = environ.read().split(b"\0")
            except OSError:
                continue
            if ("DISPLAY=" + SESSION.display).encode() in variables:
                found.append("%s %s" % (pid, name))
        return found


class GlobalMenuDesktop(SessionBusTest):
    """A bus that answers, with a global menu's registrar and a panel's watcher on it."""

    def start_bus(self):
        daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.addCleanup(stop, daemon)
        self.addCleanup(daemon.stdout.close)
        address = daemon.stdout.readline().strip()
        self.assertTrue(address, "dbus-daemon gave no address")
        self.record = os.path.join(self.work, "registrations")
        services = subprocess.Popen([PYTHON, os.path.join(HERE, "desktop_services_stand_in.py"), self.record],
                                    env=dict(os.environ, DBUS_SESSION_BUS_ADDRESS=address), stdin=subprocess.PIPE,
                                    stdout=subprocess.PIPE, text=True)
        self.addCleanup(stop, services)
        self.addCleanup(services.stdout.close)
        self.addCleanup(services.stdin.close)
        self.assertEqual(services.stdout.readline().strip(), "ready", "the registrar and the watcher are on the bus")
        return address

    def registrations(self):
        if not os.path.exists(self.record):
            return []
        with open(self.record, encoding="utf-8") as lines:
            return lines.read().splitlines()

    def test_the_menu_bar_stays_in_the_window_and_the_gui_thread_never_waits_for_the_bus(self):
        needs("dbus-daemon")
        address = self.start_bus()
        # Qt then reports every call that makes the GUI thread wait for the bus.
        process = self.start(self.environment(DBUS_SESSION_BUS_ADDRESS=address,
                                              Q_DBUS_BLOCKING_CALL_MAIN_THREAD_WARNING_MS="0"))
        window, menu_height = self.options_window(process)
        self.assertGreater(menu_height, 0, "the menu bar is in the window, above the client area")
        wait_until(lambda: [line for line in self.registrations() if line.startswith("item ")], 2.0,
                   "the tray icon to register with the panel's watcher")
        self.assertEqual([line for line in self.registrations() if line.startswith("window ")], [],
                         "no menu was handed to the global menu")
        self.end_with_exit(process, window, menu_height)

        waits = re.findall(r'blocking call took .* member "([^"]*)"', self.log())
        # Qt's accessibility bridge asks once, as the first window is built,
        # whether the accessibility bus runs: its own, on a bus that has just
        # answered. Nothing else waits.
        self.assertLessEqual(len(waits), 1, "calls the GUI thread waited for: %s" % waits)
        self.assertTrue(all(member == "NameHasOwner" for member in waits), waits)

    def menu_call(self, address, method, *args):
        """A call on the tray icon's menu with arguments in gdbus's words: (exit code, reply or error)."""
        result = subprocess.run(["gdbus", "call", "--session", "--dest", self.item, "--object-path", self.menu,
                                 "--method", "com.canonical.dbusmenu." + method, "--"] + list(args),
                                env=dict(os.environ, DBUS_SESSION_BUS_ADDRESS=address),
                                capture_output=True, text=True, timeout=20)
        return result.returncode, result.stdout + result.stderr

    def menu_labels(self, address):
        code, reply = self.menu_call(address, "GetLayout", "0", "-1", "[]")
        self.assertEqual(code, 0, reply)
        self.last_layout = reply
        return re.findall(r"'label': <'([^']*)'>", reply)

    def test_the_tray_menu_is_read_and_clicked_over_the_bus_and_odd_calls_change_nothing(self):
        needs("dbus-daemon")
        needs("gdbus")
        needs("dbus-send")
        write_bitmap(os.path.join(self.images, "sky.bmp"), 8, 6, lambda x, y: (200, 220, 250))
        with open(os.path.join(self.work, "config", "wallturn", "wallturn.ini"), "w", encoding="utf-8") as ini:
            ini.write("[Settings]\nScrollTime=60\nRandom=0\nImageDirectory=%s/\n" % self.images)
        address = self.start_bus()
        env = self.environment(DBUS_SESSION_BUS_ADDRESS=address)
        process = self.start(env)
        self.options_window(process)
        registered = wait_until(lambda: [line for line in self.registrations() if line.startswith("item ")], 5.0,
                                "the tray icon to register with the panel's watcher")
        self.item = registered[0].split()[1]
        menu = subprocess.run(["gdbus", "call", "--session", "--dest", self.item, "--object-path",
                               "/StatusNotifierItem", "--method", "org.freedesktop.DBus.Properties.Get",
                               "org.kde.StatusNotifierItem", "Menu"],
                              env=env, capture_output=True, text=True, timeout=20).stdout
        found = re.search(r"objectpath '([^']+)'", menu)
        self.assertIsNotNone(found, "the item names its menu: %r" % menu)
        self.menu = found.group(1)
        self.assertEqual(self.menu_labels(address),
                         ["_Next picture", "_Previous picture", "_Pause", "_Options...", "E_xit"], self.last_layout)

        # Calls of the wrong types and entries the menu does not have: an
        # error each, and the program goes on as it was.
        for args in (["int32:0", "string:x"], ["string:0", "int32:-1", "array:string:"],
                     ["int32:99", "string:clicked", "variant:int32:0", "uint32:0"]):
            method = "GetLayout" if len(args) < 4 else "Event"
            odd = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=" + self.item, self.menu,
                                  "com.canonical.dbusmenu." + method] + args,
                                 env=env, capture_output=True, text=True, timeout=20)
            self.assertIn("org.freedesktop.DBus.Error.InvalidArgs", odd.stderr, args)
        self.assertIsNone(process.poll(), "wallturn ended on an odd call")

        # Pause: the panel is told that the layout changed, and reads Resume.
        monitor = subprocess.Popen(["dbus-monitor", "--session", "type='signal',member='LayoutUpdated'"],
                                   env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.addCleanup(stop, monitor)
        self.addCleanup(monitor.stdout.close)
        time.sleep(0.3)  # dbus-monitor has its match in place
        self.assertEqual(self.menu_call(address, "AboutToShow", "0")[0], 0)
        code, reply = self.menu_call(address, "Event", "3", "clicked", "<0>", "0")
        self.assertEqual(code, 0, reply)
        wait_until(lambda: self.menu_labels(address)[2] == "_Resume", 2.0, "the pause entry to read Resume")
        stop(monitor)
        self.assertIn("member=LayoutUpdated", monitor.stdout.read())
        self.assertEqual(self.menu_call(address, "Event", "3", "clicked", "<0>", "0")[0], 0)
        wait_until(lambda: self.menu_labels(address)[2] == "_Pause", 2.0, "the pause entry to read Pause again")

        self.assertEqual(self.wallpaper(), "sea.bmp")
        self.assertEqual(self.menu_call(address, "Event", "1", "clicked", "<0>", "0")[0], 0)
        wait_until(lambda: self.wallpaper() == "sky.bmp", 2.0, "Next picture to change the wallpaper")
        # The same click in a group, as libdbusmenu's panels send it, with
        # an entry the menu does not have named back.
        code, reply = self.menu_call(address, "EventGroup",
                                     "[(2, 'clicked', <0>, uint32 0), (42, 'clicked', <0>, uint32 0)]")
        self.assertEqual((code, re.sub(r"\s", "", reply)), (0, "([42],)"), reply)
        wait_until(lambda: self.wallpaper() == "sea.bmp", 2.0, "Previous picture to change the wallpaper back")
        self.assertEqual(self.menu_call(address, "Event", "5", "clicked", "<0>", "0")[0], 0)
        try:
            self.assertEqual(process.wait(10), 0, "the exit code after the menu's Exit")
        except subprocess.TimeoutExpired:
            self.fail("wallturn did not end within 10 s of the menu's Exit")

    def wallpaper(self):
        return wallpaper_name(self.work)


class SettingsStoreDesktop(SessionBusTest):
    """A bus that starts the desktops' own settings services, dconf and
    xfconfd, as a GNOME or XFCE login's bus does. The services it starts
    get its environment: the program's folders, so that they keep their
    settings under the test's configuration folder and dconf tells its
    clients of a change where the program looks (XDG_RUNTIME_DIR)."""

    def start_bus(self):
        daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                  env=self.environment(DBUS_SESSION_BUS_ADDRESS=None),
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.addCleanup(stop, daemon)
        self.addCleanup(daemon.stdout.close)
        address = daemon.stdout.readline().strip()
        self.assertTrue(address, "dbus-daemon gave no address")
        return address

    @staticmethod
    def gnome_picture_options(env):
        return subprocess.run(["gsettings", "get", "org.gnome.desktop.background", "picture-options"], env=env,
                              capture_output=True, text=True, timeout=20).stdout.strip()

    @staticmethod
    def xfce_image_styles(env):
        """The image-style of every picture xfconf keeps (one per monitor and workspace)."""
        listed = subprocess.run(["xfconf-query", "-c", "xfce4-desktop", "-l", "-v"], env=env,
                                capture_output=True, text=True, timeout=20).stdout
        return {line.split()[1] for line in listed.splitlines() if line.split()[0].endswith("/image-style")}

    def test_wallpaper_style_reaches_gnome_and_xfce_as_their_own_setting(self):
        for tool in ("dbus-daemon", "gsettings", "xfconf-query"):
            needs(tool)
        # (desktop, WallpaperStyle, what reads the desktop's setting back, what it must read)
        cases = (("GNOME", 6, self.gnome_picture_options, "'scaled'"),
                 ("XFCE", 22, self.xfce_image_styles, {"6"}))
        for desktop, style, read, value in cases:
            with self.subTest(desktop=desktop):
                with open(os.path.join(self.work, "config", "wallturn", "WIN.INI"), "w", encoding="utf-8") as ini:
                    ini.write("[Desktop]\nTileWallpaper=0\nWallpaperStyle=%d\nwallpaper=%s/sea.bmp\n"
                              % (style, self.images))
                env = self.environment(DBUS_SESSION_BUS_ADDRESS=self.start_bus(), XDG_CURRENT_DESKTOP=desktop,
                                       GSETTINGS_BACKEND="dconf")
                root_before = SESSION.xprop_root("_XROOTPMAP_ID")
                process = self.start(env)
                try:
                    window, menu_height = self.options_window(process)
                    SESSION.focus(window)
                    self.click(window, menu_height, OK_BUTTON)
                    wait_until(lambda: read(env) == value, 10,
                               "%s to store %s (it holds %s)" % (desktop, value, read(env)))
                finally:
                    # The next row's start must not find this one running.
                    stop(process)
                self.assertEqual([line for line in self.log().splitlines() if line.startswith("wallturn:")], [])
                self.assertEqual(SESSION.xprop_root("_XROOTPMAP_ID"), root_before, "the root window is left alone")


def main():
    return run_tests(__doc__, os.path.join(HERE, "openbox-rc.xml"), globals())


if __name__ == "__main__":
    sys.exit(main())
