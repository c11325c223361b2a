#!/usr/bin/env python3
"""End-to-end test of the command line: the real program on a private X
server with a window manager, in an X11 session without a desktop of its
own (the picture goes to the root window), asked for its steps by later
starts (`wallturn --next`, ...) through its socket.

    test_commands.py --wallturn PROGRAM --artifacts DIR

Exits 77 (skipped) when a tool it needs is not installed; under CI=true that
is a failure (exit code 1).
"""
import os
import socket
import subprocess
import sys
import time
import unittest

from bitmap import write_bitmap
from program_home import make_program_home, program_environment, wallpaper_name
from unprivileged import as_user, give_to, test_user
from x_session import in_ci, run_tests, stop, wait_until

HERE = os.path.dirname(os.path.abspath(__file__))
ARGS = None
SESSION = None

# The pictures in the folder, in order, and the colour each is filled with.
PICTURES = {"sea.bmp": (30, 60, 200), "sun.bmp": (220, 200, 40), "wood.bmp": (90, 160, 70)}
NOT_RUNNING = "wallturn: no Wallturn is running\n"


def open_descriptors(pid):
    return len(os.listdir("/proc/%d/fd" % pid))


def settled_descriptors(pid):
    """The number of open descriptors once it has stayed the same for half a
    second (a wallpaper change holds a few while it is made)."""
    seen = [open_descriptors(pid), time.monotonic()]

    def steady():
        now = open_descriptors(pid)
        if now != seen[0]:
            seen[:] = [now, time.monotonic()]
        return time.monotonic() - seen[1] >= 0.5
    wait_until(steady, 10, "the descriptors to settle")
    return seen[0]


