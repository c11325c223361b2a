// The wallpaper call in a sway session, against a real sway on its headless
// backend, whose background program records what it is told to show. Also
// where the call's own rules are checked: which files count as pictures and
// how each placement is told.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/posix/desktop_fixture.h"
#include "platform/posix/desktop/picture_file.h"
#include "support/bitmap_files.h"
#include "support/picture_kind_files.h"
#include "support/sparse_bitmap.h"

namespace wallturn::test {
namespace {

using Arguments = std::vector<std::string>;
using namespace std::chrono_literals;

class SwayTest : public DesktopFixture {
protected:
    void SetUp() override
    {
        // sway may run as another user, who must reach the pictures.
        std::filesystem::permissions(temp.Path(), std::filesystem::perms::owner_all | std::filesystem::perms::group_read
                                                      | std::filesystem::perms::group_exec
                                                      | std::filesystem::perms::others_read
                                                      | std::filesystem::perms::others_exec);
        sway_.emplace(temp.Path() / "sway");
        if (!sway_->Running()) GTEST_SKIP() << "no headless sway could be started (sway, setpriv)";
        environment.Set("XDG_CURRENT_DESKTOP", "sway");
        environment.Set("WAYLAND_DISPLAY", "wayland-1");
        environment.Set("SWAYSOCK", sway_->Socket());
    }

    // The one background shown since the start, as sway hands it over.
    Arguments OnlyBackground() const
    {
        const std::vector<Arguments> shown = sway_->AwaitBackgrounds(1);
        if (shown.size() != 1) {
            ADD_FAILURE() << shown.size() << " backgrounds shown";
            return {};
        }
        return shown.front();
    }

    static Arguments Shown(const std::string& path, const char* mode) { return {"-o", "*", "-i", path, "-m", mode}; }

    // What a change that must not reach sway did: another change is made
    // after it, and that one alone shows.
    void ExpectNothingShownBefore(const std::string& picture)
    {
        Apply(picture, true);
        const std::vector<Arguments> shown = sway_->AwaitBackgrounds(1);
        EXPECT_EQ(shown, std::vector<Arguments>{Shown(picture, "tile")});
    }

    std::optional<SwaySession> sway_;
};

class SwayNameTest : public SwayTest, public testing::WithParamInterface<std::string> {};

TEST_P(SwayNameTest, ShowsThePathExactlyAsNamed)
{
    const std::string path = Picture(GetParam());
    StandardErrorCapture errors;
    Apply(path, true);
    EXPECT_EQ(OnlyBackground(), Shown(path, "tile"));
    EXPECT_EQ(errors.Text(), "");
    // Nothing in the name ran as a command in sway's parser or expansion.
    EXPECT_FALSE(std::filesystem::exists(temp.Path() / "pictures" / "ran"));
    EXPECT_FALSE(std::filesystem::exists(temp.Path() / "sway" / "ran"));
}

INSTANTIATE_TEST_SUITE_P(Names, SwayNameTest,
                         testing::Values("plain.bmp", "two  spaces; exec touch ran, x.bmp",
                                         "it's \"q\" $HOME $(touch ran) `touch ran` 50%.bmp",
                                         "caf\xC3\xA9 [1] *?.bmp", "back\\slash\\$mod.bmp"));

TEST_F(SwayTest, CentresAnUntiledPicture)
{
    const std::string path = Picture("sea.bmp");
    Apply(path, false);
    EXPECT_EQ(OnlyBackground(), Shown(path, "center"));
}

// sway's background program reads through GdkPixbuf, which has no WebP
// and shows a photo as stored: those are handed as the bitmap written from
// the reader's decode, a large one at the size of sway's output (its
// headless one is 1280 x 720); a PNG or a JPEG stored upright as itself.
TEST_F(SwayTest, HandsTheBackgroundProgramWhatItReadsAsThePreviewShows)
{
    setter->SetShownKinds(picture::AllKinds);
    const std::string large = (temp.Path() / "pictures" / "large.webp").string();
    std::filesystem::create_directories(temp.Path() / "pictures");
    ASSERT_TRUE(WriteGradientWebP(large, 2560, 1440)) << "Pillow (python3-pil) could not write the WebP";
    const std::filesystem::path cache = temp.Path() / "cache" / "wallturn";
    // sway, running as another user, reads what is written there.
    std::filesystem::create_directories(cache.parent_path());
    std::filesystem::permissions(cache.parent_path(), std::filesystem::perms::others_read | std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add);
    struct Row {
        std::string path;
        bool converted;
        picture::Size written; // of a converted one
    };
    const auto write = [&](const char* name, std::string_view bytes) {
        return temp.Write(std::string("pictures/") + name, std::string(bytes)).string();
    };
    const std::vector<Row> rows{{write("upright.png", kind_files::PngUpright), false, {}},
                                {write("upright.jpg", kind_files::JpegUpright), false, {}},
                                {write("turned.jpg", kind_files::JpegTurned), true, {8, 12}},
                                {write("lossless.webp", kind_files::WebPLossless), true, {12, 8}},
                                {large, true, {1280, 720}}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].path);
        Apply(rows[i].path, platform::Placement::Fill);
        const std::vector<Arguments> shown = sway_->AwaitBackgrounds(i + 1);
        ASSERT_EQ(shown.size(), i + 1);
        ASSERT_EQ(shown.back().size(), 6u);
        const std::string handed = shown.back()[3];
        if (!rows[i].converted) {
            EXPECT_EQ(handed, rows[i].path);
            continue;
        }
        EXPECT_EQ(std::filesystem::path(handed).parent_path(), cache);
        const picture::Reading written = picture::Read(handed, "/", nullptr, picture::BitmapsOnly);
        EXPECT_EQ(written.verdict, picture::Verdict::Picture);
        EXPECT_EQ(written.size, rows[i].written);
    }
}

