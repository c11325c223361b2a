#pragma once
// The program's pictures are XPM texts (resources/*.xpm), compiled into the
// program. This reads one into plain pixels, so that the Windows front end
// can make bitmaps and icons of it without an image library.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace wallturn::ui {

struct XpmPicture {
    int width = 0;
    int height = 0;
    // Row by row from the top, 0xAARRGGBB; alpha is 0 for "None", else 255.
    std::vector<std::uint32_t> pixels;
};

// The picture that the XPM lines describe (the strings of the XPM array),
// or nothing when they do not describe one: a header "width height colours
// chars-per-pixel" (sides 1 to 1024, 1 or 2 characters a pixel), one line
// "<chars> c <colour>" a colour, where the colour is "#RRGGBB", "None" or
// "none", and a row a line, each at least as long as the width. The build's
// icon tool (tools/xpm_to_ico.py) reads them by the same rules, and
// tests/ui/win32/test_xpm_picture.cpp holds the two together.
std::optional<XpmPicture> ReadXpm(std::span<const char* const> lines);

} // namespace wallturn::ui
