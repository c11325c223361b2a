// An XFCE session against the real xfconfd, started on demand by a private
// D-Bus session bus (dbus-run-session), storing into the test's own folder.
// The test reads and writes xfconf through a client of its own in Python.
#include <pwd.h>
#include <unistd.h>

#include <sstream>

// After the fixture (Qt, GoogleTest): Xlib's macros clash with both.
#include "platform/posix/desktop_fixture.h"
#include "support/picture_kind_files.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace wallturn::test {
namespace {

const char* const Python = "/usr/bin/python3";

class XfceTest : public DesktopFixture {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists("/usr/share/dbus-1/services/org.xfce.Xfconf.service"))
            GTEST_SKIP() << "xfconfd is not installed (xfconf)";
        if (!RunForOutput({Python, "-c", "import dbus"})) GTEST_SKIP() << Python << " lacks dbus (python3-dbus)";
        bus_.emplace();
        if (!bus_->Running()) GTEST_SKIP() << "no D-Bus session could be started (dbus-run-session)";
        environment.Set("DBUS_SESSION_BUS_ADDRESS", bus_->Address());
        environment.Set("XDG_CURRENT_DESKTOP", "XFCE");
    }

    static std::vector<std::string> Client(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), {Python, (TestScriptDirectory() / "xfconf_client.py").string()});
        return arguments;
    }

    static void Set(const std::string& property, const char* type, const std::string& value)
    {
        ASSERT_TRUE(RunForOutput(Client({"set", "xfce4-desktop", property, type, value})));
    }

    static std::string Get(const std::string& property)
    {
        std::string value = RunForOutput(Client({"get", "xfce4-desktop", property})).value_or("<no value>");
        if (!value.empty() && value.back() == '\n') value.pop_back();
        return value;
    }

    static std::vector<std::string> Properties()
    {
        std::vector<std::string> properties;
        std::istringstream lines(RunForOutput(Client({"list", "xfce4-desktop"})).value_or(""));
        for (std::string line; std::getline(lines, line);) properties.push_back(line);
        return properties;
    }

    std::optional<SessionBus> bus_;
};

const std::vector<std::string> Workspaces = {"/backdrop/screen0/monitorHDMI-1/workspace0",
                                             "/backdrop/screen0/monitorHDMI-1/workspace1",
                                             "/backdrop/screen0/monitoreDP-1/workspace0"};

TEST_F(XfceTest, SetsEveryMonitorAndWorkspace)
{
    for (const std::string& workspace : Workspaces) {
        Set(workspace + "/last-image", "string", "/usr/share/backgrounds/old.png");
        Set(workspace + "/image-style", "int", "5");
    }
    Set(Workspaces[0] + "/color-style", "int", "3");

    const std::string tiled = Picture("it's \"q\" $x; `y` caf\xC3\xA9.bmp");
    Apply(tiled, true);
    for (const std::string& workspace : Workspaces) {
        EXPECT_EQ(Get(workspace + "/last-image"), tiled) << workspace;
        EXPECT_EQ(Get(workspace + "/image-style"), "2") << workspace;
    }

    const std::string centred = Picture("sea.bmp");
    Apply(centred, false);
    for (const std::string& workspace : Workspaces) {
        EXPECT_EQ(Get(workspace + "/last-image"), centred) << workspace;
        EXPECT_EQ(Get(workspace + "/image-style"), "1") << workspace;
    }
    // Nothing else was touched or added.
    EXPECT_EQ(Get(Workspaces[0] + "/color-style"), "3");
    EXPECT_EQ(Properties().size(), 7u);
}

// Each placement as the desktop's image-style numbers it, on every
// workspace of every monitor; each row changes what the one before left.
TEST_F(XfceTest, EachPlacementIsTheDesktopsOwnImageStyle)
{
    for (const std::string& workspace : Workspaces) {
        Set(workspace + "/last-image", "string", "/usr/share/backgrounds/old.png");
        Set(workspace + "/image-style", "int", "0");
    }
    const struct {
        platform::Placement placement;
        const char* imageStyle;
    } table[] = {{platform::Placement::Tiled, "2"},     {platform::Placement::Centred, "1"},
                 {platform::Placement::Stretched, "3"}, {platform::Placement::Fit, "4"},
                 {platform::Placement::Fill, "5"},      {platform::Placement::Span, "6"}};
    const std::string path = Picture("sea.bmp");
    StandardErrorCapture errors;
    for (const auto& row : table) {
        Apply(path, row.placement);
        for (const std::string& workspace : Workspaces)
            EXPECT_EQ(Get(workspace + "/image-style"), row.imageStyle) << workspace;
    }
    EXPECT_EQ(errors.Text(), "");
}

// xfdesktop reads through GdkPixbuf: no WebP, and a photo as it is
// stored. Those are handed as the bitmap written from the reader's decode,
// in the program's cache folder; a bitmap, a PNG or a JPEG stored upright as
// itself.
TEST_F(XfceTest, NamesTheFileXfdesktopReadsAsThePreviewShows)
{
    setter->SetShownKinds(picture::AllKinds);
    const std::filesystem::path cache = temp.Path() / "cache" / "wallturn";
    const auto write = [&](const char* name, std::string_view bytes) {
        return temp.Write(std::string("pictures/") + name, std::string(bytes)).string();
    };
    for (const auto& [path, converted] : std::vector<std::pair<std::string, bool>>{
             {Picture("sea.bmp"), false},
             {write("upright.png", kind_files::PngUpright), false},
             {write("upright.jpg", kind_files::JpegUpright), false},
             {write("turned.jpg", kind_files::JpegTurned), true},
             {write("lossless.webp", kind_files::WebPLossless), true}}) {
        SCOPED_TRACE(path);
        Apply(path, platform::Placement::Fill);
        const std::string named = Get("/backdrop/screen0/monitor0/workspace0/last-image");
        if (converted)
            EXPECT_EQ(std::filesystem::path(named).parent_path(), cache);
        else
            EXPECT_EQ(named, path);
    }
}