TEST_F(SwayTest, TakesARelativePathFromTheCurrentDirectory)
{
    const std::string path = Picture("sea.bmp");
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(temp.Path() / "pictures");
    // Taken at the call: the folder may change before the change is made.
    setter->SetDesktopWallpaper("sea.bmp", platform::Placement::Tiled);
    std::filesystem::current_path(saved);
    Settle();
    EXPECT_EQ(OnlyBackground(), Shown(path, "tile"));
}

TEST_F(SwayTest, LeavesANameNoCommandCanCarryAloneAndSaysSo)
{
    StandardErrorCapture errors;
    Apply(Picture("line\nbreak.bmp"), true);
    EXPECT_EQ(errors.Text(),
              "wallturn: sway (IPC socket SWAYSOCK): no sway command can carry this file name; the wallpaper was not "
              "changed\n");
    ExpectNothingShownBefore(Picture("sea.bmp"));
}

// Which stored "TileWallpaper" and "WallpaperStyle" give which placement is
// the rotation's rule (tests/core); the call is told the placement, and
// sway's own parser takes the mode it becomes. sway has no mode across
// outputs: span fills each.
struct PlacementRow {
    platform::Placement placement;
    std::string mode;
};

void PrintTo(const PlacementRow& row, std::ostream* out) { *out << testing::PrintToString(row.placement) << " as " << row.mode; }

class SwayPlacementTest : public SwayTest, public testing::WithParamInterface<PlacementRow> {};

TEST_P(SwayPlacementTest, EachPlacementIsSwaysOwnMode)
{
    const std::string path = Picture("sea.bmp");
    StandardErrorCapture errors;
    Apply(path, GetParam().placement);
    EXPECT_EQ(OnlyBackground(), Shown(path, GetParam().mode.c_str()));
    EXPECT_EQ(errors.Text(), "");
}

INSTANTIATE_TEST_SUITE_P(Values, SwayPlacementTest,
                         testing::Values(PlacementRow{platform::Placement::Tiled, "tile"},
                                         PlacementRow{platform::Placement::Centred, "center"},
                                         PlacementRow{platform::Placement::Stretched, "stretch"},
                                         PlacementRow{platform::Placement::Fit, "fit"},
                                         PlacementRow{platform::Placement::Fill, "fill"},
                                         PlacementRow{platform::Placement::Span, "fill"}),
                         PlacementName<PlacementRow>);

// Reading a large picture through is the file's time, not the desktop's: a
// desktop given less time than the check takes, and answering at once, is
// still asked and shows the picture.
TEST_F(SwayTest, TheCheckOfALargePictureTakesNoneOfTheDesktopsTime)
{
    // 400 MB of 32-bit pixels whose 10-bit channels the reader widens.
    const std::filesystem::path path = temp.Path() / "pictures" / "large.bmp";
    WriteSparseBitmap(path, 10000, 10000, TenBitChannels);
    // The shortest of a few checks: the first fills the page cache, and the
    // setter's own check finds it filled.
    std::chrono::milliseconds check = std::chrono::hours(1);
    for (int round = 0; round < 3; ++round) {
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(platform::desktop::CheckPicture(path.string(), picture::BitmapsOnly).picture) << "the reader refuses the picture";
        check = std::min(check, std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now()
                                                                                        - start));
    }
    // Half of what the check takes, and still ample for a compositor that
    // answers at once.
    const std::chrono::milliseconds budget = std::max(check / 2, std::chrono::milliseconds(80));
    std::printf("the check takes %lld ms; the desktop is given %lld ms\n", static_cast<long long>(check.count()),
                static_cast<long long>(budget.count()));
    setter = std::make_unique<platform::desktop::DesktopWallpaperSetter>(budget);

    StandardErrorCapture errors;
    Apply(path.string(), true);
    EXPECT_EQ(OnlyBackground(), Shown(path.string(), "tile"));
    EXPECT_EQ(errors.Text(), "");
}

