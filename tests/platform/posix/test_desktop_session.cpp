// Which desktop a session gets, from the variables real sessions set.
#include <gtest/gtest.h>

#include "platform/posix/desktop_test_support.h"
#include "platform/posix/desktop/desktop_wallpaper_setter.h"
#include "platform/posix/desktop/session.h"
#include "platform/posix/profile_service_posix.h"

namespace wallturn::platform::desktop {
namespace {

// Checks how a session's environment variables decide which desktop is chosen, and what the
// wallpaper setter then does in such a session. The first tests are a table: each row holds a set
// of variables and the desktop that ChooseDesktop must return for them. The later tests put
// variables into an isolated environment, hand a picture to a real DesktopWallpaperSetter and wait
// until it is idle. Only then do they read the captured standard error and the listener's count,
// since both are filled while the change is being made.
struct Row {
    SessionEnvironment session;
    Desktop expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Row. A
// failing case then shows its variables by name.
void PrintTo(const Row& row, std::ostream* out)
{
    *out << "XDG_CURRENT_DESKTOP=" << row.session.currentDesktop << " DESKTOP_SESSION=" << row.session.desktopSession
         << " WAYLAND_DISPLAY=" << row.session.waylandDisplay << " DISPLAY=" << row.session.display
         << " SWAYSOCK=" << row.session.swaySocket;
}

class ChooseDesktopTest : public testing::TestWithParam<Row> {};

TEST_P(ChooseDesktopTest, PicksTheSessionsDesktop)
{
    // Comparing the names as text makes a failure print two readable desktops instead of two enum
    // values.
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

// With no XDG_CURRENT_DESKTOP, DESKTOP_SESSION decides, and "xubuntu" must give Xfce although it
// contains "ubuntu". The two Hyprland rows differ in the sway socket: with it the answer is Sway,
// without it Unknown, even though DISPLAY is set.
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
    // The picture is a real one, so the session is the only thing left to complain about.
    test::SaveBitmap(test::PatternImage(4, 4), picture);

    test::StandardErrorCapture errors;
    for (int change = 0; change < 2; ++change) {
        setter.SetDesktopWallpaper(picture.string(), platform::Placement::Centred);
        // Waiting in each round lets the first change end before the second is asked for, so the
        // single line expected below proves that the repeat stayed silent.
        ASSERT_TRUE(setter.WaitUntilIdle(std::chrono::seconds(20)));
    }
    EXPECT_EQ(errors.Text(), "wallturn: no way is known to change the wallpaper of this session "
                             "(XDG_CURRENT_DESKTOP=\"Hyprland\", Wayland)\n");
}

// At start, only a session that forgets its wallpaper at a log-in (a plain
// X11 root window, sway) is given the picture the desktop keys name; every
// other desktop keeps its own and is asked nothing. Seen through a picture
// that is missing: the change that is made says so in its one line, and no
// change is told to the listener (the tray icon's tip) either way.
struct RestoreRow {
    // Becomes the last part of the test's name, so it must be unique and hold only letters and
    // digits.
    const char* label;
    // Here and in the next two fields an empty string means that the test does not set the
    // variable. Null is not allowed, as the test reads the first character.
    const char* currentDesktop;
    const char* waylandDisplay;
    const char* display;
    // A flag and not a path, because the socket's path lies in a temporary folder that exists only
    // once the test runs.
    bool swaySocket;
    bool restored;
};

class RestoreAtStart : public testing::TestWithParam<RestoreRow> {};

TEST_P(RestoreAtStart, OnlyWhereTheSessionForgetsItsWallpaper)
{
    const RestoreRow& row = GetParam();
    test::TempDir temp;
    test::ScopedEnvironment environment;
    test::IsolateSession(environment, temp);
    if (*row.currentDesktop) environment.Set("XDG_CURRENT_DESKTOP", row.currentDesktop);
    if (*row.waylandDisplay) environment.Set("WAYLAND_DISPLAY", row.waylandDisplay);
    if (*row.display) environment.Set("DISPLAY", row.display);
    if (row.swaySocket) environment.Set("SWAYSOCK", (temp.Path() / "sway-ipc.sock").string());
    const std::string missing = (temp.Path() / "gone.bmp").string();

    DesktopWallpaperSetter setter;
    int told = 0;
    // The lambda holds a reference to the local counter, which is read only after the setter is
    // idle.
    setter.SetListener([&told](platform::WallpaperOutcome) { ++told; });
    test::StandardErrorCapture errors;
    setter.RestoreDesktopWallpaper(missing, platform::Placement::Fill);
    ASSERT_TRUE(setter.WaitUntilIdle(std::chrono::seconds(20)));
    // A copy taken now, so the checks below see nothing of the second change's output.
    const std::string said = errors.Text();
    if (row.restored) {
        EXPECT_NE(said.find(missing), std::string::npos) << said;
        // The first line break must also be the last character. For empty text both sides would be
        // npos, as 0 - 1 wraps round, so it is the check above that catches silence.
        EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
    } else {
        EXPECT_EQ(said, "");
    }
    EXPECT_EQ(told, 0) << "the start's picture is not a change the tip tells of";

    // A change asked for afterwards is told, as ever.
    setter.SetDesktopWallpaper(missing, platform::Placement::Fill);
    ASSERT_TRUE(setter.WaitUntilIdle(std::chrono::seconds(20)));
    // The counter is declared after the setter and is destroyed before it, so the listener is
    // removed while its reference is still valid.
    setter.SetListener(nullptr);
    // The counter was not reset: 0 from the restore plus 1 from this change, in every session,
    // including those where the restore did nothing.
    EXPECT_EQ(told, 1);
}

// "openbox" is no known desktop, but with an X11 display and no Wayland it counts as a plain root
// window and is restored. Hyprland without a sway socket is not.
INSTANTIATE_TEST_SUITE_P(
    Sessions, RestoreAtStart,
    testing::Values(RestoreRow{"PlainX11", "", "", ":97", false, true},
                    RestoreRow{"OpenboxNamedX11", "openbox", "", ":97", false, true},
                    RestoreRow{"Sway", "sway", "wayland-1", "", true, true},
                    RestoreRow{"Gnome", "GNOME", "", ":97", false, false},
                    RestoreRow{"GnomeOnWayland", "GNOME", "wayland-0", ":0", false, false},
                    RestoreRow{"Cinnamon", "X-Cinnamon", "", ":97", false, false},
                    RestoreRow{"Mate", "MATE", "", ":97", false, false},
                    RestoreRow{"Xfce", "XFCE", "", ":97", false, false},
                    RestoreRow{"Plasma", "KDE", "", ":97", false, false},
                    RestoreRow{"UnknownWayland", "Hyprland", "wayland-1", "", false, false}),
    [](const testing::TestParamInfo<RestoreRow>& row) { return std::string(row.param.label); });

} // namespace
} // namespace wallturn::platform::desktop
