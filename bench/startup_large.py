#!/usr/bin/env python3
"""Wallturn on image folders of 50, 10,000, 100,000 and 1,000,000 bitmaps.

    bench/startup_large.py [--build DIR] [--rounds N] [--sizes 50,10000,...]
    bench/startup_large.py --wine BUILD_MINGW [--sizes 50,100000]

For each folder size the real program runs on one private Xvfb server without
a window manager, the folder's middle picture being the current wallpaper,
and this prints:
  - start to the window's first complete drawing, start to the end of the start-up's work (the list
    is read and filled once the window has been drawn: the last processor
    time the program used before it stayed idle for 300 ms), and the
    resident memory 300 ms after that (median of ROUNDS starts, each
    interleaved with a start of a minimal Qt window, the floor of any Qt
    program's start),
  - the processor time of a click on a row of the list (all threads of the
    process, idle time taken off; median of several clicks),
  - the processor time of a rotation tick that changes the wallpaper (the
    program's clock sped up a hundredfold by libfaketime, so that a minute
    passes in 0.6 s; mean over 10 ticks), beside the listing floor: the
    processor time of `ls -1` (readdir and a byte sort) on the same folder.
Then the goals at 100,000 files against 50 and the growth from 100,000 to
1,000,000 beside the n log n factor.

With --wine the program measured is wallturn.exe of the MinGW build, under
Wine in a prefix of this run's own, on the same kind of server, against the
same program on the smallest folder. Wine draws the window frames itself
there (no window manager). The processor time of a click then includes what
the Wine server spends for it. The Wine server keeps the timers on its own
clock, which libfaketime does not speed up, so there the ticks are posted to
the program's timer window by win32_tick_poster.exe (of the same build), and
a tick's time is the program's own, without the server's (which also serves
the poster).

The folders are hard links to a few small bitmaps (a file system allows only
some tens of thousands of links to one file), made in a temporary folder and
removed after each size is measured.
"""
import argparse
import math
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import bitmap  # noqa: E402  (the tests' own bitmap writer)

FAKETIME_LIBRARY = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"
LINKS_PER_FILE = 30000
CLIENT_WIDTH, CLIENT_HEIGHT = 500, 297  # the options window's client area, below its menu bar
LIST_LEFT, LIST_TOP = 296, 24  # the image list in the client area
ROW_HEIGHT = 13


def fail(message):
    print(f"startup_large: {message}", file=sys.stderr)
    sys.exit(1)


def name_of(i):
    """Names in no particular order, upper and lower case mixed."""
    h = (i * 2654435761) & 0xFFFFFFFF
    h ^= h >> 15
    return f"{'IMG' if h & 1 else 'img'}_{h:08x}.{'BMP' if h & 2 else 'bmp'}"


def make_folder(path, count):
    os.makedirs(path)
    names = [name_of(i) for i in range(count)]
    source = None
    for i, name in enumerate(names):
        if i % LINKS_PER_FILE == 0:
            source = os.path.join(path, f".picture{i}")
            bitmap.write_gradient(source, 32, 32)
        os.link(source, os.path.join(path, name))
    # The listing's order for these names: letters and digits only, so
    # without regard to case it is the byte order of the lower-case names.
    return sorted(names, key=str.lower)


def cpu_ns(pid):
    """Processor time of every thread of `pid` so far, in nanoseconds."""
    total = 0
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            try:
                with open(f"/proc/{pid}/task/{task}/schedstat") as stat:
                    total += int(stat.read().split()[0])
            except (FileNotFoundError, ProcessLookupError):
                pass  # a thread that ended meanwhile
    except FileNotFoundError:
        fail(f"process {pid} ended")
    return total


