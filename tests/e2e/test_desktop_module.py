#!/usr/bin/env python3
"""End-to-end test of the desktop module: the real program on a private X
server with a window manager, in an X11 session without a desktop of its
own (the picture goes to the root window, through the module). Started, it
has not loaded GIO and the X extensions, nor the JPEG, PNG and WebP
decoders' libraries; the first change loads the former, and a bitmap never
the latter. An
installed program finds its module in ../lib/wallturn. A program whose
module is missing, broken or of another kind says so in one line at the
change and goes on.

    test_desktop_module.py --wallturn PROGRAM --artifacts DIR

Exits 77 (skipped) when a tool it needs is not installed; under CI=true that
is a failure (exit code 1).
"""
import os
import re
import shutil
import subprocess
import sys
import unittest

from options_layout import EXIT_BUTTON, OK_BUTTON
from program_home import make_program_home, program_environment
from x_session import run_tests, stop, wait_until

HERE = os.path.dirname(os.path.abspath(__file__))
ARGS = None
SESSION = None

MODULE = "wallturn-desktops.so"
# Libraries only some desktops need: none of them is the floor's.
DESKTOP_LIBRARIES = ("libgio-2.0.so", "libgobject-2.0.so", "libXrandr.so", "libXinerama.so", "libXext.so")
# The JPEG, PNG and WebP decoders' libraries and their module: a bitmap needs
# none of them, at start or at a change.
PICTURE_LIBRARIES = ("libjpeg.so", "libspng.so", "libwebp.so", "libwebpdemux.so", "wallturn-pictures.so")


def mapped_libraries(pid):
    """The file names of the shared objects mapped into the process."""
    with open("/proc/%d/maps" % pid, encoding="utf-8", errors="replace") as maps:
        return {os.path.basename(line.split(None, 5)[5].strip()) for line in maps if len(line.split(None, 5)) == 6}


def mapped_paths(pid):
    """The paths of the shared objects mapped into the process."""
    with open("/proc/%d/maps" % pid, encoding="utf-8", errors="replace") as maps:
        return {line.split(None, 5)[5].strip() for line in maps if len(line.split(None, 5)) == 6
                and line.split(None, 5)[5].startswith("/")}


def brought_by_qt_plugins(paths):
    """The file names of the libraries that the Qt plugins among `paths` link
    (Qt's own JPEG image plugin, loaded by Qt at start, links libjpeg)."""
    names = set()
    for path in paths:
        if "/qt6/plugins/" in path:
            listed = subprocess.run(["ldd", path], capture_output=True, text=True, check=True).stdout
            names |= {os.path.basename(os.path.realpath(found)) for found in re.findall(r"=> (\S+)", listed)}
    return names


def loaded(libraries, prefix):
    return any(name.startswith(prefix) for name in libraries)


def shared_library_of(program, name):
    """Where the dynamic linker finds `name` for `program` (from ldd)."""
    listed = subprocess.run(["ldd", program], capture_output=True, text=True, check=True).stdout
    found = re.search(r"^\s*%s\S* => (\S+)" % re.escape(name), listed, re.MULTILINE)
    if not found:
        raise AssertionError("%s does not link %s" % (program, name))
    return found.group(1)


