#pragma once
// The windows are designed in the pixels of a 96-dpi screen (the forms'
// layouts, the fonts' heights, the glyphs). On a denser screen every length
// of the design is multiplied by the screen's dots per inch over 96 where
// the windows are made and placed, so that they keep their size to the eye
// and their text is drawn in fonts made for the screen, not stretched. At
// 96 dpi each length stays what the design says.
#include <windows.h>

#include "controls/control.h"

namespace wallturn::ui {

struct DpiScale {
    static constexpr int DesignDpi = 96;
    int dpi = DesignDpi;

    // The system's dots per inch, as a program that declares itself aware
    // of them is told them: one value for the whole session.
    static DpiScale System();

    // A length of the design on this screen, rounded to the nearest pixel.
    int operator()(int designPixels) const { return MulDiv(designPixels, dpi, DesignDpi); }
    // A rectangle of the design by its edges, so that controls that touch
    // in the design still touch and none that are apart come to overlap.
    RECT Rect(const controls::Bounds& design) const;
};

} // namespace wallturn::ui
