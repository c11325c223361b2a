"""A private X session for the end-to-end tests: Xvfb on a free display, a window
manager, the xdotool and xprop calls a test drives it with, an XEmbed tray,
and the running of a test file's tests on such a session.

Every wait polls with a deadline; nothing sleeps for a fixed long time.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import x_screen
from options_layout import CLIENT_HEIGHT, CLIENT_WIDTH

SCREEN_WIDTH, SCREEN_HEIGHT = 1024, 768
REQUIRED_TOOLS = ("Xvfb", "openbox", "xdotool", "xprop", "xwininfo", "xmessage")


def parse_test_arguments(doc):
    """(options, the rest for unittest) of an end-to-end test's command line:
    --wallturn PROGRAM --artifacts DIR."""
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    parser.add_argument("--wallturn", required=True)
    parser.add_argument("--artifacts", required=True)
    return parser.parse_known_args()


def missing_tools():
    return [tool for tool in REQUIRED_TOOLS if shutil.which(tool) is None]


def in_ci():
    return os.environ.get("CI") == "true"


def needs(tool):
    """Skips without the tool, but fails in CI, where every tool is installed."""
    if shutil.which(tool) is None:
        message = "%s is not installed (scripts/deps.sh test installs it)" % tool
        if in_ci():
            raise AssertionError(message)
        raise unittest.SkipTest(message)


def run_tests(doc, window_manager_config, namespace):
    """Runs the unittest tests of the calling file, given as `--wallturn PROGRAM
    --artifacts DIR` and unittest's own arguments, on one private X session,
    which the tests find as SESSION and the arguments as ARGS in `namespace`
    (the file's globals()). Returns the exit code: 77 (skipped) when an X tool
    is missing, a failure under CI=true."""
    arguments, rest = parse_test_arguments(doc)
    missing = missing_tools()
    if missing:
        print("SKIPPED: the end-to-end test needs %s (scripts/deps.sh test installs them)" % ", ".join(missing))
        return 1 if in_ci() else 77
    os.makedirs(arguments.artifacts, exist_ok=True)
    session_dir = tempfile.mkdtemp(prefix="wallturn-e2e-x-")
    try:
        session = XSession(session_dir, window_manager_config)
        try:
            namespace["ARGS"], namespace["SESSION"] = arguments, session
            program = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
        finally:
            session.close()
    finally:
        shutil.rmtree(session_dir, ignore_errors=True)
    return 0 if program.result.wasSuccessful() else 1


def wait_until(predicate, timeout, what, interval=0.02):
    """Returns predicate()'s first true value; fails naming `what` after `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise AssertionError("timed out after %.1f s waiting for %s" % (timeout, what))
        time.sleep(interval)


def stop(process):
    """Ends a process of the test's: asked first, killed after 5 s."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def stop_processes(processes):
    """Ends each process still running, the last started first."""
    for process in reversed(processes):
        stop(process)


class XSession:
    def __init__(self, work_dir, window_manager_config, depth=24):
        """`depth`: the screen's bits a pixel (8 is PseudoColor, 16 and 24 true colour)."""
        self._work_dir = work_dir
        self._processes = []
        try:
            self.display = self._start_server(depth)
            self._start_window_manager(window_manager_config)
        except BaseException:
            self.close()
            raise

    def _start_server(self, depth):
        read_end, write_end = os.pipe()
        server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx%d" % (SCREEN_WIDTH, SCREEN_HEIGHT, depth),
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=open(self._log("xvfb"), "wb"))
        self._processes.append(server)
        os.close(write_end)
        # Xvfb writes the display number it took once it accepts connections; an
        # empty read means it died first.
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start; see %s" % self._log("xvfb"))
        return ":" + number

    def _start_window_manager(self, config):
        # openbox names its check window on the root as it takes the root
        # window, and only then loads its settings, theme and fonts (seconds
        # on a loaded machine); a window mapped in between is never heard of
        # and stays unmapped. A window shown before it starts is taken over
        # with the windows it finds at the end of its start: once that window
        # has its WM_STATE, openbox hears of every window mapped after.
        probe = subprocess.Popen(["xmessage", "-name", "wallturn-e2e-probe", "window manager start"],
                                 env=self.environment(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            window = wait_until(lambda: self.run("xdotool", "search", "--classname", "^wallturn-e2e-probe$",
                                                 check=False).split(), 10, "a window before the window manager")[0]
            manager = subprocess.Popen(["openbox", "--sm-disable", "--config-file", config],
                                       env=self.environment({"HOME": self._work_dir}),
                                       stdout=subprocess.DEVNULL, stderr=open(self._log("openbox"), "wb"))
            self._processes.append(manager)
            wait_until(lambda: "window state" in self.run("xprop", "-id", window, "WM_STATE", check=False), 60,
                       "the window manager to finish its start")
        finally:
            stop(probe)
        wait_until(lambda: "window id" in self.xprop_root("_NET_SUPPORTING_WM_CHECK"), 10,
                   "the window manager to name itself")

    def _log(self, name):
        return os.path.join(self._work_dir, name + ".log")

    def environment(self, extra=None):
        """A clean environment that knows this display and nothing of the user's desktop."""
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "DISPLAY": self.display, "LANG": "C.UTF-8"}
        env.update(extra or {})
        return env

    def run(self, *command, check=True):
        result = subprocess.run(command, env=self.environment(), capture_output=True, text=True, timeout=20)
        if check and result.returncode != 0:
            raise AssertionError("%s failed (%d): %s" % (" ".join(command), result.returncode, result.stderr))
        return result.stdout

    def xprop_root(self, atom):
        return self.run("xprop", "-root", atom, check=False)

    def visible_windows(self, pid, name):
        found = self.run("xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid), "--name", name, check=False)
        return [int(line) for line in found.split()]

    def options_window(self, process, said=lambda: "", timeout=15, pid=None):
        """(window, height of its menu bar) of the program's options window once
        it shows at its size; fails at once when the program ends first,
        with what `said` gives (its standard error)."""
        def shown():
            for window in self.visible_windows(pid or process.pid, "^Wallturn$"):
                try:
                    _, _, width, height = self.geometry(window)
                except AssertionError:
                    continue  # gone since it was listed: a window of the start that did not stay
                if width == CLIENT_WIDTH and height >= CLIENT_HEIGHT:
                    return window, height - CLIENT_HEIGHT
            if process.poll() is not None:
                raise AssertionError("wallturn ended before showing its window: " + said())
            return None
        return wait_until(shown, timeout, "the options window to show")

    def wait_drawn(self, window, timeout=10):
        """Waits for `window` to show its controls, not one colour all over."""
        def drawn():
            image = self.screenshot(window)
            return len({image.pixel(x, y) for x in range(0, CLIENT_WIDTH, 5) for y in range(0, CLIENT_HEIGHT, 5)}) > 2
        wait_until(drawn, timeout, "the options window to be drawn")

    def stacking(self):
        """The managed windows, bottom to top."""
        listed = self.xprop_root("_NET_CLIENT_LIST_STACKING").partition("#")[2]
        return [int(value, 16) for value in listed.split(",") if value.strip()]

    def active_window(self):
        listed = self.xprop_root("_NET_ACTIVE_WINDOW").partition("#")[2].strip()
        return int(listed, 16) if listed else None

    def is_viewable(self, window):
        return "Map State: IsViewable" in self.run("xwininfo", "-id", str(window), check=False)

    def geometry(self, window):
        """(x, y, width, height) of the client area, x and y relative to the root."""
        info = self.run("xwininfo", "-id", str(window))
        values = {}
        for line in info.splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                int(values["Width"]), int(values["Height"]))

    def frame_geometry(self, window):
        """(x, y, width, height) of the window with the window manager's frame."""
        x, y, width, height = self.geometry(window)
        extents = self.run("xprop", "-id", str(window), "_NET_FRAME_EXTENTS").partition("=")[2]
        left, right, top, bottom = (int(value) for value in extents.split(",")) if extents else (0, 0, 0, 0)
        return x - left, y - top, width + left + right, height + top + bottom

    def focused_window(self):
        """The window with the keyboard focus, or None while the focus is on
        no window or follows the pointer (between a window closing and the
        window manager handing the focus on), where xdotool has no answer."""
        said = self.run("xdotool", "getwindowfocus", check=False).strip()
        return int(said) if said.isdigit() else None

    def wait_focus(self, window, what=None):
        wait_until(lambda: self.focused_window() == window, 5, what or "window %d to take the focus" % window)

    def focus(self, window):
        self.run("xdotool", "windowactivate", "--sync", str(window))
        self.wait_focus(window)

    def click(self, window, x, y):
        """A left click at (x, y) of the window's client area."""
        self.run("xdotool", "mousemove", "--window", str(window), str(x), str(y), "click", "1")

    def key(self, *keys):
        self.run("xdotool", "key", "--clearmodifiers", *keys)

    def type(self, text):
        self.run("xdotool", "type", "--delay", "20", text)

    def start_trayer(self, env):
        """An XEmbed tray (trayer) at the bottom right: (its process, its panel window)."""
        tray = subprocess.Popen(["trayer", "--edge", "bottom", "--align", "right", "--widthtype", "pixel",
                                 "--width", "120", "--height", "26", "--SetDockType", "true"],
                                env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            panel = wait_until(lambda: [int(w) for w in self.run(
                "xdotool", "search", "--onlyvisible", "--class", "trayer", check=False).split()], 10,
                "trayer's panel to show")[0]
        except BaseException:
            stop(tray)
            raise
        return tray, panel

    def docked_icon(self, panel, pid):
        """The icon window of process `pid` inside the tray's panel, mapped, as (id, x, y, width,
        height) on the screen; None while there is none."""
        for window in self.run("xdotool", "search", "--pid", str(pid), check=False).split():
            tree = self.run("xwininfo", "-id", window, "-tree", check=False)
            parent = tree.partition("Parent window id: ")[2].split()[:1]
            if not parent or not self.is_viewable(int(window)):
                continue
            # The tray puts the icon into a window of its own inside the panel.
            grandparent = self.run("xwininfo", "-id", parent[0], "-tree", check=False)
            if int(grandparent.partition("Parent window id: ")[2].split()[0], 16) == panel:
                return (int(window),) + self.geometry(int(window))
        return None

    def screenshot(self, window=None):
        """The screen as the user sees it, or the part of it where the client
        area of `window` is (with whatever lies over it)."""
        return x_screen.grab(self.display, self.geometry(window) if window else None)

    def close(self):
        stop_processes(self._processes)
