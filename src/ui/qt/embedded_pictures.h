#pragma once
// The program's pictures as ready pixels, written by the build from the XPM
// files in resources/ (tools/pictures_to_source.cpp).
#include <cstdint>
#include <span>

namespace wallturn::ui {

struct EmbeddedPicture {
    const char* name;
    int width;
    int height;
    bool alpha;                  // ARGB, else RGB with an opaque top byte
    const std::uint32_t* pixels; // row after row, no padding
};

std::span<const EmbeddedPicture> EmbeddedPictures();

} // namespace wallturn::ui
