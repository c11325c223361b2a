// Saves the settings and applies a wallpaper over and over, as OK and the
// tick do, on the real profile files of a settings directory, until it is
// killed (or for a given number of rounds). The crash test kills it at random
// moments and looks at what the files hold afterwards.
//
//   settings_writer <settings directory> [rounds]
//
// Round n writes, in the program's order: ScrollTime n, Random n % 2 and
// ImageDirectory SettingsWriterDirectory(n) to "wallturn.ini", then
// TileWallpaper n % 2 and wallpaper SettingsWriterDirectory(n) followed by
// SettingsWriterImage(n) to "WIN.INI".
// The first round is the one whose interval the settings file holds at the
// start, so a round cut short by a kill is done again in full. One byte is
// written to standard output once the files have been read, just before the
// first write.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "controls/file_list_box.h"
#include "core/rotation.h"
#include "platform/platform.h"
#include "platform/posix/profile_service_posix.h"
#include "reliability/settings_writer_values.h"
#include "support/fakes.h"

namespace {

// The desktop is not what is tested here; only the files are.
class IgnoredDesktop final : public wallturn::platform::WallpaperSetter {
public:
    void SetDesktopWallpaper(const std::string&, wallturn::platform::Placement) override {}
    void RestoreDesktopWallpaper(const std::string&, wallturn::platform::Placement) override {}
    void SetShownKinds(wallturn::picture::Kinds) override {}
    void SetListener(Listener) override {}
    bool WaitUntilIdle(std::chrono::milliseconds) override { return true; }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s <settings directory> [rounds]\n", argv[0]);
        return 2;
    }
    const long rounds = argc == 3 ? std::strtol(argv[2], nullptr, 10) : -1;

    using namespace wallturn;
    platform::posix::PosixProfileService profiles(argv[1]);
    IgnoredDesktop desktop;
    test::FixedClock clock;
    const std::unique_ptr<platform::DirectoryService> directories = platform::CreateDirectoryService();
    controls::TFileListBox list("FileListBox1", {0, 0, 0, 0}, *directories);
    core::Rotation rotation({profiles, desktop, clock, platform::PathDelimiters()}, list);

    try {
        rotation.ReadDesktopKeys();
        rotation.ReadSettings();
        if (::write(STDOUT_FILENO, "R", 1) != 1) return 3;
        const std::int32_t first = rotation.Interval();
        for (std::int32_t round = first; rounds < 0 || round - first < rounds; ++round) {
            rotation.SetInterval(round);
            rotation.SetOrder(round % 2 == 1 ? core::Order::AtRandom : core::Order::InOrder);
            rotation.SetImageFolder(test::SettingsWriterDirectory(round));
            rotation.SetPlacement(round % 2 == 1 ? core::Placement::Tiled : core::Placement::Centred);
            rotation.ChooseListedPicture(test::SettingsWriterImage(round));
            rotation.SaveSettings();
            rotation.ApplyWallpaper();
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s.\n", error.what());
        return 1;
    }
    return 0;
}
