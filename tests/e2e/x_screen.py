"""The screen as the X server shows it: one GetImage of the root window,
asked over the X protocol itself, and the picture saved as PNG.

Not xwd: where windows have colormaps other than the root's (Qt and Wine
give each window one of their own), xwd puts its picture together window by
window, and a window that lies wholly inside another one of the same visual
and colormap (an About box over its options window) is read from the window
below it, where it is black. The root window's own image is what the screen
shows. Enough of the protocol for that one request on a local display
without authorization (Xvfb as the tests start it), at 16, 24 or 32 bits a
pixel.
"""
import socket
import struct
import zlib

_GET_IMAGE = 73
_Z_PIXMAP = 2


class ScreenImage:
    def __init__(self, data, width, height, bytes_per_line, bits_per_pixel, little_endian, masks):
        self.width, self.height = width, height
        self._data = data
        self._bytes_per_line = bytes_per_line
        self._bytes_per_pixel = bits_per_pixel // 8
        self._endian = "little" if little_endian else "big"
        self._masks = masks

    def pixel(self, x, y):
        """(r, g, b), 8 bits each."""
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise IndexError("pixel (%d, %d) outside the %d x %d picture" % (x, y, self.width, self.height))
        offset = y * self._bytes_per_line + x * self._bytes_per_pixel
        value = int.from_bytes(self._data[offset:offset + self._bytes_per_pixel], self._endian)
        return tuple(_channel(value, mask) for mask in self._masks)

    def rows(self):
        """The raw pixel rows, for comparing two pictures of the same area."""
        return self._data

    def save_png(self, path):
        rows = bytearray()
        for y in range(self.height):
            rows.append(0)  # filter type None
            for x in range(self.width):
                rows.extend(self.pixel(x, y))
        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n")
            out.write(_chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)))
            out.write(_chunk(b"IDAT", zlib.compress(bytes(rows), 6)))
            out.write(_chunk(b"IEND", b""))


def grab(display, area=None):
    """The screen of `display` (":N" or ":N.S"), or the part `area`
    (x, y, width, height) of it, as a ScreenImage."""
    number, _, screen_number = display.lstrip(":").partition(".")
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as connection:
        connection.settimeout(20)
        connection.connect("/tmp/.X11-unix/X%d" % int(number))
        screen = _set_up(connection, int(screen_number or 0))
        x, y, width, height = area or (0, 0, screen["width"], screen["height"])
        connection.sendall(struct.pack("<BBHIhhHHI", _GET_IMAGE, _Z_PIXMAP, 5, screen["root"], x, y, width, height,
                                       0xFFFFFFFF))
        head = _receive(connection, 32)
        if head[0] == 0:
            raise RuntimeError("GetImage of %s at %r refused (X error %d)" % (display, area, head[1]))
        depth, length = head[1], struct.unpack_from("<I", head, 4)[0]
        data = _receive(connection, length * 4)
    bits_per_pixel, pad = screen["formats"][depth]
    bytes_per_line = (width * bits_per_pixel + pad - 1) // pad * pad // 8
    if bits_per_pixel not in (16, 24, 32) or len(data) < bytes_per_line * height:
        raise RuntimeError("GetImage of %s gave %d bytes at %d bits a pixel for %d x %d"
                           % (display, len(data), bits_per_pixel, width, height))
    return ScreenImage(data, width, height, bytes_per_line, bits_per_pixel, screen["lsb_first"], screen["masks"])


def _set_up(connection, screen_number):
    """Opens the connection; the root window, size, pixel formats and colour
    masks of screen `screen_number`."""
    connection.sendall(struct.pack("<BxHHHHxx", ord("l"), 11, 0, 0, 0))  # little-endian, no authorization
    status, reason_length, _, _, length = struct.unpack("<BBHHH", _receive(connection, 8))
    setup = _receive(connection, length * 4)
    if status != 1:
        raise RuntimeError("the X server refused the connection: %s"
                           % setup[:reason_length].decode(errors="replace"))
    vendor_length, _, screen_count, format_count, image_byte_order = struct.unpack_from("<HHBBB", setup, 16)
    offset = 32 + (vendor_length + 3) // 4 * 4
    formats = {}
    for _ in range(format_count):
        depth, bits_per_pixel, pad = struct.unpack_from("<BBB", setup, offset)
        formats[depth] = (bits_per_pixel, pad)
        offset += 8
    for index in range(screen_count):
        root, = struct.unpack_from("<I", setup, offset)
        width, height = struct.unpack_from("<HH", setup, offset + 20)
        root_visual, = struct.unpack_from("<I", setup, offset + 32)
        depth_count = setup[offset + 39]
        offset += 40
        masks = None
        for _ in range(depth_count):
            visual_count, = struct.unpack_from("<H", setup, offset + 2)
            offset += 8
            for _ in range(visual_count):
                visual, = struct.unpack_from("<I", setup, offset)
                if visual == root_visual:
                    masks = struct.unpack_from("<III", setup, offset + 8)
                offset += 24
        if index == screen_number:
            return {"root": root, "width": width, "height": height, "formats": formats,
                    "lsb_first": image_byte_order == 0, "masks": masks}
    raise RuntimeError("the X server has no screen %d" % screen_number)


def _receive(connection, count):
    chunks, left = [], count
    while left:
        chunk = connection.recv(min(left, 1 << 20))
        if not chunk:
            raise RuntimeError("the X server closed the connection")
        chunks.append(chunk)
        left -= len(chunk)
    return b"".join(chunks)


def _channel(value, mask):
    if mask == 0:
        return 0
    shift = (mask & -mask).bit_length() - 1
    top = mask >> shift
    return ((value & mask) >> shift) * 255 // top


def _chunk(kind, payload):
    return (struct.pack(">I", len(payload)) + kind + payload
            + struct.pack(">I", zlib.crc32(kind + payload) & 0xFFFFFFFF))