// A change asked for just before the program ends is not dropped: it is
// shown, or said to be given up.
TEST_F(SwayTest, AChangeAskedForAtTheEndIsMadeOrToldGivenUp)
{
    const std::string path = Picture("sea.bmp");
    StandardErrorCapture errors;
    setter->SetDesktopWallpaper(path, platform::Placement::Tiled);
    setter.reset();
    const std::string told = errors.Text();
    if (told.empty()) {
        EXPECT_EQ(sway_->AwaitBackgrounds(1), std::vector<Arguments>{Shown(path, "tile")});
        return;
    }
    EXPECT_EQ(told,
              "wallturn: sway (IPC socket SWAYSOCK): given up as the program ended; the wallpaper was not changed\n");
    // Given up, it never reaches sway later either.
    setter = std::make_unique<platform::desktop::DesktopWallpaperSetter>();
    ExpectNothingShownBefore(Picture("other.bmp"));
}

// Paths that name no readable picture; each leaves the desktop alone and is
// told as what the check found, naming the file.
struct NoPictureRow {
    const char* label;
    std::function<std::string(const std::filesystem::path& folder)> make;
    // What is said of it, before "; the wallpaper was not changed".
    std::function<std::string(const std::string& path)> told;
};

class SwayNoPictureTest : public SwayTest, public testing::WithParamInterface<NoPictureRow> {};

TEST_P(SwayNoPictureTest, ChangesNothingAndSaysWhy)
{
    const std::filesystem::path folder = temp.Path() / "pictures";
    std::filesystem::create_directories(folder);
    const std::string path = GetParam().make(folder);
    StandardErrorCapture errors;
    Apply(path, true);
    EXPECT_EQ(errors.Text(), "wallturn: " + GetParam().told(path) + "; the wallpaper was not changed\n");
    ExpectNothingShownBefore(Picture("sea.bmp"));
}

std::string WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

// What the check says of the file at `path`.
std::function<std::string(const std::string&)> Says(const std::string& words)
{
    return [words](const std::string& path) { return path + ": " + words; };
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SwayNoPictureTest,
    testing::Values(
        NoPictureRow{"Empty", [](const std::filesystem::path&) { return std::string(); },
                     [](const std::string&) { return std::string("no picture named: the wallpaper path is empty"); }},
        NoPictureRow{"Missing", [](const std::filesystem::path& folder) { return (folder / "gone.bmp").string(); },
                     Says("cannot be opened: No such file or directory")},
        NoPictureRow{"GoneWithItsFolder",
                     [](const std::filesystem::path& folder) {
                         std::filesystem::create_directories(folder / "album");
                         const std::string path = WriteFile(folder / "album" / "sea.bmp", MakeBitmap());
                         std::filesystem::remove_all(folder / "album");
                         return path;
                     },
                     Says("cannot be opened: No such file or directory")},
        NoPictureRow{"Directory",
                     [](const std::filesystem::path& folder) {
                         std::filesystem::create_directories(folder / "folder.bmp");
                         return (folder / "folder.bmp").string();
                     },
                     Says("is a folder, not a picture file")},
        // What an empty folder leaves as the wallpaper path.
        NoPictureRow{"DirectoryWithSlash", [](const std::filesystem::path& folder) { return folder.string() + "/"; },
                     Says("names a folder, not a picture file")},
        NoPictureRow{"OtherKindOfFile",
                     [](const std::filesystem::path& folder) { return WriteFile(folder / "sea.png", "\x89PNG"); },
                     Says("not a bitmap (.png)")},
        NoPictureRow{"EmptyFile",
                     [](const std::filesystem::path& folder) { return WriteFile(folder / "empty.bmp", ""); },
                     Says("the file is empty")},
        NoPictureRow{"NotAPicture",
                     [](const std::filesystem::path& folder) {
                         return WriteFile(folder / "text.bmp", "this is no bitmap at all\n");
                     },
                     Says("not a bitmap the program can read")},
        NoPictureRow{"TruncatedBitmapHeader",
                     [](const std::filesystem::path& folder) {
                         return WriteFile(folder / "cut.bmp", std::string("BM\x36\x00\x00\x00", 6));
                     },
                     Says("the file ends inside its header")},
        NoPictureRow{"Fifo",
                     [](const std::filesystem::path& folder) {
                         // Opening it for reading would wait for a writer.
                         const std::string path = (folder / "pipe.bmp").string();
                         ::mkfifo(path.c_str(), 0600);
                         return path;
                     },
                     Says("is not a regular file")}),
    [](const testing::TestParamInfo<NoPictureRow>& row) { return row.param.label; });

} // namespace
} // namespace wallturn::test