class Bench:
    def __init__(self, build, rounds, wine_build=None):
        self.build = build
        self.rounds = rounds
        self.work = tempfile.mkdtemp(prefix="wallturn-bench-large-")
        self.xvfb = None
        self.display = None
        self.wine = None
        self.wallturn = [os.path.join(build, "src", "ui", "qt", "wallturn")]
        self.minimal = os.path.join(build, "bench", "minimal_qt_window")
        self.probe = os.path.join(build, "bench", "window_shown_probe")
        for d in ("home", "tmp", "run"):
            os.makedirs(os.path.join(self.work, d), mode=0o700)
        if wine_build:
            self.wine = os.path.join(self.work, "wine-prefix")
            self.wallturn = ["wine", os.path.join(wine_build, "src", "ui", "win32", "wallturn.exe")]
            self.tick_poster = os.path.join(wine_build, "bench", "win32_tick_poster.exe")

    def start_wine(self):
        """A prefix of this run's own with one server kept running for it."""
        env = self.environment(None)
        subprocess.run(["wineboot", "--init"], env=env, check=True, timeout=300,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Without a window manager Wine frames its windows itself; a window
        # it leaves to a manager would wait seconds for one at each hide.
        subprocess.run(["wine", "reg", "add", r"HKCU\Software\Wine\X11 Driver", "/v", "Managed", "/d", "N", "/f"],
                       env=env, check=True, timeout=120, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-k"], env=env, timeout=60)
        subprocess.run(["wineserver", "-w"], env=env, timeout=60)
        subprocess.run(["wineserver", "-p600"], env=env, check=True, timeout=60)
        time.sleep(0.5)
        self.wine_server = self.wine_server_pid()

    def wine_server_pid(self):
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            try:
                with open(f"/proc/{pid}/environ", "rb") as f:
                    environ = f.read().split(b"\0")
                with open(f"/proc/{pid}/comm") as f:
                    comm = f.read().strip()
            except OSError:
                continue
            if comm.startswith("wineserver") and f"WINEPREFIX={self.wine}".encode() in environ:
                return int(pid)
        fail("the Wine server of this run's prefix is not running")

    def start_server(self):
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as pipe:
            number = pipe.readline().strip()
        if not number:
            fail("Xvfb did not start")
        self.display = f":{number}"

    def close(self):
        if self.wine:
            subprocess.run(["wineserver", "-k"], env=self.environment(None), timeout=60)
        if self.xvfb:
            self.xvfb.terminate()
            self.xvfb.wait()
        shutil.rmtree(self.work, ignore_errors=True)

    def environment(self, config, extra=None):
        env = {
            "PATH": os.environ["PATH"], "DISPLAY": self.display, "LANG": "C.UTF-8",
            "HOME": os.path.join(self.work, "home"), "TMPDIR": os.path.join(self.work, "tmp"),
            "XDG_RUNTIME_DIR": os.path.join(self.work, "run"),
            "XDG_CONFIG_HOME": config or os.path.join(self.work, "home", ".config"),
            "QT_QPA_PLATFORM": "xcb",
            # An address that leads nowhere: no session bus is started.
            "DBUS_SESSION_BUS_ADDRESS": f"unix:path={self.work}/no-bus",
        }
        if self.wine:
            env.update({"WINEPREFIX": self.wine, "WINEARCH": "win32", "WINEDEBUG": "-all",
                        "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d"})
        env.update(extra or {})
        return env

    def make_config(self, label, folder, current):
        if self.wine:
            return self.make_wine_config(folder, current)
        config = os.path.join(self.work, f"config-{label}")
        os.makedirs(os.path.join(config, "wallturn"), exist_ok=True)
        with open(os.path.join(config, "wallturn", "WIN.INI"), "w") as f:
            f.write(f"[Desktop]\nTileWallpaper=0\nwallpaper={folder}/{current}\n")
        with open(os.path.join(config, "wallturn", "wallturn.ini"), "w") as f:
            f.write(f"[Settings]\nScrollTime=1\nRandom=0\nImageDirectory={folder}/\n")
        return config

    def make_wine_config(self, folder, current):
        """The settings where the profile calls look: wallturn.ini in the
        prefix's Windows folder, and the desktop keys of WIN.INI in the
        registry, to which Wine maps that section."""
        windows = os.path.join(self.wine, "drive_c", "windows")
        directory = "Z:" + folder.replace("/", "\\") + "\\"
        for key, value in (("TileWallpaper", "0"), ("Wallpaper", directory + current)):
            subprocess.run(["wine", "reg", "add", r"HKCU\Control Panel\Desktop", "/v", key, "/d", value, "/f"],
                           env=self.environment(None), check=True, timeout=120,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(os.path.join(windows, "wallturn.ini"), "w", encoding="latin-1", newline="\r\n") as f:
            f.write(f"[Settings]\nScrollTime=1\nRandom=0\nImageDirectory={directory}\n")
        return None

    def probe_start(self, config, title, program):
        flags = ["--unmanaged"] if self.wine else []
        if program == [self.minimal]:
            flags.append("--blank")  # drawn when its damage covers it: it shows nothing else
        out = subprocess.run([self.probe, "--settle-ms", "300", "--idle-ms", "300"] + flags + [title] + program,
                             env=self.environment(config), capture_output=True, text=True, timeout=120)
        if out.returncode != 0:
            fail(f"{' '.join(program)} failed: {out.stderr.strip()}")
        fields = dict(item.split("=") for item in out.stdout.split())
        return float(fields["shown_ms"]), float(fields["idle_ms"]), int(fields["rss_kib"])

    def launch(self, config, extra=None):
        """The program started and its options window shown; (process, window id)."""
        program = subprocess.Popen(self.wallturn, env=self.environment(config, extra),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Wallturn$"],
                               env=self.environment(config), capture_output=True, text=True, timeout=120)
        if found.returncode != 0 or not found.stdout.split():
            program.kill()
            fail("the options window did not show")
        # Let the start-up's last work (the list read once the window is
        # drawn, painting, the preview) end first.
        self.wait_idle(program.pid)
        return program, found.stdout.split()[0]

    @staticmethod
    def wait_idle(pid, quiet=0.3, timeout=120):
        """Until `pid` has used no processor time for `quiet` seconds on end."""
        deadline = time.monotonic() + timeout
        used, since = cpu_ns(pid), time.monotonic()
        while time.monotonic() < deadline:
            time.sleep(0.01)
            now_used = cpu_ns(pid)
            if now_used != used:
                used, since = now_used, time.monotonic()
            elif time.monotonic() - since >= quiet:
                return
        fail(f"process {pid} did not settle within {timeout} s")

    @staticmethod
    def end(program):
        program.terminate()
        try:
            program.wait(timeout=10)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait()

    def click_cpu_ms(self, config):
        """Processor time of a click on a row, idle time taken off."""
        program, window = self.launch(config)
        env = self.environment(config)
        geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env=env,
                                  capture_output=True, text=True, check=True).stdout
        size = dict(line.split("=") for line in geometry.split())
        # The client area lies at the bottom of the window, under the menu
        # bar (and, under Wine, inside the frame Wine draws).
        border = (int(size["WIDTH"]) - CLIENT_WIDTH) // 2
        menu = int(size["HEIGHT"]) - border - CLIENT_HEIGHT
        wait = 0.4
        pids = [program.pid] + ([self.wine_server] if self.wine else [])

        def spent():
            return sum(cpu_ns(pid) for pid in pids)

        idles = []
        for _ in range(3):
            before = spent()
            time.sleep(wait)
            idles.append(spent() - before)
        idle = statistics.median(idles)
        costs = []
        for i in range(8):
            # The top two rows in view: the current row was scrolled to the
            # bottom, so each click picks another picture.
            row = i % 2
            y = menu + LIST_TOP + 2 + row * ROW_HEIGHT + ROW_HEIGHT // 2
            before = spent()
            subprocess.run(["xdotool", "mousemove", "--window", window, str(border + LIST_LEFT + 40), str(y), "click", "1"],
                           env=env, check=True)
            time.sleep(wait)
            costs.append(spent() - before - idle)
        self.end(program)
        return statistics.median(costs) / 1e6

    def wine_tick_cpu_ms(self, config, current):
        """Processor time of a posted tick that changes the wallpaper (mean of 10)."""
        program, _ = self.launch(config)
        env = self.environment(config)
        ticks, interval = 10, 0.3
        before = cpu_ns(program.pid)
        time.sleep(ticks * interval)
        idle = cpu_ns(program.pid) - before
        before = cpu_ns(program.pid)
        subprocess.run(["wine", self.tick_poster, str(ticks), str(int(interval * 1000))], env=env, check=True,
                       timeout=120)
        time.sleep(interval)
        spent = cpu_ns(program.pid) - before - idle
        self.end(program)
        shown = subprocess.run(["wine", "reg", "query", r"HKCU\Control Panel\Desktop", "/v", "Wallpaper"], env=env,
                               capture_output=True, text=True, timeout=120).stdout
        if current in shown:
            fail("the posted ticks did not change the wallpaper")
        return spent / ticks / 1e6

    def tick_cpu_ms(self, config):
        """Processor time of a tick that changes the wallpaper (mean of 10)."""
        if not os.path.exists(FAKETIME_LIBRARY):
            fail(f"{FAKETIME_LIBRARY} is missing (scripts/deps.sh test installs faketime)")
        speed = {"LD_PRELOAD": FAKETIME_LIBRARY, "FAKETIME": "+0 x100", "FAKETIME_NO_CACHE": "1"}
        program, _ = self.launch(config, speed)
        desktop = os.path.join(config, "wallturn", "WIN.INI")

        def next_change(after):
            deadline = time.monotonic() + 30
            while time.monotonic() < deadline:
                stamp = os.stat(desktop).st_mtime_ns
                if stamp != after:
                    return stamp
                time.sleep(0.002)
            self.end(program)
            fail("no tick changed the wallpaper")

        stamp = next_change(os.stat(desktop).st_mtime_ns)
        start = cpu_ns(program.pid)
        ticks = 10
        for _ in range(ticks):
            stamp = next_change(stamp)
        spent = cpu_ns(program.pid) - start
        self.end(program)
        return spent / ticks / 1e6

    @staticmethod
    def listing_floor_ms(folder):
        costs = []
        for _ in range(5):
            before = resource.getrusage(resource.RUSAGE_CHILDREN)
            subprocess.run(["ls", "-1", folder], env={"LC_ALL": "C", "PATH": os.environ["PATH"]},
                           stdout=subprocess.DEVNULL, check=True)
            after = resource.getrusage(resource.RUSAGE_CHILDREN)
            costs.append((after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime) * 1000)
        return statistics.median(costs)

    def measure(self, count):
        folder = os.path.join(self.work, f"images-{count}")
        names = make_folder(folder, count)
        current = names[len(names) // 2]
        config = self.make_config(str(count), folder, current)
        self.probe_start(config, "Wallturn", self.wallturn)  # warm-up, unmeasured
        starts, readies, memory, floors = [], [], [], []
        for _ in range(self.rounds):
            if not self.wine:
                floors.append(self.probe_start(config, "Minimal Qt window", [self.minimal])[0])
            shown, ready, rss = self.probe_start(config, "Wallturn", self.wallturn)
            starts.append(shown)
            readies.append(ready)
            memory.append(rss)
        figures = {
            "start": statistics.median(starts), "ready": statistics.median(readies),
            "floor": statistics.median(floors) if floors else math.nan,
            "rss": statistics.median(memory) * 1024, "click": self.click_cpu_ms(config),
            "tick": self.wine_tick_cpu_ms(config, current) if self.wine else self.tick_cpu_ms(config),
            "listing": self.listing_floor_ms(folder),
        }
        shutil.rmtree(folder)
        return figures


def nlogn_growth(small, large):
    return (large * math.log(large)) / (small * math.log(small))


def report(results, rounds, program):
    print(f"{program} on large folders (Xvfb, no window manager; starts: median of {rounds})")
    print(f"{'files':>10} {'start ms':>9} {'ready ms':>9} {'Qt floor':>9} {'RSS MB':>8} {'click ms':>9}"
          f" {'tick ms':>8} {'ls -1 ms':>9} {'tick/ls':>8}")
    for count, r in results.items():
        print(f"{count:>10} {r['start']:>9.1f} {r['ready']:>9.1f} {r['floor']:>9.1f} {r['rss'] / 2**20:>8.1f}"
              f" {r['click']:>9.2f} {r['tick']:>8.2f} {r['listing']:>9.2f} {r['tick'] / max(r['listing'], 0.01):>8.2f}")
    if 100000 in results and min(results) < 100000:
        smallest = min(results)
        small, big = results[smallest], results[100000]
        print(f"100,000 files against {smallest}:")
        print(f"  start to window       {big['start'] / small['start']:6.2f} x   (goal: at most 2)")
        print(f"  start to list filled  {big['ready'] / small['ready']:6.2f} x")
        print(f"  click on a row        {big['click'] / max(small['click'], 0.01):6.2f} x   (goal: at most 2)")
        added = (big['rss'] - small['rss']) / (100000 - smallest)
        print(f"  RSS added per file    {added:6.0f} B   (goal: at most 100)")
        print(f"  tick / listing floor  {big['tick'] / max(big['listing'], 0.01):6.2f} x   (goal: at most 1.5)")
    if 100000 in results and 1000000 in results:
        small, big = results[100000], results[1000000]
        print(f"Growth from 100,000 to 1,000,000 files (n log n: {nlogn_growth(100000, 1000000):.1f}):")
        print(f"  start to window       {big['start'] / small['start']:6.2f}")
        print(f"  start to list filled  {big['ready'] / small['ready']:6.2f}")
        print(f"  RSS                   {big['rss'] / small['rss']:6.2f}")
        print(f"  click on a row        {big['click'] / max(small['click'], 0.01):6.2f}")
        print(f"  tick                  {big['tick'] / max(small['tick'], 0.01):6.2f}")
        print(f"  listing floor (ls)    {big['listing'] / max(small['listing'], 0.01):6.2f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build-bench"))
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--sizes", default="50,10000,100000,1000000")
    parser.add_argument("--wine", metavar="BUILD_MINGW", help="measure wallturn.exe of this build under Wine")
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool", "cmake"):
        if not shutil.which(tool):
            fail(f"{tool} is needed (scripts/deps.sh test installs it)")
    build = os.path.abspath(args.build)
    if not os.path.exists(os.path.join(build, "CMakeCache.txt")):
        subprocess.run(["cmake", "-S", ROOT, "-B", build, "-DCMAKE_BUILD_TYPE=Release", "-DWALLTURN_BUILD_TESTS=OFF",
                        "-DWALLTURN_BUILD_BENCHMARKS=ON"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "-j", str(os.cpu_count() or 1), "--target", "wallturn",
                    "minimal_qt_window", "window_shown_probe"], check=True, stdout=subprocess.DEVNULL)
    if args.wine:
        for tool in ("wine", "wineboot", "wineserver"):
            if not shutil.which(tool):
                fail(f"{tool} is needed (scripts/deps.sh test installs it)")
        wine_build = os.path.abspath(args.wine)
        if not os.path.isdir(os.path.join(wine_build, "bench")):
            fail(f"configure {wine_build} with -DWALLTURN_BUILD_BENCHMARKS=ON first (for win32_tick_poster.exe)")
        subprocess.run(["cmake", "--build", wine_build, "-j", str(os.cpu_count() or 1), "--target", "wallturn",
                        "win32_tick_poster"], check=True, stdout=subprocess.DEVNULL)
    bench = Bench(build, args.rounds, os.path.abspath(args.wine) if args.wine else None)
    try:
        bench.start_server()
        if args.wine:
            bench.start_wine()
        results = {}
        for count in (int(s) for s in args.sizes.split(",")):
            results[count] = bench.measure(count)
            print(f"  measured {count} files", file=sys.stderr, flush=True)
        report(results, args.rounds, "wallturn.exe under Wine" if args.wine else "Wallturn")
    finally:
        bench.close()


if __name__ == "__main__":
    main()