TEST_F(XfceTest, FirstStartWithoutADisplayUsesTheFirstMonitor)
{
    const std::string path = Picture("sea.bmp");
    Apply(path, true);
    EXPECT_EQ(Properties(), (std::vector<std::string>{"/backdrop/screen0/monitor0/workspace0/image-style",
                                                      "/backdrop/screen0/monitor0/workspace0/last-image"}));
    EXPECT_EQ(Get("/backdrop/screen0/monitor0/workspace0/last-image"), path);
    EXPECT_EQ(Get("/backdrop/screen0/monitor0/workspace0/image-style"), "2");
}

TEST_F(XfceTest, FirstStartUsesTheConnectedMonitorsNames)
{
    XvfbServer server("320x240x24");
    if (!server.Running()) GTEST_SKIP() << "no Xvfb server could be started";
    environment.Set("DISPLAY", server.Display());

    // The monitor names as the server reports them.
    std::vector<std::string> expected;
    Display* display = XOpenDisplay(server.Display().c_str());
    ASSERT_NE(display, nullptr);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    for (int i = 0; resources && i < resources->noutput; ++i) {
        XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[i]);
        if (output->connection == RR_Connected)
            expected.push_back("/backdrop/screen0/monitor" + std::string(output->name) + "/workspace0/last-image");
        XRRFreeOutputInfo(output);
    }
    if (resources) XRRFreeScreenResources(resources);
    XCloseDisplay(display);
    if (expected.empty()) GTEST_SKIP() << "the X server reports no connected monitor";

    const std::string path = Picture("sea.bmp");
    Apply(path, false);
    for (const std::string& property : expected) EXPECT_EQ(Get(property), path) << property;
    EXPECT_EQ(Properties().size(), 2 * expected.size());
}

TEST_F(XfceTest, LeavesTheDesktopAloneForANameItCannotCarry)
{
    Set(Workspaces[0] + "/last-image", "string", "/usr/share/backgrounds/old.png");
    Set(Workspaces[0] + "/image-style", "int", "5");
    // xfconf speaks D-Bus, whose strings are UTF-8; and a missing file.
    Apply(Picture("latin1 caf\xE9.bmp"), true);
    Apply((temp.Path() / "missing.bmp").string(), true);
    EXPECT_EQ(Get(Workspaces[0] + "/last-image"), "/usr/share/backgrounds/old.png");
    EXPECT_EQ(Get(Workspaces[0] + "/image-style"), "5");
}

// A picture the system's settings lock (a kiosk rule in XDG_CONFIG_DIRS)
// is refused by xfconfd itself: told, and on X11 the picture goes to the
// root window, as after any other refusal.
TEST_F(XfceTest, ALockedPictureIsToldAndGoesToTheRootWindow)
{
    const std::filesystem::path system = temp.Path() / "system";
    // Locked for the user the test runs as (xfconfd takes a list of users).
    const passwd* user = ::getpwuid(::geteuid());
    ASSERT_NE(user, nullptr);
    temp.Write("system/xfce4/xfconf/xfce-perchannel-xml/xfce4-desktop.xml",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<channel name=\"xfce4-desktop\" version=\"1.0\">\n"
               " <property name=\"backdrop\" type=\"empty\"><property name=\"screen0\" type=\"empty\">\n"
               "  <property name=\"monitor0\" type=\"empty\"><property name=\"workspace0\" type=\"empty\">\n"
               "   <property name=\"last-image\" type=\"string\" value=\"/kiosk.bmp\" locked=\""
                   + std::string(user->pw_name) + "\"/>\n"
               "  </property></property>\n"
               " </property></property>\n"
               "</channel>\n");
    // xfconfd, started by the bus, reads the system's settings from there.
    environment.Set("XDG_CONFIG_DIRS", system.string());
    bus_.emplace();
    ASSERT_TRUE(bus_->Running());
    environment.Set("DBUS_SESSION_BUS_ADDRESS", bus_->Address());
    const XvfbServer server("64x48x24");
    if (!server.Running()) GTEST_SKIP() << "no Xvfb server could be started";
    environment.Set("DISPLAY", server.Display());

    StandardErrorCapture errors;
    Apply(Picture("sea.bmp"), true);
    EXPECT_EQ(errors.Text(), "wallturn: xfconf (D-Bus org.xfce.Xfconf): Permission denied while modifying property "
                             "\"/backdrop/screen0/monitor0/workspace0/last-image\" on channel \"xfce4-desktop\" "
                             "(org.xfce.Xfconf.Error.PermissionDenied); the picture was put on the X11 root window "
                             "instead\n");
    EXPECT_EQ(Get("/backdrop/screen0/monitor0/workspace0/last-image"), "/kiosk.bmp");
    Display* display = XOpenDisplay(server.Display().c_str());
    ASSERT_NE(display, nullptr);
    EXPECT_NE(XInternAtom(display, "_XROOTPMAP_ID", True), static_cast<Atom>(None)) << "no picture on the root window";
    XCloseDisplay(display);
}

} // namespace
} // namespace wallturn::test
