// The wallpaper call in a sway session, against a stand-in swaymsg first on
// PATH that records its argument vector. Also where the call's own rules are
// checked: which files count as pictures and how "TileWallpaper" is read.
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "platform/desktop_fixture.h"

namespace wallturn::test {
namespace {

using Arguments = std::vector<std::string>;

// Runs the wallpaper call against a shell script named swaymsg that appends its arguments to a
// file in the temp directory, so no compositor is needed. The constructor writes the script, puts
// its folder at the front of PATH and sets the session variables. A test then makes a picture,
// applies it and reads the record back through Calls or OnlyCallExpanded. The second undoes the
// quoting of the file argument, so tests compare plain paths and do not depend on how the setter
// quotes. The parameterised suites vary the file name, the stored tiling text and the unusable
// path.
class SwayTest : public DesktopFixture {
protected:
    SwayTest()
    {
        const std::filesystem::path bin = temp.Path() / "bin";
        // The folder must exist first: an output stream that cannot open its file fails without a
        // word, and no script would be there.
        std::filesystem::create_directories(bin);
        // Each call: its argument count, then every argument, NUL-terminated.
        std::ofstream(bin / "swaymsg") << "#!/bin/sh\nprintf '%s\\0' \"$#\" \"$@\" >> \"" << record_.string()
                                       << "\"\n";
        // A file made by a stream has no execute permission, and without it a search of PATH does
        // not run the script.
        std::filesystem::permissions(bin / "swaymsg", std::filesystem::perms::owner_all);
        // The old PATH stays behind the new folder so that other programs are still found; getenv
        // gives null when the variable is unset, hence the fallback.
        const char* path = std::getenv("PATH");
        environment.Set("PATH", bin.string() + ":" + (path ? path : "/usr/bin:/bin"));
        environment.Set("XDG_CURRENT_DESKTOP", "sway");
        environment.Set("WAYLAND_DISPLAY", "wayland-1");
        environment.Set("SWAYSOCK", (temp.Path() / "sway-ipc.sock").string());
    }

    // Reads the whole record afresh. If the script never ran there is no file, the stream yields
    // no fields and the result is empty, which is how tests see that the desktop was left alone.
    // The fields 5, output, *, bg, /p/sea.bmp, tile come back as one call of five arguments.
    std::vector<Arguments> Calls() const
    {
        std::ifstream in(record_, std::ios::binary);
        std::vector<std::string> fields;
        // No argument can contain a NUL, so names with spaces or line breaks come back whole.
        // Empty arguments stay as empty fields, and the last NUL adds no field of its own.
        for (std::string field; std::getline(in, field, '\0');) fields.push_back(field);
        std::vector<Arguments> calls;
        for (std::size_t at = 0; at < fields.size();) {
            const std::size_t count = std::stoul(fields[at++]);
            // The end is clamped so that a record cut short gives a shorter call, not a range past
            // the fields; adding the full count below then ends the loop.
            calls.emplace_back(fields.begin() + static_cast<std::ptrdiff_t>(at),
                               fields.begin() + static_cast<std::ptrdiff_t>(std::min(at + count, fields.size())));
            at += count;
        }
        return calls;
    }

