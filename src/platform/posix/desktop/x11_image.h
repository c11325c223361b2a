#pragma once
// Pixels of a picture laid out as the X server's pixmaps of the screen's
// depth hold them, ready for XPutImage.
#include <memory>
#include <vector>

#include <QImage>
#include <QRect>
#include <X11/Xlib.h>

namespace wallturn::platform::desktop {

class ZPixmapImage {
public:
    // `source` of `picture` (which must be in Format_RGB32 or
    // Format_ARGB32_Premultiplied, the latter showing as if over black) for
    // pixmaps of `depth` on `visual`. Null when the visual is not TrueColor
    // (colour-mapped screens would need colours allocated) or the depth has
    // no pixmap format.
    static std::unique_ptr<ZPixmapImage> Encode(const QImage& picture, const QRect& source, Display* display,
                                                const Visual* visual, int depth);

    XImage* Get() { return &image_; }

private:
    ZPixmapImage() = default;

    QImage borrowed_;         // holds the pixels when they are used as they are
    std::vector<char> owned_; // holds them when they had to be converted
    XImage image_{};
};

} // namespace wallturn::platform::desktop
