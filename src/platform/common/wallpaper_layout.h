#pragma once
// Where a picture goes on a screen for each placement: which part of it,
// scaled to which size, lands where. One rule for every desktop Wallturn
// draws itself, so that each draws a placement alike.
#include <vector>

#include "platform/wallpaper_setter.h"

namespace wallturn::platform {

struct Box {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Box&, const Box&) = default;
};

// The picture scaled to `scaledWidth` x `scaledHeight`, of which the part
// `part` (in the scaled picture's pixels) is drawn with its upper-left
// corner at (`x`, `y`) of the screen; `repeated` copies that part side by
// side and row under row from there across the whole screen.
struct Layout {
    int scaledWidth = 0;
    int scaledHeight = 0;
    Box part;
    int x = 0;
    int y = 0;
    bool repeated = false;
    friend bool operator==(const Layout&, const Layout&) = default;
};

// A picture of `width` x `height` (at least 1 x 1) on `screen` (its whole
// area, origin at 0, 0) with monitors `monitors` (within the screen, not
// empty): one layout per monitor, or one for the screen (tiled) or for the
// monitors' bounding box (spanned). Where a layout leaves a monitor
// uncovered, that part is black.
std::vector<Layout> LayOut(int width, int height, Box screen, const std::vector<Box>& monitors, Placement placement);

// One picture on one rectangle (tiled: repeated from the rectangle's
// upper-left corner).
Layout LayOutOn(int width, int height, Box target, Placement placement);

} // namespace wallturn::platform