class CommandsTest(unittest.TestCase):
    user = None  # the user the program runs as; None for the test's own

    def setUp(self):
        self.work, self.images = make_program_home(self, "wallturn-e2e-commands-")
        for name, colour in PICTURES.items():
            write_bitmap(os.path.join(self.images, name), 8, 6, lambda x, y, colour=colour: colour)
        with open(os.path.join(self.work, "config", "wallturn", "wallturn.ini"), "w", encoding="utf-8") as ini:
            # In order, and no tick within the test.
            ini.write("[Settings]\nScrollTime=60\nRandom=0\nImageDirectory=%s/\n" % self.images)
        self.env = program_environment(SESSION, self.work)
        self.socket_path = os.path.join(self.work, "run", "wallturn.socket")
        if self.user:
            give_to(self.user, self.work)

    def start(self, *options):
        name = self.id().rsplit(".", 1)[-1]
        self.log_path = os.path.join(ARGS.artifacts, "commands-%s.log" % name)
        log = open(self.log_path, "wb")
        self.addCleanup(log.close)
        process = subprocess.Popen(as_user(self.user, [ARGS.wallturn] + list(options)), env=self.env,
                                   stdout=log, stderr=log)
        self.addCleanup(stop, process)
        # Listening once the socket is there: each start waits for it.
        wait_until(lambda: os.path.exists(self.socket_path) or process.poll() is not None, 15,
                   "the program to listen on its socket")
        self.assertIsNone(process.poll(), "wallturn ended at start: " + self.said())
        return process

    def said(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as text:
            return text.read()

    def command(self, *options, user=None):
        """A later start with `options`: (exit code, standard output, standard error)."""
        result = subprocess.run(as_user(user or self.user, [ARGS.wallturn] + list(options)), env=self.env,
                                capture_output=True, text=True, timeout=30)
        return result.returncode, result.stdout, result.stderr

    def wallpaper(self):
        return wallpaper_name(self.work)

    def root_colour(self):
        return SESSION.screenshot().pixel(3, 3)

    def next_changes_within_a_second(self, expected):
        started = time.monotonic()
        code, _, err = self.command("--next")
        self.assertEqual((code, err), (0, ""))
        wait_until(lambda: self.wallpaper() == expected and self.root_colour() == PICTURES[expected],
                   max(0.05, 1.0 - (time.monotonic() - started)),
                   "WIN.INI and the root window to show %s within 1 s of --next" % expected)

    def windows(self, process):
        return SESSION.visible_windows(process.pid, "^Wallturn$")


class RunningProgramTest(CommandsTest):
    def test_next_and_previous_change_the_wallpaper_within_a_second(self):
        self.start("--hidden")
        self.next_changes_within_a_second("sun.bmp")
        self.next_changes_within_a_second("wood.bmp")
        code, _, err = self.command("--previous")
        self.assertEqual((code, err), (0, ""))
        wait_until(lambda: self.wallpaper() == "sun.bmp" and self.root_colour() == PICTURES["sun.bmp"], 1,
                   "--previous to go back to sun.bmp")

    def test_a_thousand_commands_leave_the_program_answering_with_its_descriptors(self):
        process = self.start("--hidden")
        self.next_changes_within_a_second("sun.bmp")
        before = settled_descriptors(process.pid)
        # One shell runs them one after the other, as fast as it can start them.
        script = 'for i in $(seq 1000); do "$0" --toggle-pause || exit $?; done'
        result = subprocess.run(as_user(self.user, ["sh", "-c", script, ARGS.wallturn]), env=self.env,
                                capture_output=True, text=True, timeout=600)
        self.assertEqual((result.returncode, result.stderr), (0, ""), "every command is taken")
        self.assertIsNone(process.poll(), "wallturn ended: " + self.said())
        # An even number of toggles: not paused, and the next change comes.
        self.next_changes_within_a_second("wood.bmp")
        self.assertEqual(settled_descriptors(process.pid), before, "the descriptors as before")

    def test_quit_ends_the_program_cleanly(self):
        # With none running, --show starts it as a plain start does.
        process = self.start("--show")
        wait_until(lambda: self.windows(process), 15, "the options window to show")
        code, _, err = self.command("--quit")
        self.assertEqual((code, err), (0, ""))
        try:
            self.assertEqual(process.wait(10), 0, "the exit code after --quit")
        except subprocess.TimeoutExpired:
            self.fail("wallturn did not end within 10 s of --quit")
        self.assertFalse(os.path.exists(self.socket_path), "the socket goes with the program")
        self.assertEqual(self.said(), "")
        self.assertEqual(self.command("--quit")[0], 1, "none runs any more")

    def test_hidden_starts_without_the_window_and_show_brings_it(self):
        process = self.start("--hidden")
        code, _, err = self.command("--pause")
        self.assertEqual((code, err), (0, ""), "the program answers")
        # A second --hidden, as a second log-in would start it, leaves it hidden.
        self.assertEqual(self.command("--hidden"), (0, "", ""))
        time.sleep(1)  # the window would have shown by now
        self.assertEqual(self.windows(process), [], "no window shown")
        self.assertEqual(self.command("--show")[0], 0)
        wait_until(lambda: self.windows(process), 15, "--show to bring the options window")
        self.assertEqual(self.wallpaper(), "sea.bmp", "nothing changed the picture")


class NoProgramTest(CommandsTest):
    def test_each_command_says_in_one_line_that_none_runs(self):
        for option in ("--next", "--previous", "--pause", "--resume", "--toggle-pause", "--quit"):
            with self.subTest(option):
                self.assertEqual(self.command(option), (1, "", NOT_RUNNING))
        self.assertEqual(self.wallpaper(), "sea.bmp")
        self.assertFalse(os.path.exists(self.socket_path), "nothing was started")

    def test_wrong_arguments_are_refused_with_help_named(self):
        code, out, err = self.command("--next", "--pause")
        self.assertEqual((code, out), (2, ""))
        self.assertEqual(err, "wallturn: one option at a time; see 'wallturn --help'\n")
        code, out, err = self.command("--help")
        self.assertEqual((code, err), (0, ""))
        self.assertIn("  --toggle-pause ", out)


class OtherUserTest(CommandsTest):
    """The program runs as the unprivileged user; the test, as root, is a
    process of another user that can reach the socket all the same."""

    def setUp(self):
        type(self).user = test_user()
        if self.user is None:
            message = "a line from another user needs the test to run as root"
            if in_ci():
                raise AssertionError(message)
            raise unittest.SkipTest(message)
        super().setUp()

    def test_a_line_from_another_users_process_is_dropped(self):
        process = self.start("--hidden")
        for line in (b"next\n", b"quit\n"):
            with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as peer:
                peer.settimeout(5)
                peer.connect(self.socket_path)
                try:
                    peer.sendall(line)
                    answer = peer.recv(16)
                except (BrokenPipeError, ConnectionResetError):
                    answer = b""  # hung up on before the line, or with it unread
                self.assertEqual(answer, b"", "hung up on without an answer")
        time.sleep(1)
        self.assertEqual(self.wallpaper(), "sea.bmp")
        self.assertIsNone(process.poll(), "still running")
        # The user's own process is heard.
        self.next_changes_within_a_second("sun.bmp")


def main():
    return run_tests(__doc__, os.path.join(HERE, "openbox-rc.xml"), globals())


if __name__ == "__main__":
    sys.exit(main())
