/*
 * Folds the latest wallpaper outcome and the paused flag into one hint for the tray icon. Each
 * change of either ends in Update, which rebuilds the whole text from both, so neither hides the
 * other.
 */
#include "app/wallpaper_tip.h"

namespace wallturn::app {

WallpaperTip::WallpaperTip(controls::Toolkit& toolkit, platform::WallpaperSetter& wallpaper,
                           controls::TTrayIcon& icon)
    : wallpaper_(wallpaper), icon_(icon), inbox_(toolkit)
{
    Update();
    wallpaper_.SetListener([this, post = inbox_.MakePoster()](platform::WallpaperOutcome outcome) {
        // Runs only while the inbox, and so this tip, lives.
        post([this, outcome] {
            last_ = outcome;
            Update();
        });
    });
}

// Members are destroyed after this body, so the listener is gone before inbox_, whose poster it
// holds.
WallpaperTip::~WallpaperTip() { wallpaper_.SetListener(nullptr); }

void WallpaperTip::SetPaused(bool paused)
{
    paused_ = paused;
    Update();
}

void WallpaperTip::Update() { icon_.SetHint(Text(last_, paused_)); }

std::string WallpaperTip::Text(platform::WallpaperOutcome last, bool paused)
{
    // The system's tip holds 63 characters on Windows.
    const std::string name = paused ? "Wallturn (paused)" : "Wallturn";
    return last == platform::WallpaperOutcome::Failed ? name + ": the last wallpaper change failed" : name;
}

} // namespace wallturn::app
