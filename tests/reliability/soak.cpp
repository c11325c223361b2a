// The soak: a long run of simulated ticks (interval 1, the order switching
// between "In Order" and "Randomly" every 100 ticks) over a directory of a few
// hundred small bitmaps, on the real image list, profile files and preview
// loader with Qt's decoder, printing the resident memory as it goes. Run by
// scripts/soak.sh, natively, under valgrind or under LeakSanitizer; not a
// test of its own.
//
//   soak [--ticks N] [--images N] [--settings DIR]
//
// Every tick applies a wallpaper (writes "WIN.INI"); every 10th loads the
// current image into the preview, alternately at its own size and scaled to
// the preview area; every 1000th builds the catalogue anew, as picking a file
// does; every 5000th saves the settings, as OK does.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "controls/file_list_box.h"
#include "controls/image_picture.h"
#include "core/rotation.h"
#include "platform/platform.h"
#include "platform/posix/profile_service_posix.h"
#include "support/bitmap_files.h"
#include "support/temp_dir.h"
#include "ui/qt/qt_picture_decoder.h"

namespace {

namespace fs = std::filesystem;

// The desktop call, keeping the last path only: recording every call would
// itself look like a leak.
class LastWallpaper final : public wallturn::platform::WallpaperSetter {
public:
    void SetDesktopWallpaper(const std::string& path, wallturn::platform::Placement) override
    {
        last = path;
        ++calls;
    }
    void RestoreDesktopWallpaper(const std::string&, wallturn::platform::Placement) override {}
    void SetShownKinds(wallturn::picture::Kinds) override {}
    void SetListener(Listener) override {}
    bool WaitUntilIdle(std::chrono::milliseconds) override { return true; }
    std::string last;
    long calls = 0;
};

long ResidentKilobytes()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

bool ReadCount(const char* text, long& into)
{
    char* end = nullptr;
    into = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && into > 0;
}

} // namespace

int main(int argc, char** argv)
{
    long ticks = 100000;
    long images = 300;
    std::string settingsDirectory;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (hasValue && std::strcmp(argv[i], "--ticks") == 0 && ReadCount(argv[i + 1], ticks)) {
            ++i;
        } else if (hasValue && std::strcmp(argv[i], "--images") == 0 && ReadCount(argv[i + 1], images)) {
            ++i;
        } else if (hasValue && std::strcmp(argv[i], "--settings") == 0) {
            settingsDirectory = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--ticks N] [--images N] [--settings DIR]\n", argv[0]);
            return 2;
        }
    }

    using namespace wallturn;
    try {
        const test::TempDir folder;
        const fs::path imageDirectory = folder.Path() / "images";
        for (long i = 0; i < images; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "image-%04ld.bmp", i);
            test::BitmapLayout layout;
            layout.width = static_cast<std::int32_t>(8 + i % 25);
            layout.height = static_cast<std::int32_t>(6 + i % 17);
            folder.Write("images/" + std::string(name), test::MakeBitmap(layout));
        }
        if (settingsDirectory.empty()) settingsDirectory = (folder.Path() / "settings").string();
        fs::create_directories(settingsDirectory);
        std::ofstream(fs::path(settingsDirectory) / "wallturn.ini")
            << "[Settings]\nScrollTime=1\nRandom=0\nImageDirectory=" << imageDirectory.string() << "/\n";

        platform::posix::PosixProfileService profiles(settingsDirectory);
        LastWallpaper desktop;
        const std::unique_ptr<platform::Clock> clock = platform::CreateClock();
        const std::unique_ptr<platform::DirectoryService> directories = platform::CreateDirectoryService();
        controls::TFileListBox list("FileListBox1", {296, 24, 193, 73}, *directories);
        core::Rotation rotation({profiles, desktop, *clock, platform::PathDelimiters()}, list);
        ui::QtPictureDecoder decoder;
        controls::TPicture preview(decoder, "/");
        bool scaled = false;
        preview.TargetSize = [&]() -> std::optional<controls::PictureSize> {
            if (!scaled) return std::nullopt;
            return controls::PictureSize{185, 145};
        };

        rotation.Start();
        std::printf("soak: %ld ticks over %ld bitmaps, settings in %s\n", ticks, images, settingsDirectory.c_str());
        std::printf("tick %7d  rss %7ld kB\n", 0, ResidentKilobytes());
        std::fflush(stdout);

        long firstSample = 0;
        long largest = 0;
        for (long tick = 1; tick <= ticks; ++tick) {
            rotation.SetOrder(tick / 100 % 2 == 1 ? core::Order::AtRandom : core::Order::InOrder);
            rotation.Tick();
            if (tick % 10 == 0) {
                scaled = !scaled;
                preview.LoadFromFile(rotation.ImageFolder() + rotation.CurrentFile());
            }
            if (tick % 1000 == 0) rotation.FillImageList();
            if (tick % 5000 == 0) rotation.SaveSettings();
            if (tick % 10000 == 0 || tick == ticks) {
                const long rss = ResidentKilobytes();
                if (firstSample == 0) firstSample = rss;
                largest = std::max(largest, rss);
                std::printf("tick %7ld  rss %7ld kB\n", tick, rss);
                std::fflush(stdout);
            }
        }
        std::printf("wallpaper changes %ld, catalogue %zu, last %s\n", desktop.calls, rotation.Catalogue().size(),
                    desktop.last.c_str());
        std::printf("rss growth after the first sample: %ld kB (largest %ld kB)\n", largest - firstSample, largest);
        rotation.Finish();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "soak: %s.\n", error.what());
        return 1;
    }
    return 0;
}