class DesktopModuleTest(unittest.TestCase):
    def setUp(self):
        self.work, self.images = make_program_home(self, "wallturn-e2e-module-")
        # WIN.INI names no picture, so that the start has none to put back
        # on the root window and the first change is OK's; the list shows
        # the folder the settings name.
        settings = os.path.join(self.work, "config", "wallturn")
        with open(os.path.join(settings, "WIN.INI"), "w", encoding="utf-8") as ini:
            ini.write("[Desktop]\nTileWallpaper=1\n")
        with open(os.path.join(settings, "wallturn.ini"), "w", encoding="utf-8") as ini:
            ini.write("[Settings]\nImageDirectory=%s/\n" % self.images)
        self.log_path = None

    def start(self, program):
        self.log_path = os.path.join(ARGS.artifacts, "%s.log" % self.id().rsplit(".", 1)[-1])
        log = open(self.log_path, "wb")
        self.addCleanup(log.close)
        self.env = program_environment(SESSION, self.work)
        process = subprocess.Popen([program], env=self.env, stdout=log, stderr=log)
        self.addCleanup(stop, process)
        return process

    def said(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as text:
            return text.read()

    def drawn_window(self, process):
        """The options window once it shows drawn, and the height of its menu bar."""
        window, menu_height = SESSION.options_window(process, self.said)
        SESSION.wait_drawn(window)
        return window, menu_height

    def click(self, window, menu_height, place):
        SESSION.focus(window)
        SESSION.click(window, place[0], place[1] + menu_height)

    def bring_back_and_exit(self, program, process):
        """OK hid the window: a second start brings it back, and its Exit ends the program."""
        second = subprocess.Popen([program], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(stop, second)
        self.assertEqual(second.wait(10), 0, "a second start ends with exit code 0")
        window, menu_height = self.drawn_window(process)
        self.click(window, menu_height, EXIT_BUTTON)
        try:
            self.assertEqual(process.wait(10), 0, "the exit code after Exit")
        except subprocess.TimeoutExpired:
            self.fail("wallturn did not end within 10 s of Exit")

    def test_gio_and_the_x_extensions_wait_for_the_first_change(self):
        root_before = SESSION.xprop_root("_XROOTPMAP_ID")
        process = self.start(ARGS.wallturn)
        window, menu_height = self.drawn_window(process)
        at_start = mapped_libraries(process.pid)
        for library in DESKTOP_LIBRARIES + (MODULE,):
            self.assertFalse(loaded(at_start, library), "%s is loaded at start" % library)
        # What Qt's plugins load for themselves is the floor's too.
        qt_plugins_need = brought_by_qt_plugins(mapped_paths(process.pid))
        for library in PICTURE_LIBRARIES:
            self.assertFalse(loaded(at_start - qt_plugins_need, library), "%s is loaded at start" % library)

        self.click(window, menu_height, OK_BUTTON)
        wait_until(lambda: "pixmap id #" in SESSION.xprop_root("_XROOTPMAP_ID")
                   and SESSION.xprop_root("_XROOTPMAP_ID") != root_before, 10, "the picture on the X11 root window")
        after_change = mapped_libraries(process.pid)
        for library in (MODULE, "libgio-2.0.so", "libXrandr.so"):
            self.assertTrue(loaded(after_change, library), "%s is not loaded after the change" % library)
        for library in PICTURE_LIBRARIES:
            self.assertFalse(loaded(after_change - qt_plugins_need, library), "%s is loaded for a bitmap" % library)
        self.assertNotIn("desktop module", self.said())
        self.bring_back_and_exit(ARGS.wallturn, process)

    def test_an_installed_program_finds_its_module_in_its_own_lib_folder(self):
        prefix = os.path.join(self.work, "prefix")
        os.makedirs(os.path.join(prefix, "bin"))
        os.makedirs(os.path.join(prefix, "lib", "wallturn"))
        program = os.path.join(prefix, "bin", "wallturn")
        shutil.copy2(ARGS.wallturn, program)
        installed = os.path.join(prefix, "lib", "wallturn", MODULE)
        shutil.copy2(os.path.join(os.path.dirname(ARGS.wallturn), MODULE), installed)
        root_before = SESSION.xprop_root("_XROOTPMAP_ID")
        process = self.start(program)
        window, menu_height = self.drawn_window(process)
        self.click(window, menu_height, OK_BUTTON)
        wait_until(lambda: "pixmap id #" in SESSION.xprop_root("_XROOTPMAP_ID")
                   and SESSION.xprop_root("_XROOTPMAP_ID") != root_before, 10, "the picture on the X11 root window")
        with open("/proc/%d/maps" % process.pid, encoding="utf-8", errors="replace") as maps:
            modules = {os.path.realpath(line.split(None, 5)[5].strip()) for line in maps
                       if line.rstrip().endswith("/" + MODULE)}
        self.assertEqual(modules, {os.path.realpath(installed)}, "the module loaded")
        self.assertEqual(self.said(), "")
        self.bring_back_and_exit(program, process)

    def test_a_module_that_cannot_be_used_is_told_at_the_change_and_the_program_goes_on(self):
        folder = os.path.join(self.work, "bin")
        beside = os.path.join(folder, MODULE)
        installed = os.path.join(folder, "..", "lib", "wallturn", MODULE)
        not_elf = "this is no shared object, though its name says so\n" * 4
        # (what lies beside the program, the file put there, the one line the change gives: a pattern)
        cases = [
            ("nothing", None, re.escape("wallturn: desktop module: %s is not installed (looked for %s and %s); "
                             "the wallpaper was not changed" % (MODULE, beside, installed))),
            # The dynamic linker's own words after the name.
            ("a file that is no shared object", not_elf, re.escape("wallturn: desktop module: %s cannot be loaded: %s: " % (beside, beside))
             + "[^\n]*ELF header; the wallpaper was not changed"),
            ("another shared object", shared_library_of(ARGS.wallturn, "libxcb.so"),
             re.escape("wallturn: desktop module: %s lacks wallturn_desktop_module_show_3 (a module of another "
                       "build of Wallturn); the wallpaper was not changed" % beside)),
        ]
        for what, content, line in cases:
            with self.subTest(beside=what):
                shutil.rmtree(folder, ignore_errors=True)
                os.makedirs(folder)
                program = os.path.join(folder, "wallturn")
                shutil.copy2(ARGS.wallturn, program)
                if content == not_elf:
                    with open(beside, "w", encoding="utf-8") as module:
                        module.write(content)
                elif content:
                    shutil.copy2(content, beside)
                root_before = SESSION.xprop_root("_XROOTPMAP_ID")
                process = self.start(program)
                try:
                    window, menu_height = self.drawn_window(process)
                    self.click(window, menu_height, OK_BUTTON)
                    wait_until(lambda: "desktop module" in self.said(), 10, "the line about the module")
                    self.assertRegex(self.said(), "^" + line + "\n$", "the one line of the failed change")
                    self.assertIsNone(process.poll(), "wallturn ended at the failed change")
                    self.assertEqual(SESSION.xprop_root("_XROOTPMAP_ID"), root_before, "the root window changed")
                    # The program still answers, and ends as it should.
                    self.bring_back_and_exit(program, process)
                finally:
                    stop(process)


def main():
    return run_tests(__doc__, os.path.join(HERE, "openbox-rc.xml"), globals())


if __name__ == "__main__":
    sys.exit(main())
