"""A scratch home for one test's starts of the program: the folders the
program's environment points into (home, config, tmp, run) and a folder with
one picture, which WIN.INI names as the tiled wallpaper."""
import os
import shutil
import tempfile

from bitmap import write_bitmap


def make_program_home(test, prefix):
    """Makes the folders for `test` (removed when it ends); gives back the
    scratch folder and the picture folder."""
    work = tempfile.mkdtemp(prefix=prefix)
    test.addCleanup(shutil.rmtree, work, ignore_errors=True)
    images = os.path.join(work, "pictures")
    settings = os.path.join(work, "config", "wallturn")
    for folder in (images, settings, "home", "tmp", "run"):
        os.makedirs(os.path.join(work, folder), mode=0o700, exist_ok=True)
    write_bitmap(os.path.join(images, "sea.bmp"), 8, 6, lambda x, y: (30, 60, 200))
    with open(os.path.join(settings, "WIN.INI"), "w", encoding="utf-8") as ini:
        ini.write("[Desktop]\nTileWallpaper=1\nwallpaper=%s/sea.bmp\n" % images)
    return work, images


def program_environment(session, work, **extra):
    """The environment of a start of the program on `session`'s display in
    the scratch home `work`: its folders there, Qt on X11, and a session bus
    address that leads nowhere; `extra` adds to it or replaces."""
    env = session.environment({
        "HOME": os.path.join(work, "home"),
        "XDG_CONFIG_HOME": os.path.join(work, "config"),
        "XDG_RUNTIME_DIR": os.path.join(work, "run"),
        "TMPDIR": os.path.join(work, "tmp"),
        "QT_QPA_PLATFORM": "xcb",
        "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(work, "no-bus"),
    })
    env.update(extra)
    return env


def wallpaper_name(work):
    """The file name WIN.INI's "wallpaper" holds in the scratch home `work`,
    or None."""
    with open(os.path.join(work, "config", "wallturn", "WIN.INI"), encoding="utf-8") as ini:
        for line in ini:
            if line.startswith("wallpaper="):
                return os.path.basename(line.strip().partition("=")[2])
    return None
