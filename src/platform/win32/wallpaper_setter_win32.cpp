#include <windows.h>

#include <memory>
#include <vector>

#include "picture/picture.h"
#include "platform/common/wallpaper_change_queue.h"
#include "platform/platform.h"

namespace wallturn::platform {

namespace {

// The check reads the whole file, which takes seconds for a large one, and
// the system's call waits for every top-level window to take the change:
// both are made on the queue's thread, never on the window's. The caller
// has written the desktop keys before it asks, so the system, which reads
// the tiling from them, finds them written: the placement given agrees with
// them and is not handed on. A failure is told to the
// listener (the tray icon's tip); a program with windows only has no
// standard error anyone reads.
class SystemWallpaperSetter final : public WallpaperSetter {
public:
    // The change still waiting is made: nothing in it waits for an answer
    // that might not come.
    ~SystemWallpaperSetter() override { queue_.Finish(); }

    void SetDesktopWallpaper(const std::string& path, Placement) override
    {
        queue_.Queue([path, shown = shownKinds_] { return Make(path, shown); });
    }
    // Windows keeps its wallpaper across a log-on: nothing to do.
    void RestoreDesktopWallpaper(const std::string&, Placement) override {}
    void SetShownKinds(picture::Kinds kinds) override { shownKinds_ = kinds; }
    void SetListener(Listener listener) override { queue_.SetListener(std::move(listener)); }
    bool WaitUntilIdle(std::chrono::milliseconds timeout) override { return queue_.WaitUntilIdle(timeout); }

private:
    static WallpaperOutcome Make(const std::string& path, picture::Kinds shown)
    {
        // The system is handed only a file the preview would show, read
        // through by the same reader; anything else leaves the desktop as
        // it was, as the system itself does with a file it cannot read.
        if (picture::Read(path, PathDelimiters(), nullptr, shown).verdict != picture::Verdict::Picture)
            return WallpaperOutcome::Failed;
        // The block holds the whole path, however long: a fixed block would
        // hand the system a cut path, naming some other file. The system
        // is not asked to write the desktop keys again (no
        // SPIF_UPDATEINIFILE). Its result is not looked at.
        std::vector<char> block(path.begin(), path.end());
        block.push_back('\0');
        SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, block.data(), SPIF_SENDCHANGE);
        return WallpaperOutcome::Shown;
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
