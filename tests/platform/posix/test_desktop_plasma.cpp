// A Plasma session: a private D-Bus session bus with a stand-in for the
// Plasma shell that records the desktop scripts it is sent, and answers as
// the real shell does, refuses as it does, or hangs.
#include <signal.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "platform/posix/desktop_fixture.h"
#include "support/picture_kind_files.h"

namespace wallturn::test {
namespace {

const char* const Python = "/usr/bin/python3";

class PlasmaTest : public DesktopFixture {
protected:
    void SetUp() override { StartShell("answer"); }

    // `mode`: how the stand-in answers (see its script); "none" for a bus
    // without a shell.
    void StartShell(const std::string& mode)
    {
        if (!RunForOutput({Python, "-c", "import dbus, dbus.service, dbus.mainloop.glib; from gi.repository import GLib"}))
            GTEST_SKIP() << Python << " lacks the dbus and gi modules (python3-dbus, python3-gi)";
        if (mode == "none")
            bus_.emplace();
        else
            bus_.emplace(std::vector<std::string>{
                Python, (TestScriptDirectory() / "plasma_shell_stand_in.py").string(), record_.string(), mode});
        if (!bus_->Running()) GTEST_SKIP() << "no D-Bus session with the stand-in shell could be started";
        environment.Set("DBUS_SESSION_BUS_ADDRESS", bus_->Address());
        environment.Set("XDG_CURRENT_DESKTOP", "KDE");
    }

    pid_t ShellProcess() const
    {
        std::ifstream in(record_.string() + ".pid");
        pid_t pid = 0;
        in >> pid;
        return pid;
    }

    std::vector<std::string> Scripts() const
    {
        std::ifstream in(record_, std::ios::binary);
        std::vector<std::string> scripts;
        for (std::string script; std::getline(in, script, '\0');) scripts.push_back(script);
        return scripts;
    }

    // What the one script received does to two desktops, run by node as
    // the shell's script engine would; skips where node is missing.
    std::optional<std::string> RunOnlyScript()
    {
        const std::vector<std::string> scripts = Scripts();
        if (scripts.size() != 1) {
            ADD_FAILURE() << scripts.size() << " scripts received";
            return std::nullopt;
        }
        const std::string node = FindProgram("node");
        if (node.empty()) return std::nullopt;
        const std::filesystem::path file = temp.Write("script.js", scripts.front());
        return RunForOutput({node, (TestScriptDirectory() / "plasma_script_harness.js").string(), file.string()});
    }

    static std::string Expected(const std::string& uri, const std::string& fillMode)
    {
        std::string lines;
        for (const char* desktop : {"0", "1"}) {
            const std::string d = desktop;
            lines += d + "\tplugin\torg.kde.image\n" + d + "\tgroup\tWallpaper/org.kde.image/General\n" + d
                + "\tImage\t" + uri + "\n" + d + "\tFillMode\t" + fillMode + "\n";
        }
        return lines;
    }

    std::string FolderUri() const { return "file://" + (temp.Path() / "pictures").string(); }

