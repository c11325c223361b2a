#include "platform/posix/desktop/desktop_picture.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/common/bitmap_file.h"

namespace wallturn::platform::desktop {
namespace {

using picture::Kind;
using picture::Size;

} // namespace

bool ShowsAsRead(Desktop desktop, Kind kind, bool turned)
{
    switch (desktop) {
    case Desktop::Unknown:
    case Desktop::X11Root:
        // Drawn by Wallturn itself, through the reader.
        return true;
    case Desktop::Gnome:
    case Desktop::Cinnamon:
    case Desktop::Mate:
    case Desktop::Xfce:
    case Desktop::Sway:
        // Each reads the file through GdkPixbuf (swaybg too), which on
        // Debian 12 has loaders for bitmaps, JPEG and PNG but none for
        // WebP. Its JPEG loader only records the EXIF orientation as an
        // option for the caller to apply, and its PNG loader not even that;
        // not every one of these desktops applies it, and where one does,
        // its EXIF reading is not the reader's: a turned photo is handed
        // upright.
        return kind != Kind::WebP && !turned;
    case Desktop::Plasma:
        // Qt's image reader: bitmaps and PNG of its own, JPEG through its
        // plugin; WebP only through a plugin Debian 12 does not install
        // with the shell. The shell's picture asks Qt to apply the
        // orientation, which Qt reads from a JPEG's EXIF only.
        return kind != Kind::WebP && (!turned || kind == Kind::Jpeg);
    }
    return false;
}

std::optional<Size> ScreenOf(const std::vector<Box>& monitors, Placement placement)
{
    if (monitors.empty()) return std::nullopt;
    if (placement == Placement::Span) {
        int left = monitors.front().x, top = monitors.front().y, right = left, bottom = top;
        for (const Box& monitor : monitors) {
            left = std::min(left, monitor.x);
            top = std::min(top, monitor.y);
            right = std::max(right, monitor.x + monitor.width);
            bottom = std::max(bottom, monitor.y + monitor.height);
        }
        return Size{right - left, bottom - top};
    }
    const Box largest = *std::max_element(monitors.begin(), monitors.end(), [](const Box& a, const Box& b) {
        return std::int64_t{a.width} * a.height < std::int64_t{b.width} * b.height;
    });
    return Size{largest.width, largest.height};
}

std::string ConvertedFolder(const SessionEnvironment& session)
{
    // A relative cache or home folder is ignored, as XDG's base-directory
    // rules ask: it would name a folder below wherever the program runs.
    if (!session.cacheHome.empty() && session.cacheHome.front() == '/') return session.cacheHome + "/wallturn";
    if (!session.home.empty() && session.home.front() == '/') return session.home + "/.cache/wallturn";
    return {};
}

Picture ForDesktop(Desktop desktop, const Picture& picture, Placement placement, std::optional<Size> screen,
                   const SessionEnvironment& session)
{
    if (ShowsAsRead(desktop, picture.kind, picture.turned)) return picture;
    const std::filesystem::path folder = ConvertedFolder(session);
    if (folder.empty())
        throw std::runtime_error("no folder for the picture for the desktop (neither XDG_CACHE_HOME nor HOME is set)");
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) throw std::runtime_error(folder.string() + ": the folder cannot be made (" + error.message() + ")");

    const picture::Reading reading = picture::Read(
        picture.path, "/", [&](Size own) { return std::optional(WrittenRequest(own, placement, screen)); },
        picture.shown);
    if (reading.verdict != picture::Verdict::Picture)
        throw std::runtime_error(picture.path + ": the picture could not be read again to be converted");
    const std::filesystem::path written = WriteTakingTurns(reading.pixels, folder);
    return {written.string(), picture::BitmapsOnly, Kind::Bitmap, false};
}

} // namespace wallturn::platform::desktop
