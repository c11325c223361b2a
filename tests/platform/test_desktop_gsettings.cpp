// GNOME, Cinnamon and MATE sessions against the real GSettings with the
// installed schemas, on the keyfile backend in the test's own folder; the
// values are read back with the gsettings tool. GLib keeps its settings
// store for the life of a process, so each test runs in a process of its
// own (as CTest runs them), each with its own folder.
#include "platform/desktop_fixture.h"

namespace wallturn::test {
namespace {

struct Schema {
    const char* desktop; // XDG_CURRENT_DESKTOP
    const char* id;
};

bool SchemaInstalled(const std::string& id)
{
    const std::optional<std::string> schemas = RunForOutput({"gsettings", "list-schemas"});
    return schemas && ("\n" + *schemas).find("\n" + id + "\n") != std::string::npos;
}

class GSettingsTest : public DesktopFixture {
protected:
    void UseDesktop(const Schema& schema)
    {
        if (FindProgram("gsettings").empty()) GTEST_SKIP() << "gsettings is not installed (libglib2.0-bin)";
        if (!SchemaInstalled(schema.id)) GTEST_SKIP() << "the schema " << schema.id << " is not installed";
        schema_ = schema.id;
        environment.Set("XDG_CURRENT_DESKTOP", schema.desktop);
    }

    // The key's value as gsettings prints it (GVariant text).
    std::string Get(const std::string& key) const
    {
        std::string value = RunForOutput({"gsettings", "get", schema_, key}).value_or("<gsettings failed>");
        if (!value.empty() && value.back() == '\n') value.pop_back();
        return value;
    }

    // The folder every picture is in, as it shows in a file URI: the test's
    // temporary folder has no character that needs encoding.
    std::string PictureFolderUri() const { return "file://" + (temp.Path() / "pictures").string(); }

    std::string schema_;
};

// A name with quotes, blanks, '%', '#' and non-ASCII bytes.
const std::string AwkwardName = "it's \"q\" 50% #1 caf\xC3\xA9.bmp";
const std::string AwkwardNameEncoded = "it%27s%20%22q%22%2050%25%20%231%20caf%C3%A9.bmp";

class GnomeLikeTest : public GSettingsTest, public testing::WithParamInterface<Schema> {};

TEST_P(GnomeLikeTest, SetsThePictureUriAndTiling)
{
    UseDesktop(GetParam());
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string uri = "'" + PictureFolderUri() + "/" + AwkwardNameEncoded + "'";

    Apply(Picture(AwkwardName), true);
    EXPECT_EQ(Get("picture-uri"), uri);
    EXPECT_EQ(Get("picture-options"), "'wallpaper'");

    Apply(Picture("sea.bmp"), false);
    EXPECT_EQ(Get("picture-uri"), "'" + PictureFolderUri() + "/sea.bmp'");
    EXPECT_EQ(Get("picture-options"), "'centered'");
}

TEST_P(GnomeLikeTest, KeepsEverythingForAFileThatIsNoPicture)
{
    UseDesktop(GetParam());
    if (IsSkipped() || HasFatalFailure()) return;
    Apply(Picture("sea.bmp"), true);
    const std::string uri = Get("picture-uri");

    const std::filesystem::path text = temp.Path() / "pictures" / "notes.bmp";
    temp.Write("pictures/notes.bmp", "no picture here");
    Apply(text.string(), false);
    Apply((temp.Path() / "pictures" / "missing.bmp").string(), false);
    EXPECT_EQ(Get("picture-uri"), uri);
    EXPECT_EQ(Get("picture-options"), "'wallpaper'");
}

INSTANTIATE_TEST_SUITE_P(Desktops, GnomeLikeTest,
                         testing::Values(Schema{"GNOME", "org.gnome.desktop.background"},
                                         Schema{"Budgie:GNOME", "org.gnome.desktop.background"},
                                         Schema{"X-Cinnamon", "org.cinnamon.desktop.background"}));

TEST_F(GSettingsTest, GnomeSetsTheDarkPictureToo)
{
    UseDesktop({"GNOME", "org.gnome.desktop.background"});
    if (IsSkipped() || HasFatalFailure()) return;
    Apply(Picture(AwkwardName), false);
    EXPECT_EQ(Get("picture-uri-dark"), "'" + PictureFolderUri() + "/" + AwkwardNameEncoded + "'");
    EXPECT_EQ(Get("picture-uri-dark"), Get("picture-uri"));
}

TEST_F(GSettingsTest, GnomeEncodesBytesThatAreNotUtf8)
{
    UseDesktop({"GNOME", "org.gnome.desktop.background"});
    if (IsSkipped() || HasFatalFailure()) return;
    Apply(Picture("latin1 caf\xE9.bmp"), true);
    EXPECT_EQ(Get("picture-uri"), "'" + PictureFolderUri() + "/latin1%20caf%E9.bmp'");
}

TEST_F(GSettingsTest, MateSetsThePlainPathAndTiling)
{
    UseDesktop({"MATE", "org.mate.background"});
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string folder = (temp.Path() / "pictures").string();

    Apply(Picture(AwkwardName), true);
    // gsettings prints the string in GVariant text, double-quoted as it
    // holds a single quote.
    EXPECT_EQ(Get("picture-filename"), "\"" + folder + "/it's \\\"q\\\" 50% #1 caf\xC3\xA9.bmp\"");
    EXPECT_EQ(Get("picture-options"), "'wallpaper'");

    Apply(Picture("back\\slash.bmp"), false);
    EXPECT_EQ(Get("picture-filename"), "'" + folder + "/back\\\\slash.bmp'");
    EXPECT_EQ(Get("picture-options"), "'centered'");
}

TEST_F(GSettingsTest, MateLeavesANameItCannotHoldAlone)
{
    UseDesktop({"MATE", "org.mate.background"});
    if (IsSkipped() || HasFatalFailure()) return;
    Apply(Picture("sea.bmp"), true);
    // A GSettings string holds UTF-8 only; nothing at all changes.
    Apply(Picture("latin1 caf\xE9.bmp"), false);
    EXPECT_EQ(Get("picture-filename"), "'" + (temp.Path() / "pictures" / "sea.bmp").string() + "'");
    EXPECT_EQ(Get("picture-options"), "'wallpaper'");
}

} // namespace
} // namespace wallturn::test

namespace wallturn::test {
namespace {

// dconf, the store of a real desktop, reaches its service over the session
// bus; without one the change is refused and said, and nothing is started
// to make a bus.
TEST_F(GSettingsTest, DconfWithoutABusIsTold)
{
    UseDesktop({"GNOME", "org.gnome.desktop.background"});
    if (IsSkipped() || HasFatalFailure()) return;
    if (!std::filesystem::exists("/usr/lib/x86_64-linux-gnu/gio/modules/libdconfsettings.so"))
        GTEST_SKIP() << "dconf's settings store is not installed (dconf-gsettings-backend)";
    environment.Unset("GSETTINGS_BACKEND");
    environment.Unset("DBUS_SESSION_BUS_ADDRESS");
    StandardErrorCapture errors;
    Apply(Picture("sea.bmp"), true);
    EXPECT_EQ(errors.Text(), "wallturn: GSettings: dconf needs the D-Bus session bus, and this session names none; "
                             "the wallpaper was not changed\n");
}

} // namespace
} // namespace wallturn::test
