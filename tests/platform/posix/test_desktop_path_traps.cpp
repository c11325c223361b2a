// Pictures come from downloads and shared drives, and the picture folder is
// the current directory while the program runs. Programs named like the
// desktops' command-line tools are put there and into a relative PATH
// entry, with PATH holding "", "." and that entry first: no wallpaper
// change may run any of them, on any desktop.
#include <fstream>

#include "platform/posix/desktop_fixture.h"

namespace wallturn::test {
namespace {

const char* const Python = "/usr/bin/python3";
const char* const Traps[] = {"gsettings", "xfconf-query", "gdbus", "qdbus", "swaymsg", "dbus-launch", "dbus-send"};

struct SessionRow {
    const char* label;
    const char* desktop; // XDG_CURRENT_DESKTOP
    enum Bus { NoBus, BareBus, PlasmaBus } bus;
    bool keyfileSettings; // otherwise the settings store the system has (dconf)
};

class PathTrapTest : public DesktopFixture, public testing::WithParamInterface<SessionRow> {
protected:
    void SetUp() override
    {
        pictures_ = temp.Path() / "pictures";
        const std::filesystem::path relative = pictures_ / "bin";
        std::filesystem::create_directories(relative);
        for (const char* name : Traps) {
            for (const std::filesystem::path& folder : {pictures_, relative}) {
                std::ofstream(folder / name) << "#!/bin/sh\necho \"$0 $*\" >> '" << record_.string() << "'\n";
                std::filesystem::permissions(folder / name, std::filesystem::perms::owner_all);
            }
        }
        environment.Set("PATH", ":.:bin:/usr/bin:/bin:");
        environment.Set("XDG_CURRENT_DESKTOP", GetParam().desktop);
        if (!GetParam().keyfileSettings) environment.Unset("GSETTINGS_BACKEND");
        if (GetParam().bus == SessionRow::NoBus) {
            // With an X11 display and no bus, GLib would start dbus-launch.
            environment.Unset("DBUS_SESSION_BUS_ADDRESS");
            environment.Set("DISPLAY", ":97");
        } else {
            std::vector<std::string> program;
            if (GetParam().bus == SessionRow::PlasmaBus)
                program = {Python, (TestScriptDirectory() / "plasma_shell_stand_in.py").string(),
                           (temp.Path() / "scripts").string()};
            bus_.emplace(program);
            if (!bus_->Running()) GTEST_SKIP() << "no D-Bus session could be started (dbus-run-session)";
            environment.Set("DBUS_SESSION_BUS_ADDRESS", bus_->Address());
        }
    }

    std::string Ran() const
    {
        std::ifstream in(record_);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path pictures_;
    std::filesystem::path record_ = temp.Path() / "traps-ran";
    std::optional<SessionBus> bus_;
};

TEST_P(PathTrapTest, RunsNoProgramFromThePictureFolderOrPath)
{
    const std::string picture = Picture("sea.bmp");
    const CurrentDirectoryGuard directory;
    std::filesystem::current_path(pictures_);
    StandardErrorCapture errors;
    Apply(picture, true);
    Apply("sea.bmp", false);
    EXPECT_EQ(Ran(), "");
    // Whatever was said, no trap said it.
    EXPECT_EQ(errors.Text().find(pictures_.string()), std::string::npos) << errors.Text();
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, PathTrapTest,
    testing::Values(SessionRow{"GnomeOnAKeyFile", "GNOME", SessionRow::BareBus, true},
                    SessionRow{"GnomeOnDconfWithoutABus", "GNOME", SessionRow::NoBus, false},
                    SessionRow{"MateWithoutABus", "MATE", SessionRow::NoBus, false},
                    SessionRow{"Xfce", "XFCE", SessionRow::BareBus, true},
                    SessionRow{"XfceWithoutABus", "XFCE", SessionRow::NoBus, true},
                    SessionRow{"Plasma", "KDE", SessionRow::PlasmaBus, true},
                    SessionRow{"PlasmaWithoutABus", "KDE", SessionRow::NoBus, true},
                    SessionRow{"SwayWithoutItsSocket", "sway", SessionRow::BareBus, true}),
    [](const testing::TestParamInfo<SessionRow>& row) { return row.param.label; });

} // namespace
} // namespace wallturn::test
