#include "platform/posix/desktop/desktop_wallpaper_setter.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string_view>

#include "platform/common/profile_keys.h"
#include "platform/common/report_line.h"
#include "platform/platform.h"
#include "platform/posix/desktop/backend.h"
#include "platform/posix/desktop/change_budget.h"
#include "platform/posix/desktop/desktop_error.h"
#include "platform/posix/desktop/module_desktops.h"
#include "platform/posix/desktop/picture_file.h"

namespace wallturn::platform {
namespace desktop {
namespace {

std::string_view TrimBlanks(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// The caller has just written the tiling next to the path; only "1" tiles,
// as the classic desktop reads the key.
bool ReadTiled(ProfileService& profiles)
{
    return TrimBlanks(profiles.ReadString(keys::DesktopFile, keys::DesktopSection, keys::TileWallpaper, "0")) == "1";
}

// Relative paths are taken from the current directory as it is now, not
// as it may be once the change is made.
std::string Absolute(const std::string& path)
{
    if (path.empty() || path.front() == '/') return path;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? std::string() : absolute.string();
}

// Where the root window is what the user sees behind the desktop's own
// windows, or is the desktop: an X11 session, not a Wayland one.
bool ShowsX11Root(const SessionEnvironment& session)
{
    return !session.display.empty() && session.waylandDisplay.empty();
}

} // namespace

DesktopWallpaperSetter::DesktopWallpaperSetter(ProfileService& profiles, std::chrono::milliseconds budget)
    : profiles_(profiles), budget_(budget)
{
}

DesktopWallpaperSetter::~DesktopWallpaperSetter()
{
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
        if (current_) current_->Cancel();
    }
    queue_.Finish();
}

void DesktopWallpaperSetter::SetDesktopWallpaper(const std::string& path)
{
    // Read here, on the caller's thread: the profile service and the
    // environment belong to it.
    Change change{Absolute(path), ReadTiled(profiles_), ReadSessionEnvironment()};
    queue_.Queue([this, change = std::move(change)] {
        try {
            return Make(change);
        } catch (const std::exception& error) {
            Report(std::string("the wallpaper was not changed: ") + error.what());
            return WallpaperOutcome::Failed;
        }
    });
}

void DesktopWallpaperSetter::SetListener(Listener listener) { queue_.SetListener(std::move(listener)); }

bool DesktopWallpaperSetter::WaitUntilIdle(std::chrono::milliseconds timeout)
{
    return queue_.WaitUntilIdle(timeout);
}

WallpaperOutcome DesktopWallpaperSetter::Make(const Change& change)
{
    const Desktop desktop = ChooseDesktop(change.session);
    if (desktop == Desktop::Unknown) {
        const std::string session = change.session.waylandDisplay.empty() ? "no X11 display" : "Wayland";
        Report("no way is known to change the wallpaper of this session (XDG_CURRENT_DESKTOP=\""
               + change.session.currentDesktop + "\", " + session + ")");
        return WallpaperOutcome::Failed;
    }
    // A file that holds no picture leaves the desktop as it is. Reading a
    // large one through takes long, and that is the file's time, not the
    // desktop's: the budget starts after it.
    const CheckedPicture checked = CheckPicture(change.path);
    if (!checked.picture) {
        Report(checked.refusal + "; the wallpaper was not changed");
        return WallpaperOutcome::Failed;
    }

    ChangeBudget budget(budget_);
    {
        const std::lock_guard lock(mutex_);
        // The program began to end while the picture was checked: the change
        // is still made, but only where no desktop has to answer.
        if (ending_) budget.Cancel();
        current_ = &budget;
    }
    const WallpaperOutcome outcome = Show(change, desktop, *checked.picture, budget);
    const std::lock_guard lock(mutex_);
    current_ = nullptr;
    return outcome;
}

WallpaperOutcome DesktopWallpaperSetter::Show(const Change& change, Desktop desktop, const Picture& picture,
                                              ChangeBudget& budget)
{
    const Placement placement = change.tiled ? Placement::Tiled : Placement::Centred;
    const ChangeContext context{change.session, budget};
    try {
        if (desktop == Desktop::Sway)
            CreateSwayBackend(context)->Show(picture, placement);
        else
            ShowOnModuleDesktop(desktop, context, picture, placement);
        lastReport_.clear();
        return WallpaperOutcome::Shown;
    } catch (const DesktopModuleError& error) {
        // The root window is reached through the same module.
        Report(std::string(error.what()) + "; the wallpaper was not changed");
        return WallpaperOutcome::Failed;
    } catch (const DesktopError& error) {
        // Given up as the program ends: not the moment to start on another.
        if (desktop == Desktop::X11Root || !ShowsX11Root(change.session) || budget.Cancelled()) {
            Report(std::string(error.what()) + "; the wallpaper was not changed");
            return WallpaperOutcome::Failed;
        }
        try {
            ShowOnModuleDesktop(Desktop::X11Root, context, picture, placement);
        } catch (const DesktopError& rootError) {
            Report(std::string(error.what()) + "; " + rootError.what() + "; the wallpaper was not changed");
            return WallpaperOutcome::Failed;
        }
        Report(std::string(error.what()) + "; the picture was put on the X11 root window instead");
        return WallpaperOutcome::Shown;
    }
}

void DesktopWallpaperSetter::Report(const std::string& line)
{
    // A desktop that keeps failing the same way is told of once, not at
    // every change.
    if (line == lastReport_) return;
    lastReport_ = line;
    std::fprintf(stderr, "wallturn: %s\n", ReportLine(line).c_str());
    std::fflush(stderr);
}

} // namespace desktop

std::unique_ptr<WallpaperSetter> CreateWallpaperSetter(ProfileService& profiles)
{
    return std::make_unique<desktop::DesktopWallpaperSetter>(profiles);
}

} // namespace wallturn::platform
