#pragma once
// The tray icon's tip tells of the wallpaper changes: the program's name
// while they succeed, and that the last one failed from a failure until the
// next change succeeds; and whether the rotation is paused. The wallpaper call tells what each change came to
// on its own thread; the tip is changed on the GUI thread.
#include <string>

#include "controls/thread_inbox.h"
#include "controls/toolkit.h"
#include "controls/tray_icon.h"
#include "platform/wallpaper_setter.h"

namespace wallturn::app {

class WallpaperTip {
public:
    // Sets the tip for changes that succeed, and listens from here on.
    WallpaperTip(controls::Toolkit& toolkit, platform::WallpaperSetter& wallpaper, controls::TTrayIcon& icon);
    // No longer listening, before the tip or the icon go.
    ~WallpaperTip();
    WallpaperTip(const WallpaperTip&) = delete;
    WallpaperTip& operator=(const WallpaperTip&) = delete;

    // Told by whoever pauses or resumes the rotation.
    void SetPaused(bool paused);

    static std::string Text(platform::WallpaperOutcome last, bool paused = false);

private:
    void Update();


    platform::WallpaperSetter& wallpaper_;
    controls::TTrayIcon& icon_;
    controls::TThreadInbox inbox_;
    platform::WallpaperOutcome last_ = platform::WallpaperOutcome::Shown;
    bool paused_ = false;
};

} // namespace wallturn::app
