#!/usr/bin/env python3
"""Draws the program's pictures and writes them as XPM files.

Run from the repository root: scripts/make_pictures.py [output folder]
(default resources/). The pictures are drawn from shapes, not copied from
anywhere: the program icon (a red toy letter block), the OK and Cancel glyphs
with their greyed variants, the Exit and Browse... glyphs and the About
window's picture. Also writes the scalable icon wallturn.svg for the menu entry.
The XPM files are the pictures' one source: the Qt build turns them into ready
pixels for the program (tools/pictures_to_source.cpp), the Windows build
includes them as they are.
"""
import math
import os
import sys


class Canvas:
    def __init__(self, width, height, fill=None):
        self.width = width
        self.height = height
        self.pixels = [[fill] * width for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, colour)

    def polygon(self, points, colour_at):
        """Fills the pixels whose centres lie inside `points`; colour_at(x, y) gives each colour."""
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        for y in range(max(0, int(min(ys))), min(self.height, int(math.ceil(max(ys))) + 1)):
            for x in range(max(0, int(min(xs))), min(self.width, int(math.ceil(max(xs))) + 1)):
                if inside(points, x + 0.5, y + 0.5):
                    self.put(x, y, colour_at(x, y) if callable(colour_at) else colour_at)

    def stroke(self, points, width, colour):
        """A polyline of the given width, drawn as discs along each segment."""
        radius = width / 2.0
        for (ax, ay), (bx, by) in zip(points, points[1:]):
            steps = int(max(abs(bx - ax), abs(by - ay)) * 4) + 1
            for i in range(steps + 1):
                t = i / steps
                self.disc(ax + (bx - ax) * t, ay + (by - ay) * t, radius, colour)

    def disc(self, cx, cy, radius, colour):
        for y in range(int(cy - radius) - 1, int(cy + radius) + 2):
            for x in range(int(cx - radius) - 1, int(cx + radius) + 2):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= radius * radius:
                    self.put(x, y, colour)

    def line(self, x0, y0, x1, y1, colour):
        steps = max(abs(x1 - x0), abs(y1 - y0))
        for i in range(steps + 1):
            t = i / steps if steps else 0
            self.put(round(x0 + (x1 - x0) * t), round(y0 + (y1 - y0) * t), colour)


def inside(points, x, y):
    result = False
    j = len(points) - 1
    for i in range(len(points)):
        xi, yi = points[i]
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            result = not result
        j = i
    return result


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def quantised(colour, step=8):
    """Rounds each channel, keeping gradients within a 256-colour palette."""
    return tuple(min(255, int(round(c / step)) * step) for c in colour)


