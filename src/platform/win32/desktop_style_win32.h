#pragma once
// The placement where the Windows desktop reads it: "TileWallpaper" and
// "WallpaperStyle" of the user's desktop settings, the registry key that
// the "Desktop" section of "WIN.INI" is kept in.
#include "platform/wallpaper_setter.h"

namespace wallturn::platform {

// Makes the two values say `placement` to the system, as Control Panel sets
// them, before the system is asked to show a picture. The caller's own
// "WIN.INI" writes land in the same key, so they usually say it already:
// then nothing is written, and values the system reads as this placement
// stay as they are (no "WallpaperStyle" stays none). False when a write is
// refused.
bool KeepDesktopStyle(Placement placement);

} // namespace wallturn::platform
