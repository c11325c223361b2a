#pragma once
// The desktop wallpaper call on Linux. There is no single system call: the
// session tells which desktop runs, and that desktop's own interface is
// used. A desktop may be slow, stopped or gone, so the change is made on a
// thread of its own: the picture is checked first, then the desktop is
// given one time budget, and the caller (the window's thread) never waits
// for either. A picture that fails the check, and a desktop that refuses,
// is missing or does not answer, is reported in one line on standard
// error; after a desktop's failure the picture goes to the X11 root window
// where the session shows it.
#include <chrono>
#include <mutex>
#include <string>

#include "platform/common/wallpaper_change_queue.h"
#include "platform/posix/desktop/backend.h"
#include "platform/posix/desktop/session.h"
#include "platform/wallpaper_setter.h"

namespace wallturn::platform::desktop {

class DesktopWallpaperSetter final : public WallpaperSetter {
public:
    static constexpr std::chrono::milliseconds DefaultBudget{3000};

    explicit DesktopWallpaperSetter(std::chrono::milliseconds budget = DefaultBudget);
    // The budget of a change under way, and of the one still waiting, ends
    // at once: what needs no answer from a desktop (the check, the X11 root
    // window) is still done, the rest is told as given up.
    ~DesktopWallpaperSetter() override;
    DesktopWallpaperSetter(const DesktopWallpaperSetter&) = delete;
    DesktopWallpaperSetter& operator=(const DesktopWallpaperSetter&) = delete;

    void SetDesktopWallpaper(const std::string& path, Placement placement) override;
    void RestoreDesktopWallpaper(const std::string& path, Placement placement) override;
    void SetShownKinds(picture::Kinds kinds) override { shownKinds_ = kinds; }
    void SetListener(Listener listener) override;
    bool WaitUntilIdle(std::chrono::milliseconds timeout) override;

private:
    struct Change {
        std::string path; // absolute, or empty
        Placement placement;
        picture::Kinds shown;
        SessionEnvironment session;
    };

    void Queue(const std::string& path, Placement placement, SessionEnvironment session, bool told);
    WallpaperOutcome Make(const Change& change);
    // With the desktop, within `budget`.
    WallpaperOutcome Show(const Change& change, Desktop desktop, const Picture& picture,
                          ChangeBudget& budget);
    void Report(const std::string& line);

    const std::chrono::milliseconds budget_;
    std::mutex mutex_;
    bool ending_ = false;
    ChangeBudget* current_ = nullptr; // the budget of the change under way
    std::string lastReport_;          // the queue's thread alone
    picture::Kinds shownKinds_ = picture::BitmapsOnly; // the caller's thread alone
    WallpaperChangeQueue queue_;
};

} // namespace wallturn::platform::desktop