def write_xpm(canvas, path, name):
    colours = []
    for row in canvas.pixels:
        for c in row:
            if c not in colours:
                colours.append(c)
    if len(colours) > 256:
        raise SystemExit(f"{path}: {len(colours)} colours, more than 256")
    alphabet = ".#abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+@$%&*=-;:>,<1/()[]{}|~^"
    per_pixel = 1 if len(colours) <= len(alphabet) else 2
    codes = {}
    for index, colour in enumerate(colours):
        if per_pixel == 1:
            code = alphabet[index]
        else:
            code = alphabet[index // len(alphabet)] + alphabet[index % len(alphabet)]
        codes[colour] = code
    # Transparency gets a blank code so the files read well.
    if None in codes:
        blank = " " * per_pixel
        taken = [k for k, v in codes.items() if v == blank]
        if taken:
            codes[taken[0]] = codes[None]
        codes[None] = blank
    lines = ["/* XPM */", f"static const char *{name}[] = {{",
             f'"{canvas.width} {canvas.height} {len(colours)} {per_pixel}",']
    for colour in colours:
        value = "None" if colour is None else "#%02X%02X%02X" % colour
        lines.append(f'"{codes[colour]} c {value}",')
    for y, row in enumerate(canvas.pixels):
        end = "," if y < canvas.height - 1 else ""
        lines.append('"' + "".join(codes[c] for c in row) + '"' + end)
    lines.append("};")
    with open(path, "w", encoding="ascii") as out:
        out.write("\n".join(lines) + "\n")


# ---- the program icon: a red toy letter block ------------------------------

def letter_w(canvas, x0, y0, size, colour):
    """A bold W inside the box x0..x0+size, y0..y0+size."""
    s = size
    points = [(x0 + 0.5, y0 + 1), (x0 + s * 0.27, y0 + s - 1), (x0 + s * 0.5, y0 + s * 0.42),
              (x0 + s * 0.73, y0 + s - 1), (x0 + s - 0.5, y0 + 1)]
    canvas.stroke(points, max(2.0, s / 5.5), colour)


def program_icon(size=32):
    c = Canvas(size, size)
    k = size / 32.0
    outline = (70, 10, 10)
    depth = 8 * k
    fx0, fy0, fx1, fy1 = 2 * k, 10 * k, 22 * k, 30 * k  # front face
    front = [(fx0, fy0), (fx1, fy0), (fx1, fy1), (fx0, fy1)]
    top = [(fx0, fy0), (fx0 + depth, fy0 - depth), (fx1 + depth, fy0 - depth), (fx1, fy0)]
    side = [(fx1, fy0), (fx1 + depth, fy0 - depth), (fx1 + depth, fy1 - depth), (fx1, fy1)]
    c.polygon(top, lambda x, y: quantised(mix((250, 120, 100), (225, 60, 50), (x - fx0) / (fx1 + depth - fx0))))
    c.polygon(side, lambda x, y: quantised(mix((170, 25, 25), (120, 10, 10), (y - fy0 + depth) / (fy1 - fy0 + depth))))
    c.polygon(front, lambda x, y: quantised(mix((235, 45, 40), (190, 20, 20), ((x - fx0) + (y - fy0)) / (2 * (fx1 - fx0)))))
    # Edges of the block.
    last = size - 0.5
    for a, b in [((fx0, fy0), (fx1, fy0)), ((fx1, fy0), (fx1, fy1)), ((fx0, fy1), (fx1, fy1)), ((fx0, fy0), (fx0, fy1)),
                 ((fx0, fy0), (fx0 + depth, fy0 - depth)), ((fx1, fy0), (fx1 + depth, fy0 - depth)),
                 ((fx0 + depth, fy0 - depth), (fx1 + depth, fy0 - depth)), ((fx1 + depth, fy0 - depth), (fx1 + depth, fy1 - depth)),
                 ((fx1, fy1), (fx1 + depth, fy1 - depth))]:
        c.stroke([(min(a[0], last), min(a[1], last)), (min(b[0], last), min(b[1], last))], 1.1, outline)
    # The raised letter: a shadow, then the letter.
    inset = 4 * k
    letter_w(c, int(fx0 + inset) + 1, int(fy0 + inset) + 1, int(fx1 - fx0 - 2 * inset), (110, 15, 15))
    letter_w(c, int(fx0 + inset), int(fy0 + inset), int(fx1 - fx0 - 2 * inset), (255, 215, 40))
    return c


# ---- glyphs ----------------------------------------------------------------

GREY = (128, 128, 128)
WHITE = (255, 255, 255)
TICK = [(2.5, 8.5), (6, 12), (13.5, 4)]
CROSS = [[(3.5, 3.5), (12.5, 12.5)], [(12.5, 3.5), (3.5, 12.5)]]


def glyph(strokes, body, edge, greyed):
    c = Canvas(16, 16)
    if greyed:
        # Greyed as a disabled glyph is: grey shape over a white one set off by a pixel.
        for s in strokes:
            c.stroke([(x + 1, y + 1) for x, y in s], 3.2, WHITE)
        for s in strokes:
            c.stroke(s, 3.2, GREY)
        return c
    for s in strokes:
        c.stroke(s, 4.2, edge)
    for s in strokes:
        c.stroke(s, 2.4, body)
    return c


def exit_glyph():
    c = Canvas(16, 16)
    frame, door, dark = (110, 70, 30), (190, 130, 60), (40, 30, 20)
    c.rect(6, 1, 14, 14, frame)
    c.rect(7, 2, 13, 14, dark)
    # The door stands open towards the viewer.
    c.polygon([(9, 2), (14, 1), (14, 15), (9, 14)], door)
    c.put(10, 8, (250, 220, 80))
    arrow = (20, 150, 30)
    c.rect(2, 7, 7, 8, arrow)
    c.polygon([(0, 7.5), (4, 3.5), (4, 11.5)], arrow)
    return c


def browse_glyph():
    c = Canvas(16, 16)
    edge = (120, 90, 10)
    c.polygon([(1, 3), (6, 3), (7, 5), (14, 5), (14, 14), (1, 14)],
              lambda x, y: mix((250, 220, 110), (215, 170, 40), y / 15))
    c.polygon([(3, 8), (16, 8), (14, 14), (1, 14)], lambda x, y: mix((255, 236, 150), (235, 190, 60), (y - 8) / 6))
    for a, b in [((1, 3), (6, 3)), ((6, 3), (7, 5)), ((7, 5), (14, 5)), ((14, 5), (14, 8)), ((1, 3), (1, 14)),
                 ((1, 14), (14, 14)), ((3, 8), (15, 8)), ((15, 8), (14, 14))]:
        c.line(a[0], a[1], b[0], b[1], edge)
    return c


# ---- the About picture -----------------------------------------------------

def about_picture(width=124, height=86):
    c = Canvas(width, height)
    horizon = 52
    for y in range(height):
        for x in range(width):
            if y < horizon:
                c.put(x, y, quantised(mix((40, 90, 200), (180, 215, 250), y / horizon)))
            else:
                c.put(x, y, quantised(mix((60, 150, 60), (30, 100, 35), (y - horizon) / (height - horizon))))
    # The sun with its rays.
    sx, sy = 104, 15
    for angle in range(0, 360, 30):
        r = math.radians(angle)
        c.line(int(sx + 10 * math.cos(r)), int(sy + 10 * math.sin(r)), int(sx + 13 * math.cos(r)),
               int(sy + 13 * math.sin(r)), (250, 230, 90))
    c.disc(sx, sy, 8, (250, 200, 40))
    c.disc(sx - 2, sy - 2, 5, (255, 235, 120))
    # Hills behind the meadow.
    c.polygon([(0, 58), (0, 40), (20, 30), (45, 42), (60, 50), (60, 62), (0, 62)],
              lambda x, y: quantised(mix((90, 160, 80), (50, 110, 50), (y - 30) / 30)))
    c.polygon([(40, 56), (70, 36), (100, 48), (124, 40), (124, 62), (40, 62)],
              lambda x, y: quantised(mix((110, 175, 90), (60, 125, 55), (y - 36) / 24)))
    # A lake and a tree.
    for y in range(64, 78):
        half = int(26 * math.sqrt(max(0.0, 1 - ((y - 71) / 7.5) ** 2)))
        for x in range(40 - half, 40 + half):
            c.put(x, y, quantised(mix((150, 200, 240), (50, 110, 190), (y - 64) / 14)))
    c.rect(100, 56, 102, 72, (100, 65, 30))
    c.disc(101.5, 52, 9, (30, 110, 40))
    c.disc(98, 49, 4, (60, 150, 60))
    # Two bent arrows round the scene: the pictures take turns.
    arrow = (250, 250, 250)
    for start in (195, 15):
        points = [(62 + 48 * math.cos(math.radians(a)), 44 + 30 * math.sin(math.radians(a)))
                  for a in range(start, start + 115, 5)]
        c.stroke(points, 2.2, arrow)
        ex, ey = points[-1]
        px, py = points[-2]
        dx, dy = ex - px, ey - py
        n = math.hypot(dx, dy)
        dx, dy = dx / n, dy / n
        c.polygon([(ex + 7 * dx, ey + 7 * dy), (ex - 5 * dy, ey + 5 * dx), (ex + 5 * dy, ey - 5 * dx)], arrow)
    # A frame, as round a picture on the wall.
    for i, colour in enumerate([(60, 40, 20), (150, 110, 60), (90, 60, 30)]):
        c.rect(i, i, width - 1 - i, i, colour)
        c.rect(i, height - 1 - i, width - 1 - i, height - 1 - i, colour)
        c.rect(i, i, i, height - 1 - i, colour)
        c.rect(width - 1 - i, i, width - 1 - i, height - 1 - i, colour)
    return c


SVG = """<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 32 32">
  <defs>
    <linearGradient id="front" x1="0" y1="0" x2="1" y2="1">
      <stop offset="0" stop-color="#EB2D28"/><stop offset="1" stop-color="#BE1414"/>
    </linearGradient>
    <linearGradient id="top" x1="0" y1="0" x2="1" y2="0">
      <stop offset="0" stop-color="#FA7864"/><stop offset="1" stop-color="#E13C32"/>
    </linearGradient>
    <linearGradient id="side" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#AA1919"/><stop offset="1" stop-color="#780A0A"/>
    </linearGradient>
  </defs>
  <g stroke="#460A0A" stroke-width="0.6" stroke-linejoin="round">
    <path d="M2 10 L10 2 L30 2 L22 10 Z" fill="url(#top)"/>
    <path d="M22 10 L30 2 L30 22 L22 30 Z" fill="url(#side)"/>
    <rect x="2" y="10" width="20" height="20" fill="url(#front)"/>
  </g>
  <path d="M6.5 15 L9.3 26 L12 19.7 L14.7 26 L17.5 15" fill="none" stroke="#6E0F0F" stroke-width="2.2"
        stroke-linejoin="round" stroke-linecap="round" transform="translate(0.6 0.6)"/>
  <path d="M6.5 15 L9.3 26 L12 19.7 L14.7 26 L17.5 15" fill="none" stroke="#FFD728" stroke-width="2.2"
        stroke-linejoin="round" stroke-linecap="round"/>
</svg>
"""


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "resources"
    os.makedirs(out, exist_ok=True)
    pictures = {
        "wallturn": program_icon(),
        "ok": glyph([TICK], (30, 170, 40), (10, 90, 20), False),
        "ok_disabled": glyph([TICK], None, None, True),
        "cancel": glyph(CROSS, (220, 40, 30), (120, 10, 10), False),
        "cancel_disabled": glyph(CROSS, None, None, True),
        "exit": exit_glyph(),
        "browse": browse_glyph(),
        "about": about_picture(),
    }
    for name, canvas in pictures.items():
        write_xpm(canvas, os.path.join(out, name + ".xpm"), name.replace("-", "_") + "_xpm")
    with open(os.path.join(out, "wallturn.svg"), "w", encoding="ascii") as svg:
        svg.write(SVG)


if __name__ == "__main__":
    main()
