#!/usr/bin/python3
"""The whole program with a JPEG bomb as its current picture: its peak
memory against a start with a small current picture, and the 24 MP photo
that must still preview and apply.

    bench/picture_bomb_start.py [--build BUILD_DIR] [--rounds N]

Builds wallturn and its modules into BUILD_DIR (build-bench, a Release
build), writes three current pictures with Pillow and starts the real
program on one private Xvfb server with openbox, "Mask=*.bmp;*.jpg" in its
settings, ROUNDS times each (5 by default), interleaved:

  - small: a 32 x 32 progressive JPEG, the floor (the least start that
    shows a JPEG: the picture module loaded, one small decode);
  - bomb: the first 4 KB of a progressive JPEG whose frame claims
    10000 x 10000 pixels;
  - photo: a 6000 x 4000 progressive JPEG, quality 90, 4:4:4.

Each start: the options window shown, the preview read (the bomb must get
the preview's error box, the photo must show in the preview), the box
closed, OK clicked (the bomb must be refused with the program's line on
standard error and the root window left alone, the photo must reach the X11
root window), the program left to settle; then its peak resident size
(VmHWM) is read and it is ended. Printed: the median peak of each, the
bomb's and the photo's growth over the floor and their ratio to it. Goal:
the bomb's growth at most 64 MB.
"""
import argparse
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

from PIL import Image, ImageFile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import x_session  # noqa: E402  (the end-to-end tests' private X session)
from options_layout import CLIENT_HEIGHT, CLIENT_WIDTH, OK_BUTTON, PREVIEW  # noqa: E402
from x_session import XSession, stop, wait_until  # noqa: E402

GOAL_MB = 64
PHOTO_SIZE = (6000, 4000)


def fail(message):
    print("picture_bomb_start: " + message, file=sys.stderr)
    sys.exit(1)


def photo(size, seed):
    """A picture with a photo's fine detail, so that no scan is trivially small."""
    noise = Image.effect_noise(size, 48 + seed)
    red = Image.linear_gradient("L").resize(size)
    blue = Image.linear_gradient("L").rotate(90).resize(size)
    return Image.merge("RGB", (red, noise, blue))


