#include "app/wallpaper_tip.h"

namespace wallturn::app {

WallpaperTip::WallpaperTip(controls::Toolkit& toolkit, platform::WallpaperSetter& wallpaper,
                           controls::TTrayIcon& icon)
    : wallpaper_(wallpaper), icon_(icon), inbox_(toolkit)
{
    icon_.SetHint(Text(platform::WallpaperOutcome::Shown));
    wallpaper_.SetListener([this, post = inbox_.MakePoster()](platform::WallpaperOutcome outcome) {
        // Runs only while the inbox, and so this tip, lives.
        post([this, outcome] { icon_.SetHint(Text(outcome)); });
    });
}

WallpaperTip::~WallpaperTip() { wallpaper_.SetListener(nullptr); }

std::string WallpaperTip::Text(platform::WallpaperOutcome last)
{
    // The system's tip holds 63 characters on Windows.
    return last == platform::WallpaperOutcome::Failed ? "Wallturn: the last wallpaper change failed" : "Wallturn";
}

} // namespace wallturn::app
