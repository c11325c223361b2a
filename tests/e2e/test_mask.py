#!/usr/bin/env python3
"""End-to-end test of the image list's mask: the real program on a private X
server with a window manager, in an X11 session without a desktop of its own
(the picture goes to the root window), on a folder of a bitmap, a JPEG, a
PNG and a WebP file of one colour each, with the JPEG as the current
picture. Without "Mask" in wallturn.ini the list, the preview and the
change show the bitmap alone, as ever; with "Mask" naming the four kinds
each is listed and previewed, the JPEG is put back on the root window at
start, and OK puts the PNG there.

    test_mask.py --wallturn PROGRAM --artifacts DIR

Run by a Python with Pillow, which writes the pictures. Exits 77 (skipped)
when a tool it needs is not installed; under CI=true that is a failure.
"""
import os
import subprocess
import sys
import unittest

from PIL import Image

from bitmap import write_bitmap
from options_layout import OK_BUTTON, PREVIEW
from program_home import make_program_home, program_environment
from x_session import run_tests, stop, wait_until

HERE = os.path.dirname(os.path.abspath(__file__))
ARGS = None
SESSION = None

COLOURS = {
    "a.bmp": (200, 60, 30),
    "b.jpg": (30, 160, 60),
    "c.png": (60, 30, 200),
    "d.webp": (220, 200, 40),
}
# The list's rows and where a click lands on its first one.
LIST_FIRST_ROW = (296 + 40, 24 + 6)


def near(found, expected, tolerance=4):
    return all(abs(a - b) <= tolerance for a, b in zip(found, expected))


class MaskTest(unittest.TestCase):
    def setUp(self):
        self.work, self.images = make_program_home(self, "wallturn-e2e-mask-")
        os.remove(os.path.join(self.images, "sea.bmp"))
        write_bitmap(os.path.join(self.images, "a.bmp"), 16, 12, lambda x, y: COLOURS["a.bmp"])
        for name, colour in COLOURS.items():
            if not name.endswith(".bmp"):
                Image.new("RGB", (16, 12), colour).save(os.path.join(self.images, name), quality=95)
        self.settings = os.path.join(self.work, "config", "wallturn")
        with open(os.path.join(self.settings, "WIN.INI"), "w", encoding="utf-8") as ini:
            ini.write("[Desktop]\nTileWallpaper=1\nwallpaper=%s/b.jpg\n" % self.images)

    def start(self, mask):
        if mask is not None:
            with open(os.path.join(self.settings, "wallturn.ini"), "w", encoding="utf-8") as ini:
                ini.write("[Settings]\nMask=%s\n" % mask)
        self.log_path = os.path.join(ARGS.artifacts, "%s.log" % self.id().rsplit(".", 1)[-1])
        log = open(self.log_path, "wb")
        self.addCleanup(log.close)
        env = program_environment(SESSION, self.work)
        process = subprocess.Popen([ARGS.wallturn], env=env, stdout=log, stderr=log)
        self.addCleanup(stop, process)
        return process

    def said(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as text:
            return text.read()

    def window_of(self, process):
        return SESSION.options_window(process, self.said)

    def wait_preview(self, window, menu_height, name):
        """Waits for the preview to show the picture `name`, in its middle."""
        x, y = PREVIEW[0] + PREVIEW[2] // 2, PREVIEW[1] + PREVIEW[3] // 2 + menu_height
        last = []

        def shows():
            last[:] = [SESSION.screenshot(window).pixel(x, y)]
            return near(last[0], COLOURS[name])
        try:
            wait_until(shows, 10, "the preview of %s" % name)
        except AssertionError:
            SESSION.screenshot(window).save_png(os.path.join(ARGS.artifacts, "%s.png" % self.id().rsplit(".", 1)[-1]))
            raise AssertionError("the preview shows %s, not %s's %s; %s" % (last, name, COLOURS[name], self.said()))

    def see_on_the_root(self, name):
        wait_until(lambda: near(SESSION.screenshot().pixel(3, 3), COLOURS[name]), 10,
                   "the root window to show %s" % name)

    def apply_and_see(self, window, menu_height, name):
        """OK: the root window must show the picture `name` (tiled, so everywhere)."""
        root_before = SESSION.xprop_root("_XROOTPMAP_ID")
        SESSION.focus(window)
        SESSION.click(window, OK_BUTTON[0], OK_BUTTON[1] + menu_height)
        wait_until(lambda: "pixmap id #" in SESSION.xprop_root("_XROOTPMAP_ID")
                   and SESSION.xprop_root("_XROOTPMAP_ID") != root_before, 10, "the picture on the X11 root window")
        self.see_on_the_root(name)

    def test_without_the_key_the_bitmap_alone_is_listed_previewed_and_applied(self):
        process = self.start(None)
        window, menu_height = self.window_of(process)
        # The JPEG named as the current picture is not listed: the list's first is shown.
        self.wait_preview(window, menu_height, "a.bmp")
        SESSION.focus(window)
        SESSION.click(window, LIST_FIRST_ROW[0], LIST_FIRST_ROW[1] + menu_height)
        SESSION.key("Down", "Down", "Down")
        self.wait_preview(window, menu_height, "a.bmp")
        self.apply_and_see(window, menu_height, "a.bmp")
        # The JPEG WIN.INI names is put back at start on this plain X11
        # session only as a picture the list shows: a list of bitmaps
        # refuses it, in its one line.
        self.assertEqual(self.said(), "wallturn: %s: not a bitmap (.jpg); the wallpaper was not changed\n"
                         % os.path.join(self.images, "b.jpg"))

    def test_with_the_mask_every_kind_is_listed_and_previewed_the_jpeg_put_back_and_the_png_applied(self):
        process = self.start("*.bmp;*.jpg;*.png;*.webp")
        window, menu_height = self.window_of(process)
        self.wait_preview(window, menu_height, "b.jpg")
        SESSION.focus(window)
        SESSION.click(window, LIST_FIRST_ROW[0], LIST_FIRST_ROW[1] + menu_height)
        self.wait_preview(window, menu_height, "a.bmp")
        for name in ("b.jpg", "c.png", "d.webp"):
            SESSION.key("Down")
            self.wait_preview(window, menu_height, name)
        # The JPEG WIN.INI names was put back at start, as a picture the
        # list shows; OK then puts the PNG chosen there.
        self.see_on_the_root("b.jpg")
        SESSION.key("Up")
        self.wait_preview(window, menu_height, "c.png")
        self.apply_and_see(window, menu_height, "c.png")
        self.assertEqual(self.said(), "")


def main():
    return run_tests(__doc__, os.path.join(HERE, "openbox-rc.xml"), globals())


if __name__ == "__main__":
    sys.exit(main())
