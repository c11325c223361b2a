// Which desktop a session gets, from the variables real sessions set.
#include <gtest/gtest.h>

#include "platform/posix/desktop_test_support.h"
#include "platform/posix/desktop/desktop_wallpaper_setter.h"
#include "platform/posix/desktop/session.h"
#include "platform/posix/profile_service_posix.h"

namespace wallturn::platform::desktop {
namespace {

struct Row {
    SessionEnvironment session;
    Desktop expected;
};

void PrintTo(const Row& row, std::ostream* out)
{
    *out << "XDG_CURRENT_DESKTOP=" << row.session.currentDesktop << " DESKTOP_SESSION=" << row.session.desktopSession
         << " WAYLAND_DISPLAY=" << row.session.waylandDisplay << " DISPLAY=" << row.session.display
         << " SWAYSOCK=" << row.session.swaySocket;
}

class ChooseDesktopTest : public testing::TestWithParam<Row> {};

TEST_P(ChooseDesktopTest, PicksTheSessionsDesktop)
{
    EXPECT_STREQ(DesktopName(ChooseDesktop(GetParam().session)), DesktopName(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    CurrentDesktop, ChooseDesktopTest,
    testing::Values(Row{{"GNOME", "", "wayland-0", ":0", ""}, Desktop::Gnome},
                    Row{{"ubuntu:GNOME", "ubuntu", "wayland-0", ":0", ""}, Desktop::Gnome},
                    Row{{"GNOME-Classic:GNOME", "gnome-classic", "", ":0", ""}, Desktop::Gnome},
                    Row{{"Unity:Unity7:ubuntu", "", "", ":0", ""}, Desktop::Gnome},
                    Row{{"Budgie:GNOME", "budgie-desktop", "", ":0", ""}, Desktop::Gnome},
                    Row{{"Pantheon", "pantheon", "", ":0", ""}, Desktop::Gnome},
                    Row{{"X-Cinnamon", "cinnamon", "", ":0", ""}, Desktop::Cinnamon},
                    Row{{"MATE", "mate", "", ":0", ""}, Desktop::Mate},
                    Row{{"XFCE", "xfce", "", ":0", ""}, Desktop::Xfce},
                    Row{{"KDE", "plasma", "", ":0", ""}, Desktop::Plasma},
                    Row{{"KDE", "plasmawayland", "wayland-0", ":1", ""}, Desktop::Plasma},
                    Row{{"sway", "sway", "wayland-1", "", "/run/user/1000/sway-ipc.sock"}, Desktop::Sway},
                    // Letter case does not matter; the first known entry wins.
                    Row{{"xfce", "", "", ":0", ""}, Desktop::Xfce},
                    Row{{"Custom:KDE:GNOME", "", "", ":0", ""}, Desktop::Plasma},
                    // A desktop's name must be a whole entry.
                    Row{{"GNOMEish", "", "", ":0", ""}, Desktop::X11Root}));

INSTANTIATE_TEST_SUITE_P(
    Fallbacks, ChooseDesktopTest,
    testing::Values(Row{{"", "gnome-xorg", "", ":0", ""}, Desktop::Gnome},
                    Row{{"", "ubuntu-wayland", "wayland-0", "", ""}, Desktop::Gnome},
                    Row{{"", "cinnamon2d", "", ":0", ""}, Desktop::Cinnamon},
                    Row{{"", "xubuntu", "", ":0", ""}, Desktop::Xfce},
                    Row{{"", "kde-plasma", "", ":0", ""}, Desktop::Plasma},
                    Row{{"i3", "i3", "", ":0", ""}, Desktop::X11Root},
                    Row{{"", "", "", "", "/tmp/sway.sock"}, Desktop::Sway},
                    Row{{"Hyprland", "hyprland", "wayland-1", "", "/tmp/sway.sock"}, Desktop::Sway},
                    Row{{"", "", "", ":0", ""}, Desktop::X11Root},
                    Row{{"LXQt", "lxqt", "", ":0.0", ""}, Desktop::X11Root},
                    // An unknown Wayland compositor: its X11 root is not shown.
                    Row{{"Hyprland", "hyprland", "wayland-1", ":0", ""}, Desktop::Unknown},
                    Row{{"", "", "", "", ""}, Desktop::Unknown}));

// A session whose wallpaper cannot be reached is told of, once.
TEST(UnknownSession, IsToldOnce)
{
    test::TempDir temp;
    test::ScopedEnvironment environment;
    test::IsolateSession(environment, temp);
    environment.Set("XDG_CURRENT_DESKTOP", "Hyprland");
    environment.Set("WAYLAND_DISPLAY", "wayland-1");
    posix::PosixProfileService profiles((temp.Path() / "settings").string());
    DesktopWallpaperSetter setter;
    const std::filesystem::path picture = temp.Path() / "sea.bmp";
    test::SaveBitmap(test::PatternImage(4, 4), picture);

    test::StandardErrorCapture errors;
    for (int change = 0; change < 2; ++change) {
        setter.SetDesktopWallpaper(picture.string(), platform::Placement::Centred);
        ASSERT_TRUE(setter.WaitUntilIdle(std::chrono::seconds(20)));
    }
    EXPECT_EQ(errors.Text(), "wallturn: no way is known to change the wallpaper of this session "
                             "(XDG_CURRENT_DESKTOP=\"Hyprland\", Wayland)\n");
}

} // namespace
} // namespace wallturn::platform::desktop
