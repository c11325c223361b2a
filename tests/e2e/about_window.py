"""The About window as the screen shows it, on either front end: its picture
pixel for pixel as resources/about.xpm has it, and one face colour, not
black, inside its panel and round it. Read off a screenshot of the whole
screen at the place of the window's client area.
"""
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
from xpm_to_ico import read_xpm  # noqa: E402  (the build's own reader of the pictures)

CLIENT_SIZE = (298, 283)
PICTURE_FILE = os.path.join(HERE, "..", "..", "resources", "about.xpm")
# Image1 in Panel1, each at (8, 8) and (80, 80) of its parent, shows the
# picture at its own size.
PICTURE_AT = (8 + 80, 8 + 80)
# Places in the client area with nothing on them: inside the panel beside and
# below the texts and the picture, and outside it beside the OK button.
FACE_PLACES = ((200, 40), (30, 200), (270, 220), (150, 190), (3, 260), (290, 280))
BLACK = (0, 0, 0)


def shown_wrongly(screen, left, top):
    """What is wrong with the About window whose client area is at (left,
    top) of `screen`, or None when it shows as it should."""
    face = [screen.pixel(left + x, top + y) for x, y in FACE_PLACES]
    if all(colour == BLACK for colour in face):
        return "its client area is black on the screen"
    if len(set(face)) != 1:
        return "its face is not of one colour: %s" % dict(zip(FACE_PLACES, face))
    width, height, rows = read_xpm(PICTURE_FILE)
    x0, y0 = left + PICTURE_AT[0], top + PICTURE_AT[1]
    wrong = [(x, y, screen.pixel(x0 + x, y0 + y), rows[y][x]) for y in range(height) for x in range(width)
             if screen.pixel(x0 + x, y0 + y) != rows[y][x]]
    if wrong:
        return "%d of the picture's %d pixels differ from %s, the first at %s: %s on the screen, %s in the file" % (
            len(wrong), width * height, os.path.basename(PICTURE_FILE), wrong[0][:2], wrong[0][2], wrong[0][3])
    return None


def wait_shown(screenshot, left, top, timeout=5):
    """Until the screen shows the About window at (left, top); fails with
    what it showed instead. `screenshot()` grabs the whole screen."""
    deadline = time.monotonic() + timeout
    while True:
        screen = screenshot()
        problem = shown_wrongly(screen, left, top)
        if problem is None:
            return screen
        if time.monotonic() >= deadline:
            raise AssertionError("the About window at (%d, %d) after %.1f s: %s" % (left, top, timeout, problem))
        time.sleep(0.1)
