#include "ui/win32/dpi_scale.h"

namespace wallturn::ui {

DpiScale DpiScale::System()
{
    HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : DesignDpi;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    return DpiScale{dpi > 0 ? dpi : DesignDpi};
}

RECT DpiScale::Rect(const controls::Bounds& design) const
{
    const DpiScale& scale = *this;
    return RECT{scale(design.left), scale(design.top), scale(design.left + design.width),
                scale(design.top + design.height)};
}

} // namespace wallturn::ui
