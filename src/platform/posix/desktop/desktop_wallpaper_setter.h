#pragma once
// The desktop wallpaper call on Linux. There is no single system call: the
// session tells which desktop runs, and that desktop's own interface is
// used. A desktop may be slow, stopped or gone, so the change is made on a
// thread of its own within one time budget, and the caller (the window's
// thread) never waits for it. A desktop that refuses, is missing or does
// not answer is reported in one line on standard error, and the picture
// goes to the X11 root window where the session shows it.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/posix/desktop/session.h"
#include "platform/profile_service.h"
#include "platform/wallpaper_setter.h"

namespace wallturn::platform::desktop {

class ChangeBudget;

class DesktopWallpaperSetter final : public WallpaperSetter {
public:
    static constexpr std::chrono::milliseconds DefaultBudget{3000};

    explicit DesktopWallpaperSetter(ProfileService& profiles, std::chrono::milliseconds budget = DefaultBudget);
    // Gives up a change under way at once.
    ~DesktopWallpaperSetter() override;
    DesktopWallpaperSetter(const DesktopWallpaperSetter&) = delete;
    DesktopWallpaperSetter& operator=(const DesktopWallpaperSetter&) = delete;

    // Returns at once; a change asked for while one is under way replaces
    // any that still waits, since only the newest picture matters.
    void SetDesktopWallpaper(const std::string& path) override;

    // True once every change asked for so far is made or given up.
    bool WaitUntilIdle(std::chrono::milliseconds timeout);

private:
    struct Change {
        std::string path; // absolute, or empty
        bool tiled;
        SessionEnvironment session;
    };

    void Work();
    void Make(const Change& change, ChangeBudget& budget);
    void Report(const std::string& line);

    ProfileService& profiles_;
    const std::chrono::milliseconds budget_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Change> waiting_;
    bool busy_ = false;
    bool stopping_ = false;
    ChangeBudget* current_ = nullptr; // the budget of the change under way
    std::string lastReport_;
    std::thread worker_;
};

} // namespace wallturn::platform::desktop
