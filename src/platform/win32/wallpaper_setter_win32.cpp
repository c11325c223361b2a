#include <windows.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "picture/picture.h"
#include "platform/common/bitmap_file.h"
#include "platform/common/wallpaper_change_queue.h"
#include "platform/platform.h"
#include "platform/win32/desktop_style_win32.h"

namespace wallturn::platform {

namespace {

// The system reads bitmaps and JPEG files itself; it is handed the others
// (PNG, WebP) as a bitmap written from the reader's own decode, and so a
// photo whose EXIF orientation turns it, which the system would show as
// stored.
bool SystemShowsAsRead(const picture::Reading& reading)
{
    return (reading.kind == picture::Kind::Bitmap || reading.kind == picture::Kind::Jpeg) && !reading.turned;
}

// The screen the system shows the picture on: the primary monitor, or for
// a span all monitors together.
std::optional<picture::Size> ScreenSize(Placement placement)
{
    const bool span = placement == Placement::Span;
    const picture::Size size{GetSystemMetrics(span ? SM_CXVIRTUALSCREEN : SM_CXSCREEN),
                             GetSystemMetrics(span ? SM_CYVIRTUALSCREEN : SM_CYSCREEN)};
    if (size.width < 1 || size.height < 1) return std::nullopt;
    return size;
}

// The program's own folder for what it writes for the desktop:
// %LOCALAPPDATA%\Wallturn, the user's, never the picture folder.
std::filesystem::path ConvertedFolder()
{
    std::vector<wchar_t> value(MAX_PATH + 1);
    DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", value.data(), static_cast<DWORD>(value.size()));
    if (length >= value.size()) {
        value.resize(length + 1);
        length = GetEnvironmentVariableW(L"LOCALAPPDATA", value.data(), static_cast<DWORD>(value.size()));
    }
    if (length == 0 || length >= value.size()) throw std::runtime_error("LOCALAPPDATA is not set");
    return std::filesystem::path(std::wstring(value.data(), length)) / L"Wallturn";
}

// The check reads the whole file, which takes seconds for a large one, and
// the system's call waits for every top-level window to take the change:
// both are made on the queue's thread, never on the window's. The system
// reads the placement from the user's desktop settings when it is asked, so
// the placement is made to stand there first (see KeepDesktopStyle). A
// failure is told to the listener (the tray icon's tip); a program with
// windows only has no standard error anyone reads.
class SystemWallpaperSetter final : public WallpaperSetter {
public:
    // The change still waiting is made: nothing in it waits for an answer
    // that might not come.
    ~SystemWallpaperSetter() override { queue_.Finish(); }

    void SetDesktopWallpaper(const std::string& path, Placement placement) override
    {
        queue_.Queue([path, placement, shown = shownKinds_] { return Make(path, placement, shown); });
    }
    // Windows keeps its wallpaper across a log-on: nothing to do.
    void RestoreDesktopWallpaper(const std::string&, Placement) override {}
    void SetShownKinds(picture::Kinds kinds) override { shownKinds_ = kinds; }
    void SetListener(Listener listener) override { queue_.SetListener(std::move(listener)); }
    bool WaitUntilIdle(std::chrono::milliseconds timeout) override { return queue_.WaitUntilIdle(timeout); }

private:
    static WallpaperOutcome Make(const std::string& path, Placement placement, picture::Kinds shown)
    {
        // The system is handed only a file the preview would show, read
        // through by the same reader; anything else leaves the desktop as
        // it was, as the system itself does with a file it cannot read.
        const picture::Reading reading = picture::Read(path, PathDelimiters(), nullptr, shown);
        if (reading.verdict != picture::Verdict::Picture) return WallpaperOutcome::Failed;
        // Written before anything is stored, so that a bitmap that cannot
        // be written leaves the desktop as it was.
        std::optional<std::filesystem::path> written;
        if (!SystemShowsAsRead(reading)) {
            written = WriteForSystem(path, placement, shown);
            if (!written) return WallpaperOutcome::Failed;
        }
        // A placement that cannot be stored would show the picture some
        // other way: the desktop is left as it was.
        if (!KeepDesktopStyle(placement)) return WallpaperOutcome::Failed;
        if (written) {
            // By its wide name: the folder is the user's, whatever the code
            // page spells.
            std::wstring block = written->wstring();
            SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, block.data(), SPIF_SENDCHANGE);
            return WallpaperOutcome::Shown;
        }
        // The block holds the whole path, however long: a fixed block would
        // hand the system a cut path, naming some other file. The system
        // is not asked to write the desktop keys again (no
        // SPIF_UPDATEINIFILE). Its result is not looked at.
        std::vector<char> block(path.begin(), path.end());
        block.push_back('\0');
        SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, block.data(), SPIF_SENDCHANGE);
        return WallpaperOutcome::Shown;
    }

    // The bitmap written from the reader's decode, or nothing where the
    // folder or the file cannot be written.
    static std::optional<std::filesystem::path> WriteForSystem(const std::string& path, Placement placement,
                                                               picture::Kinds shown)
    {
        try {
            const std::filesystem::path folder = ConvertedFolder();
            std::filesystem::create_directories(folder);
            const picture::Reading reading = picture::Read(
                path, PathDelimiters(), [placement](picture::Size own) {
                    return std::optional(WrittenRequest(own, placement, ScreenSize(placement)));
                }, shown);
            if (reading.verdict != picture::Verdict::Picture) return std::nullopt;
            return WriteTakingTurns(reading.pixels, folder);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }

    picture::Kinds shownKinds_ = picture::BitmapsOnly; // the caller's thread alone
    WallpaperChangeQueue queue_;
};

} // namespace

std::unique_ptr<WallpaperSetter> CreateWallpaperSetter()
{
    return std::make_unique<SystemWallpaperSetter>();
}

} // namespace wallturn::platform
