#!/usr/bin/python3
"""Writes the JPEG, PNG and WebP corpus the reader is held to, with what
independent decoders make of each file.

Usage: make_kinds_corpus.py OUTPUT_FOLDER

The files are written by several writers (ImageMagick, Pillow, cjpeg, cwebp,
webpmux, and libjpeg itself through write_ycck for the one form none of them
writes). Beside each file go the decodes of Pillow and of ImageMagick, as
binary PPM (NAME.pillow.ppm, NAME.magick.ppm): the colour as stored, alpha
left out, turned upright as the file's EXIF orientation says. manifest.txt
names one file a line: NAME REFERENCE TOLERANCE, the reference the reader
must equal within the tolerance per channel (the other one may differ more:
README of the tests says where). bombs/ holds files that claim far more than
they hold; cut/ files cut short.
"""
import io
import os
import random
import shutil
import struct
import subprocess
import sys
import zlib

from PIL import Image, ImageOps

OUT = sys.argv[1]
WRITE_YCCK = sys.argv[2] if len(sys.argv) > 2 else None
MAGICK = shutil.which("convert-im6.q16") or shutil.which("convert")
manifest = []


def run(*command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def path(name):
    return os.path.join(OUT, name)


def photo(width, height, seed, alpha=False):
    """A picture with the content of a photo: smooth shading, edges, noise."""
    rng = random.Random(seed)
    image = Image.new("RGB", (width, height))
    pixels = image.load()
    cx, cy = rng.uniform(0, width), rng.uniform(0, height)
    for y in range(height):
        for x in range(width):
            r = int(128 + 100 * ((x - cx) / width) + rng.randint(-6, 6))
            g = int(90 + 120 * (y / height) + rng.randint(-6, 6))
            b = 200 if (x // 13 + y // 11) % 2 else 40
            pixels[x, y] = (max(0, min(255, r)), max(0, min(255, g)), b)
    if alpha:
        mask = Image.new("L", (width, height))
        mask.putdata([(x * 255 // max(1, width - 1)) if y % 17 else 0 for y in range(height) for x in range(width)])
        image.putalpha(mask)
    return image


def references(name, upright=True):
    """Pillow's and ImageMagick's decodes of the file, as PPM."""
    with Image.open(path(name)) as image:
        image.seek(0)
        image.load()
        if upright:
            image = ImageOps.exif_transpose(image)
        if image.mode in ("I;16", "I;16B", "I"):
            # 16-bit grey: its high byte, as 16-bit colour is reduced.
            image = image.point(lambda v: v / 256, "I").convert("L")
        image.convert("RGB").save(path(name + ".pillow.ppm"))
    # The first frame (an animation's) and, for 16 bits, depth 8.
    run(MAGICK, path(name) + "[0]", *(["-auto-orient"] if upright else []), "-alpha", "off", "-depth", "8",
        "-colorspace", "sRGB", path(name + ".magick.ppm"))


def add(name, reference, tolerance, upright=True):
    references(name, upright)
    manifest.append(f"{name} {reference} {tolerance}")


def exif(orientation):
    data = Image.Exif()
    data[0x0112] = orientation
    return data.tobytes()


def main():
    os.makedirs(OUT, exist_ok=True)
    for folder in ("bombs", "cut"):
        os.makedirs(path(folder), exist_ok=True)
    base = photo(97, 61, 1)
    base.save(path("base.png"))
    base.save(path("base.ppm"))
    photo(97, 61, 2, alpha=True).save(path("base_alpha.png"))
    large = photo(803, 611, 3)
    large.save(path("large.ppm"))
    # A photo's smooth detail at a camera's proportions (its sides whole
    # multiples of 8, as cameras make them), for the shrinking done while
    # decoding.
    run(MAGICK, "-size", "800x608", "-seed", "5", "plasma:fractal", "-blur", "0x1", path("photo.ppm"))
    run(MAGICK, path("photo.ppm"), path("photo.png"))
    # and the same photo at sides that are no whole number of 8 x 8 blocks.
    run(MAGICK, path("photo.ppm"), "-crop", "797x603+0+0", "+repage", path("photo_odd.ppm"))

    # ---- JPEG ----
    run("cjpeg", "-quality", "90", "-outfile", path("cjpeg_420.jpg"), path("base.ppm"))
    run("cjpeg", "-quality", "90", "-sample", "1x1", "-outfile", path("cjpeg_444.jpg"), path("base.ppm"))
    run("cjpeg", "-quality", "85", "-progressive", "-outfile", path("cjpeg_progressive.jpg"), path("base.ppm"))
    run("cjpeg", "-quality", "85", "-arithmetic", "-outfile", path("cjpeg_arithmetic.jpg"), path("base.ppm"))
    run("cjpeg", "-quality", "85", "-arithmetic", "-progressive", "-outfile", path("cjpeg_arithmetic_progressive.jpg"),
        path("base.ppm"))
    run("cjpeg", "-grayscale", "-outfile", path("cjpeg_grey.jpg"), path("base.ppm"))
    run("cjpeg", "-rgb", "-outfile", path("cjpeg_rgb.jpg"), path("base.ppm"))
    run("cjpeg", "-restart", "1", "-outfile", path("cjpeg_restarts.jpg"), path("base.ppm"))
    run("cjpeg", "-quality", "92", "-outfile", path("cjpeg_large.jpg"), path("large.ppm"))
    run("cjpeg", "-quality", "92", "-progressive", "-outfile", path("cjpeg_large_progressive.jpg"), path("large.ppm"))
    run("cjpeg", "-quality", "92", "-outfile", path("cjpeg_photo.jpg"), path("photo.ppm"))
    run("cjpeg", "-quality", "92", "-progressive", "-sample", "1x1", "-outfile", path("cjpeg_photo_progressive.jpg"),
        path("photo.ppm"))
    run("cjpeg", "-quality", "92", "-outfile", path("cjpeg_photo_odd.jpg"), path("photo_odd.ppm"))
    with Image.open(path("photo.ppm")) as photo_image:
        photo_image.save(path("pillow_photo_orientation_6.jpg"), quality=92, exif=exif(6))
    run(MAGICK, path("base.png"), "-quality", "90", "-sampling-factor", "2x1", path("magick_422.jpg"))
    run(MAGICK, path("base.png"), "-quality", "90", "-colorspace", "CMYK", path("magick_cmyk.jpg"))
    base.save(path("pillow_444.jpg"), quality=90, subsampling=0)
    base.save(path("pillow_progressive.jpg"), quality=90, progressive=True)
    base.convert("L").save(path("pillow_grey.jpg"), quality=90)
    base.convert("CMYK").save(path("pillow_cmyk.jpg"), quality=90)
    for name in ("cjpeg_420", "cjpeg_444", "cjpeg_progressive", "cjpeg_arithmetic", "cjpeg_arithmetic_progressive",
                 "cjpeg_grey", "cjpeg_rgb", "cjpeg_restarts", "cjpeg_large", "cjpeg_large_progressive", "cjpeg_photo",
                 "cjpeg_photo_progressive", "cjpeg_photo_odd", "pillow_photo_orientation_6", "magick_422",
                 "magick_cmyk", "pillow_444", "pillow_progressive", "pillow_grey", "pillow_cmyk"):
        add(name + ".jpg", "pillow", 2)
    if WRITE_YCCK:
        run(WRITE_YCCK, path("base.ppm"), path("libjpeg_ycck.jpg"))
        add("libjpeg_ycck.jpg", "magick", 2)
    for orientation in range(1, 9):
        name = f"pillow_orientation_{orientation}.jpg"
        base.save(path(name), quality=95, subsampling=0, exif=exif(orientation))
        add(name, "pillow", 2)

    # ---- PNG: every colour type and depth ----
    # ImageMagick: PNG colour types 0 grey, 2 RGB, 3 palette, 4 grey and
    # alpha, 6 RGBA.
    png_forms = [
        ("grey1", "0", "1", "base.png", ["-colorspace", "Gray", "-threshold", "50%"]),
        ("grey2", "0", "2", "base.png", ["-colorspace", "Gray", "-posterize", "4"]),
        ("grey4", "0", "4", "base.png", ["-colorspace", "Gray", "-posterize", "16"]),
        ("grey8", "0", "8", "base.png", ["-colorspace", "Gray"]),
        ("grey16", "0", "16", "base.png", ["-colorspace", "Gray"]),
        ("rgb8", "2", "8", "base.png", []),
        ("rgb16", "2", "16", "base.png", []),
        ("palette8", "3", "8", "base.png", ["-colors", "200"]),
        ("greyalpha8", "4", "8", "base_alpha.png", ["-colorspace", "Gray"]),
        ("greyalpha16", "4", "16", "base_alpha.png", ["-colorspace", "Gray"]),
        ("rgba8", "6", "8", "base_alpha.png", []),
        ("rgba16", "6", "16", "base_alpha.png", []),
    ]
    for label, colour_type, depth, source, options in png_forms:
        for interlace in ("None", "PNG"):
            name = f"magick_{label}{'_interlaced' if interlace == 'PNG' else ''}.png"
            run(MAGICK, path(source), *options, "-interlace", interlace, "-define", f"png:color-type={colour_type}",
                "-define", f"png:bit-depth={depth}", path(name))
            add(name, "pillow", 0)
    # Pillow: palettes of 1, 2 and 4 bits, one with transparency, a grey and
    # an RGB colour made transparent, 16-bit grey, and an eXIf chunk.
    for bits in (1, 2, 4):
        name = f"pillow_palette{bits}.png"
        base.quantize(2 ** bits).save(path(name), bits=bits)
        add(name, "pillow", 0)
    name = "pillow_palette_transparent.png"
    quantized = base.quantize(64)
    quantized.save(path(name), transparency=5)
    add(name, "pillow", 0)
    base.convert("L").save(path("pillow_grey_transparent.png"), transparency=128)
    add("pillow_grey_transparent.png", "pillow", 0)
    base.save(path("pillow_rgb_transparent.png"), transparency=(200, 200, 200))
    add("pillow_rgb_transparent.png", "pillow", 0)
    base.convert("I").point(lambda v: v * 257).convert("I;16").save(path("pillow_grey16.png"))
    add("pillow_grey16.png", "pillow", 0)
    for orientation in (3, 6, 8):
        name = f"pillow_orientation_{orientation}.png"
        base.save(path(name), exif=exif(orientation))
        add(name, "pillow", 0)

    # ---- WebP ----
    run("cwebp", "-quiet", "-q", "90", path("base.png"), "-o", path("cwebp_lossy.webp"))
    run("cwebp", "-quiet", "-q", "90", path("base_alpha.png"), "-o", path("cwebp_lossy_alpha.webp"))
    run("cwebp", "-quiet", "-lossless", path("base.png"), "-o", path("cwebp_lossless.webp"))
    run("cwebp", "-quiet", "-lossless", "-exact", path("base_alpha.png"), "-o", path("cwebp_lossless_alpha.webp"))
    large.save(path("large.png"))
    run("cwebp", "-quiet", "-q", "90", path("large.png"), "-o", path("cwebp_large.webp"))
    run("cwebp", "-quiet", "-lossless", path("large.png"), "-o", path("cwebp_large_lossless.webp"))
    run("cwebp", "-quiet", "-q", "90", path("photo.png"), "-o", path("cwebp_photo.webp"))
    base.save(path("pillow_lossy.webp"), quality=90)
    base.save(path("pillow_lossless.webp"), lossless=True)
    frames = [photo(60, 40, 10 + i) for i in range(3)]
    frames[0].save(path("pillow_animation.webp"), save_all=True, append_images=frames[1:], duration=100, lossless=True)
    with open(path("orientation_6.exif"), "wb") as out:
        out.write(exif(6))
    run("webpmux", "-set", "exif", path("orientation_6.exif"), path("cwebp_lossless.webp"), "-o",
        path("webpmux_orientation_6.webp"))
    for name in ("cwebp_lossy.webp", "cwebp_lossy_alpha.webp", "cwebp_large.webp", "cwebp_photo.webp",
                 "pillow_lossy.webp"):
        add(name, "pillow", 2)
    for name in ("cwebp_lossless.webp", "cwebp_lossless_alpha.webp", "cwebp_large_lossless.webp",
                 "pillow_lossless.webp", "pillow_animation.webp", "webpmux_orientation_6.webp"):
        add(name, "pillow", 0)

    make_bombs()
    with open(path("manifest.txt"), "w") as out:
        out.write("\n".join(manifest) + "\n")


def make_bombs():
    # A progressive JPEG whose header claims 10000 x 10000 pixels, in 4 KB;
    # and the same baseline: read at the preview's size, black where its
    # data ends.
    for source, frame, name in (("cjpeg_large_progressive.jpg", b"\xff\xc2", "progressive_10000.jpg"),
                                ("cjpeg_large.jpg", b"\xff\xc0", "baseline_10000.jpg")):
        with open(path(source), "rb") as original:
            data = bytearray(original.read())
        struct.pack_into(">HH", data, data.index(frame) + 5, 10000, 10000)
        with open(path("bombs/" + name), "wb") as out:
            out.write(data[:4096])
    # 20000 x 20000 grey pixels, all zero: 400 MB of pixels in a small file.
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    compressor = zlib.compressobj(9)
    row = bytes(20001)
    idat = b"".join(compressor.compress(row) for _ in range(20000)) + compressor.flush()
    with open(path("bombs/zeros_20000.png"), "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 20000, 20000, 8, 0, 0, 0, 0))
                  + chunk(b"IDAT", idat) + chunk(b"IEND", b""))
    # A lossless WebP whose header says 16383 x 16383.
    with open(path("cwebp_lossless.webp"), "rb") as source:
        data = bytearray(source.read())
    at = data.index(b"VP8L") + 8
    assert data[at] == 0x2F
    bits = struct.unpack_from("<I", data, at + 1)[0]
    bits = (bits & ~0x0FFFFFFF) | 16382 | (16382 << 14)
    struct.pack_into("<I", data, at + 1, bits)
    with open(path("bombs/lossless_16383.webp"), "wb") as out:
        out.write(data)


if __name__ == "__main__":
    main()
