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