namespace wallturn::test {
namespace {

TEST_F(SwayTest, ReachesASocketWhosePathIsTooLongForAnAddress)
{
    // sway binds only short paths; a long one leads to it through a link.
    std::filesystem::path deep = temp.Path() / "deep";
    while (deep.string().size() < 150) deep /= std::string(20, 'd');
    std::filesystem::create_directories(deep);
    const std::filesystem::path link = deep / "sway-ipc.sock";
    std::filesystem::create_symlink(sway_->Socket(), link);
    environment.Set("SWAYSOCK", link.string());

    const std::string path = Picture("sea.bmp");
    StandardErrorCapture errors;
    Apply(path, true);
    EXPECT_EQ(OnlyBackground(), Shown(path, "tile"));
    EXPECT_EQ(errors.Text(), "");
}

// A socket that takes connections into its queue and never answers, as a
// compositor that hangs does.
class HungSocket {
public:
    explicit HungSocket(const std::filesystem::path& path)
    {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.string().copy(address.sun_path, sizeof address.sun_path - 1);
        listening_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
            && ::listen(fd_, 8) == 0;
    }
    ~HungSocket()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    bool Listening() const { return listening_; }

private:
    int fd_ = -1;
    bool listening_ = false;
};

// A sway session whose compositor hangs (or is gone).
class SwayHung : public testing::Test {
protected:
    SwayHung()
    {
        IsolateSession(environment, temp);
        environment.Set("XDG_CURRENT_DESKTOP", "sway");
        environment.Set("WAYLAND_DISPLAY", "wayland-1");
        environment.Set("SWAYSOCK", (temp.Path() / "hung.sock").string());
        SaveBitmap(PatternImage(8, 6), picture);
    }

    TempDir temp;
    ScopedEnvironment environment;
    const HungSocket hung{temp.Path() / "hung.sock"};
    platform::posix::PosixProfileService profiles{(temp.Path() / "settings").string()};
    std::filesystem::path picture = temp.Path() / "sea.bmp";
};

TEST_F(SwayHung, TheCallerNeverWaitsAndTheChangeIsGivenUpWithinItsBudget)
{
    ASSERT_TRUE(hung.Listening());
    platform::desktop::DesktopWallpaperSetter setter;
    StandardErrorCapture errors;
    const auto start = std::chrono::steady_clock::now();
    setter.SetDesktopWallpaper(picture.string(), platform::Placement::Centred);
    const auto returned = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(setter.WaitUntilIdle(20s));
    const auto ended = std::chrono::steady_clock::now() - start;
    EXPECT_LT(returned, 100ms) << "the caller waited for the compositor";
    EXPECT_GE(ended, 2900ms);
    EXPECT_LT(ended, 3500ms) << "the change overran its budget";
    // Said once, and not again for the same failure at the next change.
    setter.SetDesktopWallpaper(picture.string(), platform::Placement::Centred);
    ASSERT_TRUE(setter.WaitUntilIdle(20s));
    EXPECT_EQ(errors.Text(),
              "wallturn: sway (IPC socket SWAYSOCK): no answer within 3 s; the wallpaper was not changed\n");
}

TEST_F(SwayHung, ACompositorThatIsGoneIsTold)
{
    environment.Set("SWAYSOCK", (temp.Path() / "no-such.sock").string());
    platform::desktop::DesktopWallpaperSetter setter;
    StandardErrorCapture errors;
    setter.SetDesktopWallpaper(picture.string(), platform::Placement::Centred);
    ASSERT_TRUE(setter.WaitUntilIdle(20s));
    EXPECT_EQ(errors.Text(), "wallturn: sway (IPC socket SWAYSOCK): " + (temp.Path() / "no-such.sock").string()
                                 + ": No such file or directory; the wallpaper was not changed\n");
}

TEST_F(SwayHung, QuittingGivesUpAChangeUnderWayAtOnce)
{
    ASSERT_TRUE(hung.Listening());
    StandardErrorCapture errors;
    auto setter = std::make_unique<platform::desktop::DesktopWallpaperSetter>();
    setter->SetDesktopWallpaper(picture.string(), platform::Placement::Centred);
    std::this_thread::sleep_for(200ms);
    const auto start = std::chrono::steady_clock::now();
    setter.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
    EXPECT_EQ(errors.Text(),
              "wallturn: sway (IPC socket SWAYSOCK): given up as the program ended; the wallpaper was not changed\n");
}

} // namespace
} // namespace wallturn::test
