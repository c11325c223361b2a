// A Plasma session: a private D-Bus session bus with a stand-in for the
// Plasma shell that records the desktop scripts it is sent.
#include <fstream>
#include <sstream>

#include "platform/desktop_fixture.h"

namespace wallturn::test {
namespace {

const char* const Python = "/usr/bin/python3";

class PlasmaTest : public DesktopFixture {
protected:
    void SetUp() override
    {
        if (!RunForOutput({Python, "-c", "import dbus, dbus.service, dbus.mainloop.glib; from gi.repository import GLib"}))
            GTEST_SKIP() << Python << " lacks the dbus and gi modules (python3-dbus, python3-gi)";
        bus_.emplace(std::vector<std::string>{Python, (TestScriptDirectory() / "plasma_shell_stand_in.py").string(),
                                              record_.string()});
        if (!bus_->Running()) GTEST_SKIP() << "no D-Bus session with the stand-in shell could be started";
        environment.Set("DBUS_SESSION_BUS_ADDRESS", bus_->Address());
        environment.Set("XDG_CURRENT_DESKTOP", "KDE");
    }

    std::vector<std::string> Scripts() const
    {
        std::ifstream in(record_, std::ios::binary);
        std::vector<std::string> scripts;
        // Scripts hold newlines, so a NUL byte ends each one in the record. A record that does not
        // exist yet reads as no scripts.
        for (std::string script; std::getline(in, script, '\0');) scripts.push_back(script);
        return scripts;
    }

    // What the one script received does to two desktops, run by node as
    // the shell's script engine would; skips where node is missing.
    std::optional<std::string> RunOnlyScript()
    {
        const std::vector<std::string> scripts = Scripts();
        // Anything but one script is recorded as a failure here, so the test stays failed even
        // though the caller sees the same empty result as for a missing node.
        if (scripts.size() != 1) {
            ADD_FAILURE() << scripts.size() << " scripts received";
            return std::nullopt;
        }
        const std::string node = FindProgram("node");
        if (node.empty()) return std::nullopt;
        const std::filesystem::path file = temp.Write("script.js", scripts.front());
        return RunForOutput({node, (TestScriptDirectory() / "plasma_script_harness.js").string(), file.string()});
    }

    // What the harness prints for a correct script: four tab-separated lines for desktop 0, then
    // the same four for desktop 1. With fill mode 3 the last line is "1", "FillMode", "3".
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

    // The folder is put in unencoded, so comparisons hold only while the temporary path has no
    // character that a URI must encode.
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
    Apply(Picture(GetParam().name), true);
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

TEST_F(PlasmaTest, CentresAnUntiledPicture)
{
    Apply(Picture("sea.bmp"), false);
    ASSERT_EQ(Scripts().size(), 1u);
    // Looks at the script's text as well, so the fill mode is checked even where node is missing.
    EXPECT_NE(Scripts()[0].find("fillMode = 6;"), std::string::npos) << Scripts()[0];
    const std::optional<std::string> effect = RunOnlyScript();
    if (!effect) GTEST_SKIP() << "node is not installed: the script was not run";
    EXPECT_EQ(*effect, Expected(FolderUri() + "/sea.bmp", "6"));
}

TEST_F(PlasmaTest, SendsNothingForAFileThatIsNoPicture)
{
    temp.Write("pictures/notes.bmp", "plain text");
    Apply((temp.Path() / "pictures" / "notes.bmp").string(), true);
    // A folder exists and can be opened, yet is no picture either.
    Apply((temp.Path() / "pictures").string(), true);
    EXPECT_TRUE(Scripts().empty());
}

} // namespace
} // namespace wallturn::test
