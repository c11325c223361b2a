#include "platform/posix/desktop/desktop_wallpaper_setter.h"

#include <cstdio>
#include <exception>
#include <filesystem>

#include "platform/common/report_line.h"
#include "platform/platform.h"
#include "platform/posix/desktop/backend.h"
#include "platform/posix/desktop/change_budget.h"
#include "platform/posix/desktop/desktop_error.h"
#include "platform/posix/desktop/desktop_picture.h"
#include "platform/posix/desktop/module_desktops.h"
#include "platform/posix/desktop/picture_file.h"

namespace wallturn::platform {
namespace desktop {
namespace {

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

// What sway's background program is handed; the outputs are asked only
// where a bitmap is to be written for them.
Picture SwayPicture(const Picture& picture, Placement placement, const ChangeContext& context)
{
    if (ShowsAsRead(Desktop::Sway, picture.kind, picture.turned)) return picture;
    return ForDesktop(Desktop::Sway, picture, placement, ScreenOf(SwayOutputs(context), placement), context.session);
}

} // namespace

DesktopWallpaperSetter::DesktopWallpaperSetter(std::chrono::milliseconds budget)
    : budget_(budget)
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

void DesktopWallpaperSetter::SetDesktopWallpaper(const std::string& path, Placement placement)
{
    // Read here, on the caller's thread: the environment belongs to it.
    Queue(path, placement, ReadSessionEnvironment(), true);
}

void DesktopWallpaperSetter::RestoreDesktopWallpaper(const std::string& path, Placement placement)
{
    if (path.empty()) return;
    SessionEnvironment session = ReadSessionEnvironment();
    // The X server and sway start every session with a bare background;
    // every other desktop shows what it kept of the last one.
    const Desktop desktop = ChooseDesktop(session);
    if (desktop != Desktop::X11Root && desktop != Desktop::Sway) return;
    Queue(path, placement, std::move(session), false);
}

void DesktopWallpaperSetter::Queue(const std::string& path, Placement placement, SessionEnvironment session, bool told)
{
    Change change{Absolute(path), placement, shownKinds_, std::move(session)};
    queue_.Queue(
        [this, change = std::move(change)] {
            try {
                return Make(change);
            } catch (const std::exception& error) {
                Report(std::string("the wallpaper was not changed: ") + error.what());
                return WallpaperOutcome::Failed;
            }
        },
        told);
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
    const CheckedPicture checked = CheckPicture(change.path, change.shown);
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
    // The budget goes with this call, also when the change throws (a
    // bitmap for the desktop that cannot be written).
    struct Forget {
        DesktopWallpaperSetter& setter;
        ~Forget()
        {
            const std::lock_guard lock(setter.mutex_);
            setter.current_ = nullptr;
        }
    } forget{*this};
    return Show(change, desktop, *checked.picture, budget);
}

WallpaperOutcome DesktopWallpaperSetter::Show(const Change& change, Desktop desktop, const Picture& picture,
                                              ChangeBudget& budget)
{
    const ChangeContext context{change.session, budget};
    try {
        if (desktop == Desktop::Sway)
            CreateSwayBackend(context)->Show(SwayPicture(picture, change.placement, context), change.placement);
        else
            ShowOnModuleDesktop(desktop, context, picture, change.placement);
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
            ShowOnModuleDesktop(Desktop::X11Root, context, picture, change.placement);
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

std::unique_ptr<WallpaperSetter> CreateWallpaperSetter()
{
    return std::make_unique<desktop::DesktopWallpaperSetter>();
}

} // namespace wallturn::platform
