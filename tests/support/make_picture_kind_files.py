#!/usr/bin/env python3
"""Writes picture_kind_files.h: one small picture of each kind a desktop may
not read as Wallturn does, as bytes for the tests of both systems, made by
Pillow. Run again only to change them: python3 make_picture_kind_files.py"""
import io
import pathlib

from PIL import Image


def pattern(width, height):
    image = Image.new("RGB", (width, height))
    for y in range(height):
        for x in range(width):
            image.putpixel((x, y), (40 * x % 256, 60 * y % 256, 255 if (x + y) % 2 else 20))
    return image


def saved(image, **options):
    out = io.BytesIO()
    image.save(out, **options)
    return out.getvalue()


def main():
    # Wider than high, so that a turned photo shows in its size.
    image = pattern(12, 8)
    turned = Image.Exif()
    turned[0x0112] = 6  # stored sideways: shown turned a quarter clockwise
    files = {
        "JpegUpright": saved(image, format="JPEG", quality=95),
        "JpegTurned": saved(image, format="JPEG", quality=95, exif=turned.tobytes()),
        "PngUpright": saved(image, format="PNG"),
        "PngTurned": saved(image, format="PNG", exif=turned.tobytes()),
        "WebPLossless": saved(image, format="WEBP", lossless=True),
    }
    lines = ["#pragma once",
             "// Small pictures of the kinds beside bitmaps, made by Pillow",
             "// (make_picture_kind_files.py writes this file).",
             "#include <string_view>", "", "namespace wallturn::test::kind_files {", ""]
    for name, data in files.items():
        text = "".join("\\x%02x" % b for b in data)
        chunks = [text[i:i + 96] for i in range(0, len(text), 96)]
        lines.append("inline constexpr std::string_view %s{" % name)
        lines += ['    "%s"' % chunk for chunk in chunks]
        lines.append("    , %d};" % len(data))
    lines += ["", "} // namespace wallturn::test::kind_files", ""]
    pathlib.Path(__file__).with_name("picture_kind_files.h").write_text("\n".join(lines))


if __name__ == "__main__":
    main()
