// GNOME, Cinnamon and MATE sessions against the real GSettings with the
// installed schemas, on the keyfile backend in the test's own folder; the
// values are read back with the gsettings tool. GLib keeps its settings
// store for the life of a process, so each test runs in a process of its
// own (as CTest runs them), each with its own folder.
#include <cctype>

// Before the fixture: GIO names a member "signals", which Qt defines away.
#include <gio/gio.h>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/posix/desktop_fixture.h"
#include "support/picture_kind_files.h"

// After the fixture (Qt, GoogleTest): Xlib's macros clash with both.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace wallturn::test {
namespace {

struct Schema {
    const char* desktop; // XDG_CURRENT_DESKTOP
    const char* id;
};

void PrintTo(const Schema& schema, std::ostream* out) { *out << schema.id << " for " << schema.desktop; }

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

// The key file holds every program's settings, not only the wallpaper's. A
// value another program stores there between two changes must survive the
// second: the store the change writes through sees the file change, as
// long as the program's main loop runs (it runs here, as in the program).
TEST_F(GSettingsTest, KeepsWhatAnotherProgramStoredInTheKeyFileBetweenTwoChanges)
{
    UseDesktop({"GNOME", "org.gnome.desktop.background"});
    if (IsSkipped() || HasFatalFailure()) return;
    Apply(Picture("sea.bmp"), true);
    ASSERT_TRUE(RunForOutput({"gsettings", "set", "org.gnome.desktop.interface", "clock-format", "12h"}));

    // What the program's main loop does between two changes.
    const std::unique_ptr<GSettings, decltype(&g_object_unref)> watching(g_settings_new("org.gnome.desktop.interface"),
                                                                        &g_object_unref);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    bool seen = false;
    while (!seen && std::chrono::steady_clock::now() < deadline) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        gchar* format = g_settings_get_string(watching.get(), "clock-format");
        seen = std::string(format) == "12h";
        g_free(format);
        if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(seen) << "the program's settings store never saw the key file change";

    Apply(Picture("two.bmp"), false);
    EXPECT_EQ(Get("picture-uri"), "'" + PictureFolderUri() + "/two.bmp'");
    EXPECT_EQ(RunForOutput({"gsettings", "get", "org.gnome.desktop.interface", "clock-format"}).value_or(""),
              "'12h'\n")
        << "the second change wrote the key file back as it was before the other program's value";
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

bool DconfInstalled() { return std::filesystem::exists("/usr/lib/x86_64-linux-gnu/gio/modules/libdconfsettings.so"); }

// dconf, the store of a real desktop, reaches its service over the session
// bus; without one the change is refused and said, and nothing is started
// to make a bus.
TEST_F(GSettingsTest, DconfWithoutABusIsTold)
{
    UseDesktop({"GNOME", "org.gnome.desktop.background"});
    if (IsSkipped() || HasFatalFailure()) return;
    if (!DconfInstalled()) GTEST_SKIP() << "dconf's settings store is not installed (dconf-gsettings-backend)";
    environment.Unset("GSETTINGS_BACKEND");
    environment.Unset("DBUS_SESSION_BUS_ADDRESS");
    StandardErrorCapture errors;
    Apply(Picture("sea.bmp"), true);
    EXPECT_EQ(errors.Text(), "wallturn: GSettings: dconf needs the D-Bus session bus, and this session names none; "
                             "the wallpaper was not changed\n");
}

// The real dconf service, on a session bus of the test's own and an X11
// display, with the folder it keeps its database in under the test's
// configuration home.
class DconfTest : public GSettingsTest {
protected:
    void SetUp() override
    {
        UseDesktop({"GNOME", "org.gnome.desktop.background"});
        if (IsSkipped() || HasFatalFailure()) return;
        if (!DconfInstalled()) GTEST_SKIP() << "dconf's settings store is not installed (dconf-gsettings-backend)";
        if (!std::filesystem::exists("/usr/libexec/dconf-service")) GTEST_SKIP() << "dconf-service is not installed";
        environment.Set("GSETTINGS_BACKEND", "dconf");
        server_.emplace("64x48x24");
        if (!server_->Running()) GTEST_SKIP() << "no Xvfb server could be started (xvfb)";
        environment.Set("DISPLAY", server_->Display());
    }
    ~DconfTest() override
    {
        // dconf keeps GLib's shared connection to the bus, which ends the
        // process when the bus goes: the test's bus goes before the test.
        if (GDBusConnection* shared = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
            g_dbus_connection_set_exit_on_close(shared, FALSE);
            g_object_unref(shared);
        }
    }

    // The bus, and the service it starts, see the folders as they are now.
    void StartBus()
    {
        bus_.emplace();
        if (!bus_->Running()) GTEST_SKIP() << "no D-Bus session could be started (dbus-run-session)";
        environment.Set("DBUS_SESSION_BUS_ADDRESS", bus_->Address());
    }

    bool RootHasAPicture() const
    {
        Display* display = XOpenDisplay(server_->Display().c_str());
        if (!display) return false;
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_XROOTPMAP_ID", False), 0, 1,
                           False, XA_PIXMAP, &type, &format, &count, &after, &data);
        if (data) XFree(data);
        XCloseDisplay(display);
        return count == 1;
    }

    std::optional<XvfbServer> server_;
    std::optional<SessionBus> bus_;
};

TEST_F(DconfTest, StoresTheValues)
{
    StartBus();
    if (IsSkipped()) return;
    StandardErrorCapture errors;
    Apply(Picture("sea.bmp"), true);
    EXPECT_EQ(Get("picture-uri"), "'" + PictureFolderUri() + "/sea.bmp'");
    EXPECT_EQ(Get("picture-options"), "'wallpaper'");
    EXPECT_EQ(errors.Text(), "");
    EXPECT_FALSE(RootHasAPicture());
}

// Its folder replaced by a file, the service cannot write its database, and
// the values come back as they were. That is a refusal like any other: it
// is told, and on X11 the picture goes to the root window.
TEST_F(DconfTest, ValuesItCannotStoreAreToldAndGoToTheRootWindow)
{
    temp.Write("config/dconf", "a file where dconf keeps its folder");
    StartBus();
    if (IsSkipped()) return;
    const std::string uri = Get("picture-uri");

    StandardErrorCapture errors;
    Apply(Picture("sea.bmp"), true);
    // GLib's own warning comes first, then the program's one line.
    const std::string told = errors.Text();
    EXPECT_TRUE(told.ends_with("\nwallturn: GSettings (dconf): org.gnome.desktop.background was not stored; the "
                               "picture was put on the X11 root window instead\n"))
        << told;
    EXPECT_EQ(Get("picture-uri"), uri);
    EXPECT_TRUE(RootHasAPicture());
}

// Each placement reaches each schema's picture-options as the value that
// schema names it by; each row changes the value the one before it left
// (the schemas' default is "zoom").
struct PictureOptionsRow {
    platform::Placement placement;
    const char* value;
};

const PictureOptionsRow PictureOptionsTable[] = {
    {platform::Placement::Tiled, "wallpaper"}, {platform::Placement::Centred, "centered"},
    {platform::Placement::Stretched, "stretched"}, {platform::Placement::Fit, "scaled"},
    {platform::Placement::Fill, "zoom"}, {platform::Placement::Span, "spanned"},
};

class DconfPlacementTest : public DconfTest, public testing::WithParamInterface<Schema> {
protected:
    void SetUp() override
    {
        DconfTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        UseDesktop(GetParam());
    }
};

TEST_P(DconfPlacementTest, EachPlacementIsTheSchemasOwnValue)
{
    StartBus();
    if (IsSkipped()) return;
    StandardErrorCapture errors;
    for (const PictureOptionsRow& row : PictureOptionsTable) {
        SCOPED_TRACE(row.value);
        Apply(Picture("sea.bmp"), row.placement);
        EXPECT_EQ(Get("picture-options"), std::string("'") + row.value + "'");
    }
    EXPECT_EQ(errors.Text(), "");
    EXPECT_FALSE(RootHasAPicture());
}

INSTANTIATE_TEST_SUITE_P(Schemas, DconfPlacementTest,
                         testing::Values(Schema{"GNOME", "org.gnome.desktop.background"},
                                         Schema{"X-Cinnamon", "org.cinnamon.desktop.background"},
                                         Schema{"MATE", "org.mate.background"}),
                         [](const testing::TestParamInfo<Schema>& schema) {
                             std::string name;
                             for (const char* c = schema.param.desktop; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

std::vector<std::uint32_t> ReadWhole(const std::string& path, picture::Kinds kinds)
{
    return picture::Read(path, "/", [](picture::Size own) { return std::optional(picture::WholeAt(own)); }, kinds)
        .pixels.argb;
}

// What GNOME reads itself (GdkPixbuf: bitmaps, JPEG and PNG, no WebP, no
// EXIF turn applied by the library) gets the file itself; anything else a
// bitmap the program wrote from its own decode, in its cache folder, under
// a name other than the one before.
TEST_F(DconfTest, HandsOverTheFileWhereGnomeReadsItAsThePreviewDoes)
{
    StartBus();
    if (IsSkipped()) return;
    setter->SetShownKinds(picture::AllKinds);
    const std::filesystem::path cache = temp.Path() / "cache" / "wallturn";
    struct Row {
        const char* name;
        std::string_view bytes; // empty: a bitmap
        bool converted;
    };
    StandardErrorCapture errors;
    std::string lastConverted;
    for (const Row& row : {Row{"sea.bmp", {}, false}, Row{"upright.jpg", kind_files::JpegUpright, false},
                           Row{"turned.jpg", kind_files::JpegTurned, true},
                           Row{"upright.png", kind_files::PngUpright, false},
                           Row{"turned.png", kind_files::PngTurned, true},
                           Row{"lossless.webp", kind_files::WebPLossless, true}}) {
        SCOPED_TRACE(row.name);
        const std::string path =
            row.bytes.empty() ? Picture(row.name) : temp.Write(std::string("pictures/") + row.name, std::string(row.bytes)).string();
        Apply(path, platform::Placement::Fill);
        const std::string uri = Get("picture-uri");
        if (!row.converted) {
            EXPECT_EQ(uri, "'" + PictureFolderUri() + "/" + row.name + "'");
            continue;
        }
        ASSERT_TRUE(uri.starts_with("'file://" + cache.string() + "/wallpaper-")) << uri;
        EXPECT_NE(uri, lastConverted);
        lastConverted = uri;
        const std::string written = uri.substr(8, uri.size() - 9);
        // The screen (64 x 48) is larger than the picture: its own size.
        const std::vector<std::uint32_t> decoded = ReadWhole(path, picture::AllKinds);
        ASSERT_FALSE(decoded.empty());
        EXPECT_EQ(ReadWhole(written, picture::BitmapsOnly), decoded);
        // Two names take turns: the folder never holds more.
        EXPECT_LE(std::distance(std::filesystem::directory_iterator(cache), {}), 2);
    }
    EXPECT_EQ(errors.Text(), "");
}

// The bitmap is as large as the X server's screen shows it (64 x 48 here),
// not the picture's 640 x 480.
TEST_F(DconfTest, WritesTheBitmapAtTheScreensSize)
{
    StartBus();
    if (IsSkipped()) return;
    setter->SetShownKinds(picture::AllKinds);
    const std::string large = (temp.Path() / "pictures" / "large.webp").string();
    std::filesystem::create_directories(temp.Path() / "pictures");
    ASSERT_TRUE(WriteGradientWebP(large, 640, 480)) << "Pillow (python3-pil) could not write the WebP";
    Apply(large, platform::Placement::Fill);
    const std::string uri = Get("picture-uri");
    ASSERT_TRUE(uri.starts_with("'file://" + (temp.Path() / "cache" / "wallturn").string() + "/")) << uri;
    const picture::Reading written = picture::Read(uri.substr(8, uri.size() - 9), "/", nullptr, picture::BitmapsOnly);
    EXPECT_EQ(written.verdict, picture::Verdict::Picture);
    EXPECT_EQ(written.size, (picture::Size{64, 48}));
}

// A bitmap that cannot be written (a file where its folder goes) is told
// in one line, and the desktop, GNOME's or the root window, stays as it was.
TEST_F(DconfTest, ABitmapThatCannotBeWrittenLeavesTheDesktopAsItWas)
{
    temp.Write("cache/wallturn", "a file where the folder goes");
    StartBus();
    if (IsSkipped()) return;
    setter->SetShownKinds(picture::AllKinds);
    Apply(Picture("sea.bmp"), true);
    const std::string uri = Get("picture-uri");

    StandardErrorCapture errors;
    Apply(temp.Write("pictures/lossless.webp", std::string(kind_files::WebPLossless)).string(), platform::Placement::Fill);
    const std::string told = errors.Text();
    EXPECT_TRUE(told.starts_with("wallturn: the wallpaper was not changed: " + (temp.Path() / "cache/wallturn").string()
                                 + ": the folder cannot be made ("))
        << told;
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
    EXPECT_EQ(Get("picture-uri"), uri);
    EXPECT_FALSE(RootHasAPicture());
}

} // namespace
} // namespace wallturn::test