    std::filesystem::path record_ = temp.Path() / "scripts";
    std::optional<SessionBus> bus_;
};

struct NameRow {
    std::string name;
    std::string encoded; // as it must appear in the file URI
};

class PlasmaNameTest : public PlasmaTest, public testing::WithParamInterface<NameRow> {};

TEST_P(PlasmaNameTest, SetsImageAndFillModeOnEveryDesktop)
{
    StandardErrorCapture errors;
    Apply(Picture(GetParam().name), true);
    EXPECT_EQ(errors.Text(), "") << "the shell's answer is taken as a refusal";
    const std::vector<std::string> scripts = Scripts();
    ASSERT_EQ(scripts.size(), 1u);
    // The picture goes as a file URI in a string literal of its own.
    EXPECT_NE(scripts[0].find("\"" + FolderUri() + "/" + GetParam().encoded + "\""), std::string::npos) << scripts[0];

    const std::optional<std::string> effect = RunOnlyScript();
    if (!effect) GTEST_SKIP() << "node is not installed: the script was not run";
    EXPECT_EQ(*effect, Expected(FolderUri() + "/" + GetParam().encoded, "3"));
}

// Names written to end the script's string literal and run code of their
// own, whichever quoting they guess at.
INSTANTIATE_TEST_SUITE_P(Names, PlasmaNameTest,
                         testing::Values(NameRow{"sea.bmp", "sea.bmp"},
                                         NameRow{"a\"); desktops = null; (\".bmp", "a%22%29%3B%20desktops%20%3D%20null%3B%20%28%22.bmp"},
                                         NameRow{"b'; throw 1; '.bmp", "b%27%3B%20throw%201%3B%20%27.bmp"},
                                         NameRow{"c\\\"; x=1; --.bmp", "c%5C%22%3B%20x%3D1%3B%20--.bmp"},
                                         NameRow{"caf\xC3\xA9 \xE2\x80\xA8 50%.bmp", "caf%C3%A9%20%E2%80%A8%2050%25.bmp"}));

// Qt reads bitmaps, PNG and JPEG, and the shell asks it to turn a JPEG as
// its EXIF orientation says; it has no WebP, nor a PNG's turn. Those two are
// handed as the bitmap written from the reader's decode, in the program's
// cache folder; the rest as themselves.
TEST_F(PlasmaTest, NamesTheFileQtReadsAsThePreviewShows)
{
    setter->SetShownKinds(picture::AllKinds);
    const std::string cache = "file://" + (temp.Path() / "cache" / "wallturn").string() + "/wallpaper-";
    const auto write = [&](const char* name, std::string_view bytes) {
        return temp.Write(std::string("pictures/") + name, std::string(bytes)).string();
    };
    struct Row {
        std::string path;
        std::string handed; // the start of the file URI the script names
    };
    const std::vector<Row> rows{{Picture("sea.bmp"), FolderUri() + "/sea.bmp\""},
                                {write("upright.jpg", kind_files::JpegUpright), FolderUri() + "/upright.jpg\""},
                                {write("turned.jpg", kind_files::JpegTurned), FolderUri() + "/turned.jpg\""},
                                {write("upright.png", kind_files::PngUpright), FolderUri() + "/upright.png\""},
                                {write("turned.png", kind_files::PngTurned), cache},
                                {write("lossless.webp", kind_files::WebPLossless), cache}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].path);
        Apply(rows[i].path, platform::Placement::Fill);
        const std::vector<std::string> scripts = Scripts();
        ASSERT_EQ(scripts.size(), i + 1);
        EXPECT_NE(scripts.back().find("\"" + rows[i].handed), std::string::npos) << scripts.back();
    }
}

TEST_F(PlasmaTest, CentresAnUntiledPicture)
{
    Apply(Picture("sea.bmp"), false);
    ASSERT_EQ(Scripts().size(), 1u);
    EXPECT_NE(Scripts()[0].find("fillMode = 6;"), std::string::npos) << Scripts()[0];
    const std::optional<std::string> effect = RunOnlyScript();
    if (!effect) GTEST_SKIP() << "node is not installed: the script was not run";
    EXPECT_EQ(*effect, Expected(FolderUri() + "/sea.bmp", "6"));
}

// Each placement as the picture plugin's FillMode numbers it. Plasma has a
// picture per screen and no mode across them: span fills each screen.
struct FillModeRow {
    platform::Placement placement;
    std::string fillMode;
};

void PrintTo(const FillModeRow& row, std::ostream* out)
{
    *out << testing::PrintToString(row.placement) << " as FillMode " << row.fillMode;
}

class PlasmaFillModeTest : public PlasmaTest, public testing::WithParamInterface<FillModeRow> {};

TEST_P(PlasmaFillModeTest, EachPlacementIsThePluginsOwnFillMode)
{
    Apply(Picture("sea.bmp"), GetParam().placement);
    const std::optional<std::string> effect = RunOnlyScript();
    if (!effect) GTEST_SKIP() << "node is not installed: the script was not run";
    EXPECT_EQ(*effect, Expected(FolderUri() + "/sea.bmp", GetParam().fillMode));
}

INSTANTIATE_TEST_SUITE_P(Values, PlasmaFillModeTest,
                         testing::Values(FillModeRow{platform::Placement::Tiled, "3"},
                                         FillModeRow{platform::Placement::Centred, "6"},
                                         FillModeRow{platform::Placement::Stretched, "0"},
                                         FillModeRow{platform::Placement::Fit, "1"},
                                         FillModeRow{platform::Placement::Fill, "2"},
                                         FillModeRow{platform::Placement::Span, "2"}),
                         PlacementName<FillModeRow>);

TEST_F(PlasmaTest, SendsNothingForAFileThatIsNoPicture)
{
    temp.Write("pictures/notes.bmp", "plain text");
    Apply((temp.Path() / "pictures" / "notes.bmp").string(), true);
    Apply((temp.Path() / "pictures").string(), true);
    EXPECT_TRUE(Scripts().empty());
}