def make_pictures(folder):
    # A progressive file is written whole in one buffer: one that holds it.
    ImageFile.MAXBLOCK = 1 << 27
    small = os.path.join(folder, "small.jpg")
    photo((32, 32), 0).save(small, quality=90, subsampling=0, progressive=True)
    large = os.path.join(folder, "photo.jpg")
    picture = photo(PHOTO_SIZE, 1)
    picture.save(large, quality=90, subsampling=0, progressive=True)
    # What the preview's middle shows of it: its middle, averaged.
    middle = picture.crop((PHOTO_SIZE[0] // 2 - 60, PHOTO_SIZE[1] // 2 - 60,
                           PHOTO_SIZE[0] // 2 + 60, PHOTO_SIZE[1] // 2 + 60)).resize((1, 1), Image.BOX).getpixel((0, 0))
    source = os.path.join(folder, "source.jpg")
    photo((800, 608), 2).save(source, quality=90, subsampling=0, progressive=True)
    with open(source, "rb") as original:
        data = bytearray(original.read())
    os.remove(source)
    frame = data.index(b"\xff\xc2")
    struct.pack_into(">HH", data, frame + 5, 10000, 10000)
    bomb = os.path.join(folder, "bomb.jpg")
    with open(bomb, "wb") as out:
        out.write(data[:4096])
    return {"small": small, "bomb": bomb, "photo": large}, middle


def vm_hwm_kib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    fail("no VmHWM for process %d" % pid)


def cpu_ns(pid):
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as stat:
                total += int(stat.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total


def wait_idle(pid, quiet=0.3, timeout=60):
    """Until `pid` has used no processor time for `quiet` seconds on end."""
    deadline = time.monotonic() + timeout
    used, since = cpu_ns(pid), time.monotonic()
    while time.monotonic() < deadline:
        time.sleep(0.01)
        now = cpu_ns(pid)
        if now != used:
            used, since = now, time.monotonic()
        elif time.monotonic() - since >= quiet:
            return
    fail("process %d did not settle within %d s" % (pid, timeout))


def near(found, expected, tolerance):
    return all(abs(a - b) <= tolerance for a, b in zip(found, expected))


class Bench:
    def __init__(self, build, work):
        self.wallturn = os.path.join(build, "src", "ui", "qt", "wallturn")
        self.work = work
        for folder in ("home", "tmp", "run", "pictures", "x"):
            os.makedirs(os.path.join(work, folder), mode=0o700)
        self.pictures, self.photo_middle = make_pictures(os.path.join(work, "pictures"))
        self.session = XSession(os.path.join(work, "x"), os.path.join(ROOT, "tests", "e2e", "openbox-rc.xml"))

    def config(self, label):
        config = os.path.join(self.work, "config-" + label)
        os.makedirs(os.path.join(config, "wallturn"), exist_ok=True)
        with open(os.path.join(config, "wallturn", "WIN.INI"), "w") as ini:
            ini.write("[Desktop]\nTileWallpaper=0\nwallpaper=%s\n" % self.pictures[label])
        with open(os.path.join(config, "wallturn", "wallturn.ini"), "w") as ini:
            ini.write("[Settings]\nScrollTime=15\nRandom=0\nMask=*.bmp;*.jpg\n")
        return config

    def run_once(self, label):
        """One start, preview, OK; the peak resident size in KiB."""
        session = self.session
        log_path = os.path.join(self.work, "%s.log" % label)
        env = session.environment({
            "HOME": os.path.join(self.work, "home"), "TMPDIR": os.path.join(self.work, "tmp"),
            "XDG_RUNTIME_DIR": os.path.join(self.work, "run"), "XDG_CONFIG_HOME": self.config(label),
            "QT_QPA_PLATFORM": "xcb", "DBUS_SESSION_BUS_ADDRESS": "unix:path=%s/no-bus" % self.work,
        })
        with open(log_path, "wb") as log:
            process = subprocess.Popen([self.wallturn], env=env, stdout=log, stderr=log)
        try:
            def said():
                with open(log_path, encoding="utf-8", errors="replace") as text:
                    return text.read()

            def options_window():
                if process.poll() is not None:
                    fail("wallturn ended at the %s start: %s" % (label, said()))
                for window in session.visible_windows(process.pid, "^Wallturn$"):
                    try:
                        _, _, width, height = session.geometry(window)
                    except AssertionError:
                        continue
                    if width == CLIENT_WIDTH and height >= CLIENT_HEIGHT:
                        return window, height - CLIENT_HEIGHT
                return None
            window, menu = wait_until(options_window, 30, "the options window")
            wait_idle(process.pid)

            boxes = [w for w in session.visible_windows(process.pid, ".") if w != window and session.geometry(w)[2] > 50]
            if label == "bomb":
                if not boxes:
                    fail("the bomb was not refused by the preview")
                session.focus(boxes[0])
                session.key("Return")
                wait_until(lambda: not [w for w in session.visible_windows(process.pid, ".")
                                        if w != window and session.geometry(w)[2] > 50], 10, "the box to close")
            else:
                if boxes:
                    fail("the %s picture was refused by the preview" % label)
                if label == "photo":
                    x, y = PREVIEW[0] + PREVIEW[2] // 2, PREVIEW[1] + PREVIEW[3] // 2 + menu
                    shown = session.screenshot(window).pixel(x, y)
                    if not near(shown, self.photo_middle, 24):
                        fail("the preview shows %s, not the photo's %s" % (shown, self.photo_middle))

            root_before = session.xprop_root("_XROOTPMAP_ID")
            session.focus(window)
            session.click(window, OK_BUTTON[0], OK_BUTTON[1] + menu)
            if label == "bomb":
                wait_until(lambda: "bomb.jpg" in said(), 20, "the change's line about the bomb")
                if session.xprop_root("_XROOTPMAP_ID") != root_before:
                    fail("the bomb reached the root window")
            else:
                wait_until(lambda: "pixmap id #" in session.xprop_root("_XROOTPMAP_ID")
                           and session.xprop_root("_XROOTPMAP_ID") != root_before, 30,
                           "the %s picture on the root window" % label)
                if said():
                    fail("the %s start said: %s" % (label, said()))
            wait_idle(process.pid)
            return vm_hwm_kib(process.pid)
        finally:
            stop(process)

    def close(self):
        self.session.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build-bench")
    parser.add_argument("--rounds", type=int, default=5)
    args = parser.parse_args()
    os.chdir(ROOT)
    missing = x_session.missing_tools()
    if missing:
        fail("needs %s (scripts/deps.sh test installs them)" % ", ".join(missing))
    if not os.path.exists(os.path.join(args.build, "CMakeCache.txt")):
        subprocess.run(["cmake", "-S", ".", "-B", args.build, "-DCMAKE_BUILD_TYPE=Release",
                        "-DWALLTURN_BUILD_TESTS=OFF", "-DWALLTURN_BUILD_BENCHMARKS=ON"],
                       check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", args.build, "-j4", "--target", "wallturn"], check=True,
                   stdout=subprocess.DEVNULL)

    work = tempfile.mkdtemp(prefix="wallturn-bench-bomb-")
    bench = None
    try:
        bench = Bench(args.build, work)
        labels = ("small", "bomb", "photo")
        peaks = {label: [] for label in labels}
        for label in labels:  # a warm-up start each, not counted
            bench.run_once(label)
        for _ in range(args.rounds):
            for label in labels:
                peaks[label].append(bench.run_once(label))
    finally:
        if bench:
            bench.close()
        shutil.rmtree(work, ignore_errors=True)

    median = {label: statistics.median(values) / 1024 for label, values in peaks.items()}
    floor = median["small"]
    print("peak resident size (VmHWM), medians of %d, a start, its preview and OK:" % args.rounds)
    print("  %-48s %7.1f MB   (the floor)" % ("32 x 32 progressive JPEG, previewed and applied", floor))
    print("  %-48s %7.1f MB   growth %5.1f MB, ratio %.2f   (goal: growth at most %d MB)"
          % ("10000 x 10000 bomb, 4 KB, refused by both", median["bomb"], median["bomb"] - floor,
             median["bomb"] / floor, GOAL_MB))
    print("  %-48s %7.1f MB   growth %5.1f MB, ratio %.2f"
          % ("6000 x 4000 progressive photo, shown by both", median["photo"], median["photo"] - floor,
             median["photo"] / floor))
    return 0 if median["bomb"] - floor <= GOAL_MB else 1


if __name__ == "__main__":
    sys.exit(main())
