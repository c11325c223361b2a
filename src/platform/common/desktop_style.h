#pragma once
// How the "Desktop" section keeps a placement: the two integers Windows
// keeps, "TileWallpaper" and "WallpaperStyle". One table serves both ways:
// the rotation reads a placement from the two keys, and the Windows desktop
// is handed a placement as its Control Panel sets them.
#include <cstdint>

#include "platform/wallpaper_setter.h"

namespace wallturn::platform {

struct DesktopStyle {
    std::int32_t tileWallpaper = 0;
    std::int32_t wallpaperStyle = 0;
    friend bool operator==(const DesktopStyle&, const DesktopStyle&) = default;
};

namespace detail {
struct DesktopStyleRow {
    Placement placement;
    DesktopStyle style;
};
inline constexpr DesktopStyleRow DesktopStyles[] = {
    {Placement::Tiled, {1, 0}},      {Placement::Centred, {0, 0}}, {Placement::Stretched, {0, 2}},
    {Placement::Fit, {0, 6}},        {Placement::Fill, {0, 10}},   {Placement::Span, {0, 22}},
};
} // namespace detail

// The two values as Control Panel sets them for `placement`.
constexpr DesktopStyle DesktopStyleOf(Placement placement)
{
    for (const detail::DesktopStyleRow& row : detail::DesktopStyles)
        if (row.placement == placement) return row.style;
    return {};
}

// As Windows reads the two values: a tiled picture is tiled whatever its
// style; a style it does not know is centred.
constexpr Placement PlacementOf(std::int32_t tileWallpaper, std::int32_t wallpaperStyle)
{
    if (tileWallpaper == 1) return Placement::Tiled;
    for (const detail::DesktopStyleRow& row : detail::DesktopStyles)
        if (row.style.tileWallpaper == 0 && row.style.wallpaperStyle == wallpaperStyle) return row.placement;
    return Placement::Centred;
}

} // namespace wallturn::platform
