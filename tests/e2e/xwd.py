"""Reads the ZPixmap dumps that xwd writes and saves them as PNG.

Enough of the format for a TrueColor server (Xvfb at depth 24 or 16): the
header, the colour table (skipped), the pixels through the visual's masks.
"""
import struct
import zlib

_HEADER_FIELDS = 25  # 32-bit big-endian fields of the file header
_Z_PIXMAP = 2


class XwdImage:
    def __init__(self, data):
        fields = struct.unpack(">%dI" % _HEADER_FIELDS, data[:_HEADER_FIELDS * 4])
        (header_size, version, pixmap_format, _depth, self.width, self.height, _xoffset, byte_order,
         _unit, _bit_order, _pad, bits_per_pixel, bytes_per_line, _visual_class, red_mask, green_mask,
         blue_mask, _bits_per_rgb, _map_entries, colour_count) = fields[:20]
        if version != 7 or pixmap_format != _Z_PIXMAP or bits_per_pixel not in (16, 24, 32):
            raise ValueError("unsupported xwd dump (version %d, format %d, %d bits per pixel)"
                             % (version, pixmap_format, bits_per_pixel))
        self._bytes_per_pixel = bits_per_pixel // 8
        self._bytes_per_line = bytes_per_line
        self._endian = "big" if byte_order else "little"
        self._masks = (red_mask, green_mask, blue_mask)
        self._pixels = data[header_size + colour_count * 12:]
        if len(self._pixels) < bytes_per_line * self.height:
            raise ValueError("xwd dump cut short")

    def pixel(self, x, y):
        """(r, g, b), 8 bits each."""
        offset = y * self._bytes_per_line + x * self._bytes_per_pixel
        value = int.from_bytes(self._pixels[offset:offset + self._bytes_per_pixel], self._endian)
        return tuple(_channel(value, mask) for mask in self._masks)

    def save_png(self, path):
        rows = bytearray()
        for y in range(self.height):
            rows.append(0)  # filter type None
            for x in range(self.width):
                rows.extend(self.pixel(x, y))
        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n")
            out.write(_chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)))
            out.write(_chunk(b"IDAT", zlib.compress(bytes(rows), 9)))
            out.write(_chunk(b"IEND", b""))


def _channel(value, mask):
    if mask == 0:
        return 0
    shift = (mask & -mask).bit_length() - 1
    top = mask >> shift
    return ((value & mask) >> shift) * 255 // top


def _chunk(kind, payload):
    return (struct.pack(">I", len(payload)) + kind + payload
            + struct.pack(">I", zlib.crc32(kind + payload) & 0xFFFFFFFF))