    // The one call made, with its file argument expanded as sway does.
    Arguments OnlyCallExpanded() const
    {
        const std::vector<Arguments> calls = Calls();
        // An ASSERT macro cannot be used in a function that returns a value, so the failure is
        // added by hand; the empty result then fails the caller's comparison too.
        if (calls.size() != 1) {
            ADD_FAILURE() << calls.size() << " calls of swaymsg";
            return {};
        }
        Arguments call = calls.front();
        // In "output * bg file mode" the file is argument 3. If it does not expand to one word,
        // the marker text takes its place, so the comparison fails and shows the raw argument.
        if (call.size() == 5) call[3] = ExpandLikeSway(call[3]).value_or("<no single word: " + call[3] + ">");
        return call;
    }

private:
    // Initialised after the base class has made temp and before the constructor's body, which
    // writes this path into the script.
    std::filesystem::path record_ = temp.Path() / "swaymsg-calls";
};

class SwayNameTest : public SwayTest, public testing::WithParamInterface<std::string> {};

TEST_P(SwayNameTest, SendsTheOutputCommandWithThePathAsOneWord)
{
    const std::string path = Picture(GetParam());
    Apply(path, true);
    EXPECT_EQ(OnlyCallExpanded(), (Arguments{"output", "*", "bg", path, "tile"}));
    // Nothing in the name ran as a command, in swaymsg's stand-in or in the
    // expansion.
    EXPECT_FALSE(std::filesystem::exists(temp.Path() / "pictures" / "ran"));
}

// The names hold what sway or a shell treats specially: command separators, both quotes,
// variables, command substitution, glob characters, backslashes and a two-byte UTF-8 letter.
INSTANTIATE_TEST_SUITE_P(Names, SwayNameTest,
                         testing::Values("plain.bmp", "two  spaces; exec touch ran, x.bmp",
                                         "it's \"q\" $HOME $(touch ran) `touch ran` 50%.bmp",
                                         "caf\xC3\xA9 [1] *?.bmp", "back\\slash\\$mod.bmp"));

TEST_F(SwayTest, CentresAnUntiledPicture)
{
    const std::string path = Picture("sea.bmp");
    Apply(path, false);
    EXPECT_EQ(OnlyCallExpanded(), (Arguments{"output", "*", "bg", path, "center"}));
}

TEST_F(SwayTest, TakesARelativePathFromTheCurrentDirectory)
{
    const std::string path = Picture("sea.bmp");
    const std::filesystem::path saved = std::filesystem::current_path();
    // The current directory belongs to the whole process, so it is put back right after the call,
    // before anything is checked. The path expected is the absolute one, since sway need not run
    // in the same directory.
    std::filesystem::current_path(temp.Path() / "pictures");
    Apply("sea.bmp", true);
    std::filesystem::current_path(saved);
    EXPECT_EQ(OnlyCallExpanded(), (Arguments{"output", "*", "bg", path, "tile"}));
}

TEST_F(SwayTest, LeavesANameNoCommandCanCarryAlone)
{
    Apply(Picture("line\nbreak.bmp"), true);
    EXPECT_TRUE(Calls().empty());
}

struct TilingRow {
    std::string stored; // what "TileWallpaper" holds
    std::string mode;
};

class SwayTilingTest : public SwayTest, public testing::WithParamInterface<TilingRow> {};

// This Apply takes the stored text itself, so rows can hold values that a bool would never
// produce.
TEST_P(SwayTilingTest, TilesOnlyForOne)
{
    const std::string path = Picture("sea.bmp");
    Apply(path, GetParam().stored);
    EXPECT_EQ(OnlyCallExpanded(), (Arguments{"output", "*", "bg", path, GetParam().mode}));
}

// Exactly "1" tiles. "01" rules out reading the text as a number, "11" rules out looking at the
// first character alone, and "2" and "-1" rule out taking any nonzero value as yes.
INSTANTIATE_TEST_SUITE_P(Values, SwayTilingTest,
                         testing::Values(TilingRow{"1", "tile"}, TilingRow{"0", "center"}, TilingRow{"2", "center"},
                                         TilingRow{"-1", "center"}, TilingRow{"01", "center"},
                                         TilingRow{"", "center"}, TilingRow{"yes", "center"},
                                         TilingRow{"11", "center"}));

TEST_F(SwayTest, CentresWhenTheTilingKeyIsMissing)
{
    const std::string path = Picture("sea.bmp");
    // Calls the setter directly, as Apply would be given a tiling value to use.
    setter->SetDesktopWallpaper(path);
    EXPECT_EQ(OnlyCallExpanded(), (Arguments{"output", "*", "bg", path, "center"}));
}

// Paths that name no readable picture; each leaves the desktop alone.
struct NoPictureRow {
    const char* label;
    // A function and not a path, because the table is built when the tests are registered, before
    // any test has its temp directory.
    std::function<std::string(const std::filesystem::path& folder)> make;
};

class SwayNoPictureTest : public SwayTest, public testing::WithParamInterface<NoPictureRow> {};

TEST_P(SwayNoPictureTest, ChangesNothing)
{
    const std::filesystem::path folder = temp.Path() / "pictures";
    // Not every row creates something, and WriteFile does not make the folder its file goes into.
    std::filesystem::create_directories(folder);
    Apply(GetParam().make(folder), true);
    EXPECT_TRUE(Calls().empty());
}

// The stream is a temporary, closed at the end of its statement, so the bytes are in the file
// before the path is returned. Empty bytes still create the file.
std::string WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SwayNoPictureTest,
    testing::Values(
        NoPictureRow{"Empty", [](const std::filesystem::path&) { return std::string(); }},
        NoPictureRow{"Missing", [](const std::filesystem::path& folder) { return (folder / "gone.bmp").string(); }},
        NoPictureRow{"Directory",
                     [](const std::filesystem::path& folder) {
                         // The directory carries a picture's extension, so the name alone cannot
                         // settle the matter.
                         std::filesystem::create_directories(folder / "folder.bmp");
                         return (folder / "folder.bmp").string();
                     }},
        NoPictureRow{"DirectoryWithSlash", [](const std::filesystem::path& folder) { return folder.string() + "/"; }},
        NoPictureRow{"EmptyFile",
                     [](const std::filesystem::path& folder) { return WriteFile(folder / "empty.bmp", ""); }},
        NoPictureRow{"NotAPicture",
                     [](const std::filesystem::path& folder) {
                         return WriteFile(folder / "text.bmp", "this is no bitmap at all\n");
                     }},
        NoPictureRow{"TruncatedBitmapHeader",
                     [](const std::filesystem::path& folder) {
                         // The length is given because the text holds NUL bytes, at the first of
                         // which a plain C string would end. The file has the "BM" signature but
                         // stops after 6 of the file header's 14 bytes.
                         return WriteFile(folder / "cut.bmp", std::string("BM\x36\x00\x00\x00", 6));
                     }},
        NoPictureRow{"Fifo",
                     [](const std::filesystem::path& folder) {
                         // Opening it for reading would wait for a writer.
                         const std::string path = (folder / "pipe.bmp").string();
                         ::mkfifo(path.c_str(), 0600);
                         return path;
                     }}),
    [](const testing::TestParamInfo<NoPictureRow>& row) { return row.param.label; });

} // namespace
} // namespace wallturn::test