// What the shell says when it refuses, and the line the user gets.
struct RefusalRow {
    std::string mode;
    std::string line;
};

class PlasmaRefusalTest : public PlasmaTest, public testing::WithParamInterface<RefusalRow> {
protected:
    void SetUp() override { StartShell(GetParam().mode); }
};

const std::string Label = "wallturn: Plasma shell (D-Bus org.kde.PlasmaShell.evaluateScript): ";

TEST_P(PlasmaRefusalTest, IsToldInOneLine)
{
    StandardErrorCapture errors;
    Apply(Picture("sea.bmp"), true);
    EXPECT_EQ(errors.Text(), Label + GetParam().line + "; the wallpaper was not changed\n");
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, PlasmaRefusalTest,
    testing::Values(
        RefusalRow{"refuse:Widgets are locked", "Widgets are locked (org.freedesktop.DBus.Error.Failed)"},
        RefusalRow{"refuse:Administrative policies prevent script execution",
                   "Administrative policies prevent script execution (org.freedesktop.DBus.Error.Failed)"},
        RefusalRow{"none", "The name org.kde.plasmashell was not provided by any .service files "
                           "(org.freedesktop.DBus.Error.ServiceUnknown)"}));

// The shell takes such a name and shows nothing, so it is not sent.
TEST_F(PlasmaTest, ANameThatIsNotUtf8IsNotSent)
{
    StandardErrorCapture errors;
    Apply(Picture("latin1 caf\xE9.bmp"), true);
    EXPECT_TRUE(Scripts().empty());
    EXPECT_EQ(errors.Text(), Label + "shows pictures by UTF-8 names only, and the file name is not; the wallpaper "
                                     "was not changed\n");
}

TEST_F(PlasmaTest, WithoutABusItSaysSo)
{
    environment.Unset("DBUS_SESSION_BUS_ADDRESS");
    StandardErrorCapture errors;
    Apply(Picture("sea.bmp"), true);
    EXPECT_EQ(errors.Text(), "wallturn: D-Bus session bus: none in this session (DBUS_SESSION_BUS_ADDRESS is not "
                             "set); the wallpaper was not changed\n");
    EXPECT_TRUE(Scripts().empty());
}

TEST_F(PlasmaTest, AShellThatIsNotRunningOnX11GivesWayToTheRootWindow)
{
    StartShell("none");
    XvfbServer server("64x48x24");
    if (!server.Running()) GTEST_SKIP() << "no Xvfb server could be started";
    environment.Set("DISPLAY", server.Display());
    StandardErrorCapture errors;
    Apply(Picture("sea.bmp"), true);
    EXPECT_EQ(errors.Text(), Label
                                 + "The name org.kde.plasmashell was not provided by any .service files "
                                   "(org.freedesktop.DBus.Error.ServiceUnknown); the picture was put on the X11 "
                                   "root window instead\n");
    const std::optional<std::string> property = RunForOutput({"xprop", "-display", server.Display(), "-root", "_XROOTPMAP_ID"});
    ASSERT_TRUE(property);
    EXPECT_NE(property->find("pixmap id #"), std::string::npos) << *property;
}

using namespace std::chrono_literals;

TEST_F(PlasmaTest, AShellThatNeverAnswersIsGivenUpWithinTheBudget)
{
    StartShell("silent");
    StandardErrorCapture errors;
    const std::string picture = Picture("sea.bmp");
    const auto start = std::chrono::steady_clock::now();
    setter->SetDesktopWallpaper(picture, platform::Placement::Tiled);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms) << "the caller waited for the shell";
    Settle();
    const auto ended = std::chrono::steady_clock::now() - start;
    EXPECT_GE(ended, 2900ms);
    EXPECT_LT(ended, 3500ms);
    EXPECT_EQ(errors.Text(), Label + "no answer within 3 s; the wallpaper was not changed\n");
}

TEST_F(PlasmaTest, AStoppedShellIsNotSentTheScriptToRunLater)
{
    const pid_t shell = ShellProcess();
    ASSERT_GT(shell, 0);
    ASSERT_EQ(::kill(shell, SIGSTOP), 0);
    StandardErrorCapture errors;
    Apply(Picture("sea.bmp"), true);
    ASSERT_EQ(::kill(shell, SIGCONT), 0);
    // Time for the shell to take what it may have been sent.
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(Scripts().empty());
    EXPECT_EQ(errors.Text(), Label + "no answer within 3 s; the wallpaper was not changed\n");
}

} // namespace
} // namespace wallturn::test
