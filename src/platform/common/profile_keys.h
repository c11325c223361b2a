#pragma once
// The names in the two profile files, for every reader and writer of them:
// the rotation that stores its settings and the desktop keys, and the
// window that shows them.
namespace wallturn::platform::keys {

inline constexpr const char* SettingsFile = "wallturn.ini";
inline constexpr const char* SettingsSection = "Settings";
inline constexpr const char* ScrollTime = "ScrollTime";
inline constexpr const char* Random = "Random";
inline constexpr const char* ImageDirectory = "ImageDirectory";
// The image list's patterns; read, never written until the user can change it.
inline constexpr const char* Mask = "Mask";

inline constexpr const char* DesktopFile = "WIN.INI";
inline constexpr const char* DesktopSection = "Desktop";
inline constexpr const char* TileWallpaper = "TileWallpaper";
// How an untiled picture is placed, kept beside "TileWallpaper" as Windows
// keeps it; read, never written until the user can change it.
inline constexpr const char* WallpaperStyle = "WallpaperStyle";
inline constexpr const char* Wallpaper = "wallpaper";

} // namespace wallturn::platform::keys
