#!/usr/bin/env python3
"""Writes the Windows icon file of the program from its XPM picture.

Usage: tools/xpm_to_ico.py PICTURE.xpm OUTPUT.ico

The icon holds two images of 256 colours: the picture at its own size
(32 x 32) and a 16 x 16 one made from it, so that Explorer, shortcuts and
the taskbar show the same picture as the tray icon. The build runs this,
so the icon cannot drift from the XPM file.
"""
import re
import struct
import sys


# Large enough for every picture of the program, small enough that a broken
# header cannot ask for much memory.
MAX_SIDE = 1024
MAX_CHARS_PER_PIXEL = 2


class XpmError(ValueError):
    """The strings describe no picture."""


def colour_of(value):
    """(r, g, b) for "#RRGGBB", None (transparent) for "None" or "none"."""
    if value in ("None", "none"):
        return None
    if re.fullmatch(r"#[0-9A-Fa-f]{6}", value):
        return tuple(int(value[i:i + 2], 16) for i in (1, 3, 5))
    raise XpmError("colour %r is neither #RRGGBB nor None" % value)


def read_xpm_lines(lines):
    """Returns (width, height, rows) of the strings of an XPM array: rows of
    (r, g, b) tuples, None where transparent. The rules are those of the
    program's own reader (ReadXpm in src/ui/win32/xpm_picture.cpp), and
    tests/ui/win32/test_xpm_picture.cpp holds the two together: a header
    "width height colours chars-per-pixel", a line "<chars> c <colour>" per
    colour, a line per row, at least as long as the width."""
    try:
        width, height, colours, per_pixel = (int(v) for v in lines[0].split()[:4])
    except (IndexError, ValueError):
        raise XpmError("no header of four numbers") from None
    if not (1 <= width <= MAX_SIDE and 1 <= height <= MAX_SIDE and colours >= 1
            and 1 <= per_pixel <= MAX_CHARS_PER_PIXEL):
        raise XpmError("the header %r is out of range" % lines[0])
    if len(lines) < 1 + colours + height:
        raise XpmError("the colours or rows the header declares are missing")
    table = {}
    for line in lines[1:1 + colours]:
        rest = line[per_pixel:].split()
        if len(line) < per_pixel or len(rest) < 2 or rest[0] != "c":
            raise XpmError("the colour line %r is not \"<chars> c <colour>\"" % line)
        table[line[:per_pixel]] = colour_of(rest[1])
    rows = []
    for line in lines[1 + colours:1 + colours + height]:
        if len(line) < width * per_pixel:
            raise XpmError("the row %r is shorter than the width" % line)
        keys = [line[i:i + per_pixel] for i in range(0, width * per_pixel, per_pixel)]
        if any(key not in table for key in keys):
            raise XpmError("the row %r uses a colour the table lacks" % line)
        rows.append([table[key] for key in keys])
    return width, height, rows


def xpm_strings(path):
    """The strings of the XPM array in the file at `path`."""
    with open(path, encoding="ascii") as source:
        return re.findall(r'"((?:[^"\\]|\\.)*)"', source.read())


def read_xpm(path):
    try:
        return read_xpm_lines(xpm_strings(path))
    except XpmError as error:
        raise SystemExit("%s: %s" % (path, error)) from None


def halved(rows, palette):
    """Each 2 x 2 block as one pixel: transparent when most of it is, else the
    palette colour nearest to the mean of its opaque pixels."""
    out = []
    for y in range(0, len(rows) - 1, 2):
        row = []
        for x in range(0, len(rows[0]) - 1, 2):
            block = [rows[y][x], rows[y][x + 1], rows[y + 1][x], rows[y + 1][x + 1]]
            opaque = [p for p in block if p is not None]
            if len(opaque) < 2:
                row.append(None)
                continue
            mean = tuple(sum(p[i] for p in opaque) / len(opaque) for i in range(3))
            row.append(min(palette, key=lambda c: sum((c[i] - mean[i]) ** 2 for i in range(3))))
        out.append(row)
    return out


def icon_image(rows, palette):
    """One image of the icon file: a bitmap header of twice the height (colour
    and mask), the 256-colour palette, the colour rows and the mask rows,
    both bottom-up and padded to four bytes."""
    height, width = len(rows), len(rows[0])
    index = {colour: i for i, colour in enumerate(palette)}
    index[None] = index[(0, 0, 0)]
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 8, 0, 0, 0, 0, 256, 0)
    colours = b"".join(struct.pack("<BBBB", c[2], c[1], c[0], 0) for c in palette)
    colours += b"\0\0\0\0" * (256 - len(palette))
    pixels = b""
    mask = b""
    for row in reversed(rows):
        line = bytes(index[p] for p in row)
        pixels += line + b"\0" * (-len(line) % 4)
        bits = 0
        packed = bytearray()
        for x, p in enumerate(row):
            bits = (bits << 1) | (1 if p is None else 0)
            if x % 8 == 7:
                packed.append(bits)
                bits = 0
        if width % 8:
            packed.append(bits << (8 - width % 8))
        mask += bytes(packed) + b"\0" * (-len(packed) % 4)
    return header + colours + pixels + mask


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    width, height, rows = read_xpm(sys.argv[1])
    palette = sorted({p for row in rows for p in row if p is not None})
    # Transparent pixels are black under a set mask bit: the system XORs the
    # colour in, and only black leaves the screen as it was.
    if (0, 0, 0) not in palette:
        palette.append((0, 0, 0))
    if len(palette) > 256:
        raise SystemExit("%s: more than 255 colours and no black among them" % sys.argv[1])
    images = [rows, halved(rows, palette)]
    data = [icon_image(image, palette) for image in images]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    for image, blob in zip(images, data):
        w, h = len(image[0]), len(image)
        directory += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 8, len(blob), offset)
        offset += len(blob)
    with open(sys.argv[2], "wb") as out:
        out.write(directory + b"".join(data))


if __name__ == "__main__":
    main()
