#pragma once
// The system call that makes a bitmap the desktop wallpaper, given the path
// and how to place the picture. The caller has written both to "WIN.INI"
// first; the call reads no profile file. (On Windows that section is the
// user's desktop settings, where the system reads the placement: the
// Windows setter makes sure they hold the one given.)
//
// A change reads the whole file before the desktop is told of it, and a
// desktop may be slow to answer, so the call only asks for the change and
// returns: it is made on a thread of the setter's own. What it came to is
// told to the setter's listener, on that thread.
#include <chrono>
#include <functional>
#include <string>

#include "picture/picture.h"

namespace wallturn::platform {

// How the desktop shows the picture.
enum class Placement {
    Tiled,     // repeated from the top left
    Centred,   // once, in the middle, at its own size
    Stretched, // to the screen, its proportions lost
    Fit,       // the whole picture, as large as it fits, its proportions kept
    Fill,      // covers the screen, its proportions kept, the overflow cut evenly
    Span,      // as Fill, once across all monitors together
};

enum class WallpaperOutcome {
    Shown,  // the desktop shows the picture
    Failed, // the desktop shows what it showed before
};

class WallpaperSetter {
public:
    using Listener = std::function<void(WallpaperOutcome)>;

    // The program's end: a change still waiting is made, but no change waits
    // for a desktop's answer any more; one given up so is told.
    virtual ~WallpaperSetter() = default;

    // Returns at once. A change asked for while one is under way replaces any
    // that still waits, since only the newest picture matters.
    virtual void SetDesktopWallpaper(const std::string& path, Placement placement) = 0;

    // At start, with the picture the desktop keys name: a desktop that keeps
    // no wallpaper of its own across a log-in (the X11 root window, sway)
    // is given it as by SetDesktopWallpaper, so that the screen is not left
    // black until the first change; one that keeps its own is left alone.
    // What the change comes to is said on standard error where a change
    // says it, and is not told to the listener: nothing was asked of the
    // user's.
    virtual void RestoreDesktopWallpaper(const std::string& path, Placement placement) = 0;

    // The kinds of picture file the user's list shows: a change to a file of
    // any other kind is refused, as the preview refuses it. Bitmaps until
    // told otherwise. Asked on the thread that asks for the changes, and
    // holds for the changes asked for after it.
    virtual void SetShownKinds(picture::Kinds kinds) = 0;

    // `listener` is told of every change that ends, on the setter's own
    // thread, one at a time; null tells no one. Once this returns, the
    // listener it replaced is not called any more.
    virtual void SetListener(Listener listener) = 0;

    // True once every change asked for so far has ended: for tests and tools
    // that look at the desktop afterwards.
    virtual bool WaitUntilIdle(std::chrono::milliseconds timeout) = 0;
};

} // namespace wallturn::platform
