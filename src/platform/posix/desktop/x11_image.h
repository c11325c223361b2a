#pragma once
// Pixels of the picture reader laid out as the X server's pixmaps of the
// screen's depth hold them, ready for XPutImage.
#include <memory>
#include <vector>

#include <X11/Xlib.h>

#include "picture/picture.h"

namespace wallturn::platform::desktop {

class ZPixmapImage {
public:
    // `pixels` (opaque, as the reader gives them) for pixmaps of `depth` on
    // `visual`. Null when the visual is not TrueColor
    // (colour-mapped screens would need colours allocated) or the depth has
    // no pixmap format.
    static std::unique_ptr<ZPixmapImage> Encode(picture::Pixels pixels, Display* display, const Visual* visual,
                                                int depth);

    XImage* Get() { return &image_; }
    int Width() const { return image_.width; }
    int Height() const { return image_.height; }

private:
    ZPixmapImage() = default;

    std::vector<std::uint32_t> words_; // the pixels when the screen keeps them as the reader does
    std::vector<char> converted_;      // otherwise
    XImage image_{};
};

} // namespace wallturn::platform::desktop
