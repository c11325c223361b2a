/*
 * Computes where the preview draws a picture whose placement depends on the screen's shape. It
 * applies the desktop's layout rule twice: first to fit the screen into the preview, then to place
 * the picture inside that fitted shape.
 */
#include "app/preview_layout.h"

#include "platform/common/wallpaper_layout.h"

namespace wallturn::app {

using platform::Placement;

bool PreviewsOnScreen(Placement placement)
{
    return placement != Placement::Tiled && placement != Placement::Centred;
}

std::optional<controls::ScreenLayout> PreviewOnScreen(Placement placement, controls::ScreenSize screen,
                                                      controls::PictureSize area, controls::PictureSize own)
{
    if (!PreviewsOnScreen(placement)) return std::nullopt;
    // Sizes of zero or less end here, so the layout rule gets only positive ones.
    if (screen.width <= 0 || screen.height <= 0 || area.width <= 0 || area.height <= 0) return std::nullopt;
    if (own.width <= 0 || own.height <= 0) return std::nullopt;
    // The screen's shape fit into the preview is the same rule as a picture
    // fit onto a screen.
    const platform::Layout shape =
        platform::LayOutOn(screen.width, screen.height, {0, 0, area.width, area.height}, Placement::Fit);
    // For example, a 1600 by 800 screen in a 200 by 200 preview becomes a 200 by 100 box starting
    // 50 down.
    const platform::Box shown{shape.x, shape.y, shape.part.width, shape.part.height};
    const platform::Layout laid = platform::LayOutOn(own.width, own.height, shown, placement);
    return controls::ScreenLayout{{shown.x, shown.y, shown.width, shown.height},
                                  {laid.scaledWidth, laid.scaledHeight},
                                  {laid.part.x, laid.part.y, laid.part.width, laid.part.height},
                                  laid.x,
                                  laid.y};
}

} // namespace wallturn::app
