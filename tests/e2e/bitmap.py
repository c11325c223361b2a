#!/usr/bin/env python3
"""Writes 24-bit Windows bitmaps for the end-to-end test and the start-up benchmark.

Usage as a program: bitmap.py WIDTH HEIGHT OUTPUT.bmp
(a colour gradient, written row by row so that a large picture needs little memory).
"""
import struct
import sys


def write_bitmap(path, width, height, pixel):
    """Writes a bottom-up 24-bit BMP; pixel(x, y) gives (r, g, b) with y = 0 at the top."""
    write_bitmap_rows(path, width, height, lambda y: b"".join(
        bytes((b, g, r)) for r, g, b in (pixel(x, y) for x in range(width))))


def write_bitmap_rows(path, width, height, row_bytes):
    """row_bytes(y) gives the BGR bytes of row y (y = 0 at the top), width * 3 long."""
    stride = (width * 3 + 3) & ~3
    padding = b"\0" * (stride - width * 3)
    image_size = stride * height
    with open(path, "wb") as out:
        out.write(b"BM" + struct.pack("<IHHI", 14 + 40 + image_size, 0, 0, 14 + 40))
        out.write(struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, image_size, 2835, 2835, 0, 0))
        for y in reversed(range(height)):
            row = row_bytes(y)
            if len(row) != width * 3:
                raise ValueError("row %d has %d bytes, not %d" % (y, len(row), width * 3))
            out.write(row + padding)


def write_gradient(path, width, height):
    """A gradient in which every row differs, so nothing along the way can share or skip rows."""
    red = bytes((x * 255) // max(width - 1, 1) for x in range(width))

    def row(y):
        bgr = bytearray(width * 3)
        bgr[0::3] = b"\x80" * width
        bgr[1::3] = bytes([(y * 255) // max(height - 1, 1)]) * width
        bgr[2::3] = red
        return bytes(bgr)

    write_bitmap_rows(path, width, height, row)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit("usage: bitmap.py WIDTH HEIGHT OUTPUT.bmp")
    write_gradient(sys.argv[3], int(sys.argv[1]), int(sys.argv[2]))
