#!/usr/bin/env python3
"""Writes a C++ header of what the build's icon tool (tools/xpm_to_ico.py)
reads: the pixels of each of the program's XPM pictures, and the outcome of
a table of small XPM texts, so that tests/ui/win32/test_xpm_picture.cpp can hold
the program's own reader to the same results.

Usage: xpm_readings.py OUTPUT.h PICTURE.xpm...
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools"))
import xpm_to_ico  # noqa: E402

# (label, the strings of the XPM array). Each is read by both readers; they
# must agree on whether it is a picture and on every pixel.
CASES = [
    ("colours_and_transparency", ["3 2 2 1", "  c None", "# c #1EAA28", "# #", " # "]),
    ("two_characters_a_pixel", ["2 1 2 2", "ab c #FF0000", "cd c #0000ff", "cdab"]),
    ("lower_case_none", ["1 1 1 1", "a c none", "a"]),
    ("longer_rows_and_header", ["1 1 1 1 0 0 XPMEXT", "a c #123456 m black", "ab"]),
    ("named_colour", ["1 1 1 1", "a c red", "a"]),
    ("named_black", ["1 1 1 1", "a c black", "a"]),
    ("upper_case_none", ["1 1 1 1", "a c NONE", "a"]),
    ("not_hex", ["1 1 1 1", "a c #12345G", "a"]),
    ("short_hex", ["1 1 1 1", "a c #FFF", "a"]),
    ("twelve_digit_hex", ["1 1 1 1", "a c #FFFF0000FFFF", "a"]),
    ("symbolic_first", ["1 1 1 1", "a s edge c #000000", "a"]),
    ("no_colour_value", ["1 1 1 1", "a c", "a"]),
    ("three_characters_a_pixel", ["1 1 1 3", "abc c #000000", "abc"]),
    ("too_wide", ["1025 1 1 1", "a c #000000", "a" * 1025]),
    ("no_colours", ["1 1 0 1", "a"]),
    ("rows_missing", ["2 2 1 1", "a c #000000", "aa"]),
    ("row_too_short", ["2 1 1 1", "a c #000000", "a"]),
    ("unknown_pixel", ["1 1 1 1", "a c #000000", "b"]),
    ("no_header", ["x"]),
]


def literal(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def reading(lines):
    """(width, height, pixels as 0xAARRGGBB) or None when refused."""
    try:
        width, height, rows = xpm_to_ico.read_xpm_lines(lines)
    except xpm_to_ico.XpmError:
        return None
    pixels = [0 if p is None else 0xFF000000 | p[0] << 16 | p[1] << 8 | p[2] for row in rows for p in row]
    return width, height, pixels


def entry(label, lines, result):
    strings = "{" + ", ".join(literal(line) for line in lines) + "}"
    if result is None:
        return "    {%s, %s, false, 0, 0, {}},\n" % (literal(label), strings)
    width, height, pixels = result
    words = ", ".join("0x%08Xu" % p for p in pixels)
    return "    {%s, %s, true, %d, %d, {%s}},\n" % (literal(label), strings, width, height, words)


def main(arguments):
    if len(arguments) < 2:
        raise SystemExit(__doc__)
    output, pictures = arguments[0], arguments[1:]
    text = ["// Written by tests/ui/win32/xpm_readings.py: what tools/xpm_to_ico.py reads.\n",
            "#pragma once\n#include <cstdint>\n#include <ostream>\n#include <vector>\n\n",
            "struct ToolReading {\n    const char* label;\n    std::vector<const char*> lines;\n",
            "    bool read;\n    int width, height;\n    std::vector<std::uint32_t> pixels;\n};\n\n",
            "inline void PrintTo(const ToolReading& reading, std::ostream* out) { *out << reading.label; }\n\n",
            "// The table of small texts.\ninline const std::vector<ToolReading> ToolReadingsOfTexts = {\n"]
    text += [entry(label, lines, reading(lines)) for label, lines in CASES]
    text.append("};\n\n// The program's pictures, by resource name; their lines are the program's own.\n")
    text.append("inline const std::vector<ToolReading> ToolReadingsOfPictures = {\n")
    for path in pictures:
        name = os.path.splitext(os.path.basename(path))[0]
        result = reading(xpm_to_ico.xpm_strings(path))
        if result is None:
            raise SystemExit("%s: the icon tool cannot read it" % path)
        text.append(entry(name, [], result))
    text.append("};\n")
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    with open(output, "w") as out:
        out.write("".join(text))


if __name__ == "__main__":
    main(sys.argv[1:])
