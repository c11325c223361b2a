// Hostile names and vanishing files, end to end through the rotation: the
// real image list on a real directory, the real profile files, the preview
// loader with Qt's decoder, and the desktop call recorded. Whatever a name
// holds and whatever happens to the files, the program lists, rotates and
// stores it faithfully or refuses it with a clear message; it never crashes,
// hangs, corrupts a profile file or hands the desktop anything else.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "controls/file_list_box.h"
#include "controls/image_picture.h"
#include "core/errors.h"
#include "core/rotation.h"
#include "platform/platform.h"
#include "platform/posix/profile_service_posix.h"
#include "support/bitmap_files.h"
#include "support/child_process.h"
#include "support/fakes.h"
#include "support/temp_dir.h"
#include "ui/qt/qt_picture_decoder.h"

namespace {

namespace fs = std::filesystem;
using wallturn::core::EFOpenError;
using wallturn::core::EInOutError;
using wallturn::core::Exception;
using Names = std::vector<std::string>;

const std::string WinIni =
    "; the desktop keys, and lines of other programs that must stay\n"
    "[Desktop]\nPattern=(None)\nTileWallpaper=0\nwallpaper=\n\n[Foreign]\nkey=value\n";

std::string Bytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One run of the program: its image list and rotation over shared services.
struct Program {
    Program(wallturn::platform::ProfileService& profiles, wallturn::platform::WallpaperSetter& desktop,
            wallturn::platform::Clock& clock, wallturn::platform::DirectoryService& directories)
        : list("FileListBox1", {296, 24, 193, 73}, directories),
          rotation({profiles, desktop, clock, wallturn::platform::PathDelimiters()}, list)
    {
    }

    Names Entries() const
    {
        Names names;
        for (int i = 0; i < list.Count(); ++i) names.push_back(list.Item(i));
        return names;
    }

    wallturn::controls::TFileListBox list;
    wallturn::core::Rotation rotation;
};

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(images);
        tmp.Write("settings/wallturn.ini", "; my settings\n[Settings]\nScrollTime=1\nRandom=0\nImageDirectory=" +
                                               images.string() + "/\n\n[Other]\nx=1\n");
        tmp.Write("settings/WIN.INI", WinIni);
    }

    void AddImage(const std::string& name) const
    {
        std::ofstream(images / name, std::ios::binary) << wallturn::test::MakeBitmap();
        ASSERT_TRUE(fs::exists(images / name)) << "cannot create " << name;
    }

    // A fresh start of the program on the settings as they are on disk.
    std::unique_ptr<Program> Start()
    {
        auto run = std::make_unique<Program>(profiles, desktop, clock, *directories);
        run->rotation.Start();
        return run;
    }

    std::string Wallpaper() { return profiles.ReadString("WIN.INI", "Desktop", "wallpaper", "<missing>"); }

    // Everything of WIN.INI but the two desktop keys, line by line.
    void ExpectForeignLinesKept()
    {
        const std::string text = Bytes(settings / "WIN.INI");
        for (const char* line : {"; the desktop keys, and lines of other programs that must stay\n", "[Desktop]\n",
                                 "Pattern=(None)\n", "[Foreign]\nkey=value\n"})
            EXPECT_NE(text.find(line), std::string::npos) << "WIN.INI lost " << line;
    }

    // Ticks (interval 1, in order) until a tick has made `name` the current image.
    void TickUntilCurrent(Program& run, const std::string& name)
    {
        int ticks = 0;
        do {
            run.rotation.Tick();
        } while (run.rotation.CurrentFile() != name && ++ticks <= run.list.Count());
        ASSERT_EQ(run.rotation.CurrentFile(), name);
    }

    wallturn::test::TempDir tmp;
    fs::path images = tmp.Path() / "images";
    fs::path settings = tmp.Path() / "settings";
    wallturn::platform::posix::PosixProfileService profiles{settings.string()};
    wallturn::test::RecordingWallpaperSetter desktop;
    wallturn::test::FixedClock clock{12345};
    std::unique_ptr<wallturn::platform::DirectoryService> directories = wallturn::platform::CreateDirectoryService();
    wallturn::ui::QtPictureDecoder decoder;
    wallturn::controls::TPicture preview{decoder, "/"};
};

struct HostileName {
    const char* label;
    std::string name;
};

void PrintTo(const HostileName& c, std::ostream* os) { *os << c.label; }

std::string Label(const ::testing::TestParamInfo<HostileName>& row) { return row.param.label; }

class StorableNames : public EndToEnd, public ::testing::WithParamInterface<HostileName> {};
class LineBreakNames : public EndToEnd, public ::testing::WithParamInterface<HostileName> {};

// Listed, chosen by the tick, previewed, written to WIN.INI and handed to the
// desktop exactly as it is, and found again at the next start.
TEST_P(StorableNames, RotateAndComeBackUnchanged)
{
    const std::string& name = GetParam().name;
    AddImage("a.bmp");
    AddImage(name);
    AddImage("z.bmp");
    const auto started = Start();
    Program& run = *started;
    const Names entries = run.Entries();
    ASSERT_EQ(entries.size(), 3u);
    ASSERT_NE(std::find(entries.begin(), entries.end(), name), entries.end()) << "not listed";

    TickUntilCurrent(run, name);
    const std::string path = images.string() + "/" + name;
    ASSERT_FALSE(desktop.calls.empty());
    EXPECT_EQ(desktop.calls.back(), path);
    EXPECT_EQ(Wallpaper(), path);
    ExpectForeignLinesKept();
    preview.LoadFromFile(run.rotation.ImageFolder() + run.rotation.CurrentFile());
    EXPECT_EQ(preview.Width(), 6);

    const int position = run.rotation.Position();
    const auto again = Start();
    EXPECT_EQ(again->rotation.CurrentFile(), name);
    EXPECT_EQ(again->rotation.ImageFolder(), images.string() + "/");
    EXPECT_EQ(again->rotation.Position(), position) << "the next start goes on from the same image";
}

// A name with a line break is listed and may come up, but cannot be stored:
// the tick fails with the write error, WIN.INI stays byte for byte as it
// was and the desktop is not called. The next tick goes on.
TEST_P(LineBreakNames, AreListedButNeverWritten)
{
    const std::string& name = GetParam().name;
    AddImage("a.bmp");
    AddImage(name);
    AddImage("zz.bmp");
    const auto started = Start();
    Program& run = *started;
    ASSERT_EQ(run.list.Count(), 3);
    const Names entries = run.Entries();
    const auto at = std::find(entries.begin(), entries.end(), name);
    ASSERT_NE(at, entries.end()) << "not listed";

    // The entry before it becomes the wallpaper (none, at the start: a name
    // not listed), so that the next tick reaches it.
    const int index = static_cast<int>(at - entries.begin());
    run.rotation.ChooseListedPicture(index > 0 ? entries[static_cast<std::size_t>(index - 1)] : "not listed.bmp");
    run.rotation.FillImageList();
    ASSERT_EQ(run.rotation.Position(), index);
    run.rotation.CountDownFrom(1);
    const std::string before = Bytes(settings / "WIN.INI");
    const std::size_t calls = desktop.calls.size();
    try {
        run.rotation.Tick();
        FAIL() << "the tick stored a name with a line break";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "Unable to write to WIN.INI");
    }
    EXPECT_EQ(run.rotation.CurrentFile(), name);
    EXPECT_EQ(Bytes(settings / "WIN.INI"), before);
    EXPECT_EQ(desktop.calls.size(), calls) << "the desktop was called";

    run.rotation.Tick();
    EXPECT_EQ(run.rotation.CurrentFile(), entries[static_cast<std::size_t>((index + 1) % 3)]);
    ASSERT_EQ(desktop.calls.size(), calls + 1);
    EXPECT_EQ(Wallpaper(), desktop.calls.back());
    ExpectForeignLinesKept();
}

INSTANTIATE_TEST_SUITE_P(Names, StorableNames, ::testing::Values(
    HostileName{"DoubleQuotes", "\"quoted\" name.bmp"},
    HostileName{"SingleQuotes", "it's 'single'.bmp"},
    HostileName{"LeadingDash", "-rf.bmp"},
    HostileName{"LeadingDoubleDash", "--help.bmp"},
    HostileName{"Percent", "100% %s%n%x.bmp"},
    HostileName{"Hash", "#1 hash.bmp"},
    HostileName{"Semicolon", ";semicolon.bmp"},
    HostileName{"EqualsAndBrackets", "[Desktop] a=b.bmp"},
    HostileName{"LeadingSpace", " leading space.bmp"},
    HostileName{"SpacesAndTab", "two  spaces\tand tab .bmp"},
    HostileName{"ShellCharacters", "$(touch x) `touch y`; a|b&c *?.bmp"},
    HostileName{"Backslash", "back\\slash.bmp"},
    HostileName{"InvalidUtf8", "\xff\xfe invalid.bmp"},
    HostileName{"Latin1", "caf\xe9.bmp"},
    HostileName{"BrokenSequence", "\xc3\x28 broken.bmp"},
    HostileName{"LongestName", std::string(251, 'n') + ".bmp"}), Label);

INSTANTIATE_TEST_SUITE_P(Names, LineBreakNames, ::testing::Values(
    HostileName{"LineFeed", "line\nbreak.bmp"},
    HostileName{"CarriageReturn", "carriage\rreturn.bmp"},
    HostileName{"LineFeedBeforeTheExtension", "trailing\n.bmp"}), Label);

// Only regular files are images: a dangling link, link loops, a link to a
// directory and a pipe are left out without a hang; a link to a bitmap is
// an image like any other.
TEST_F(EndToEnd, LinksLoopsAndPipesInTheImageDirectory)
{
    AddImage("a.bmp");
    fs::create_symlink("a.bmp", images / "alias.bmp");
    fs::create_symlink("nowhere.bmp", images / "dangling.bmp");
    fs::create_symlink("self.bmp", images / "self.bmp");
    fs::create_symlink("loop2.bmp", images / "loop1.bmp");
    fs::create_symlink("loop1.bmp", images / "loop2.bmp");
    fs::create_directory_symlink(".", images / "here.bmp");
    ASSERT_EQ(::mkfifo((images / "pipe.bmp").c_str(), 0600), 0);

    const auto started = Start();
    Program& run = *started;
    EXPECT_EQ(run.Entries(), (Names{"a.bmp", "alias.bmp"}));
    TickUntilCurrent(run, "alias.bmp");
    EXPECT_EQ(desktop.calls.back(), images.string() + "/alias.bmp");
    preview.LoadFromFile(run.rotation.ImageFolder() + "alias.bmp");
    EXPECT_EQ(preview.Width(), 6);
}

// The directory that may not be entered, and one that may be entered but not
// read: the catalogue build fails with "File access denied", the rotation
// idles and writes nothing. Run as an unprivileged user, since permissions
// do not stop root.
TEST_F(EndToEnd, UnreadableImageDirectory)
{
    fs::permissions(tmp.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(settings, fs::perms::all);
    fs::permissions(settings / "WIN.INI", fs::perms::all);
    fs::permissions(settings / "wallturn.ini", fs::perms::all);
    AddImage("a.bmp");

    for (const fs::perms locked : {fs::perms::none, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec}) {
        fs::permissions(images, locked);
        const std::string before = Bytes(settings / "WIN.INI");
        const int outcome = wallturn::test::RunInChild([&] {
            Program run(profiles, desktop, clock, *directories);
            auto& rotation = run.rotation;
            try {
                rotation.Start();
                return 1; // the start went through
            } catch (const EInOutError& error) {
                if (error.ErrorCode() != 5 || error.Message() != "File access denied") return 2;
            }
            if (rotation.Position() != -1 || !rotation.Catalogue().empty()) return 3;
            for (int i = 0; i < 3; ++i) rotation.Tick();
            return desktop.calls.empty() && rotation.MinutesLeft() == 1 ? 0 : 4;
        }, true);
        fs::permissions(images, fs::perms::owner_all);
        if (outcome == wallturn::test::ChildSetupFailed) GTEST_SKIP() << "cannot run as an unprivileged user";
        EXPECT_EQ(outcome, 0) << "1 started, 2 another error, 3 a catalogue, 4 the tick changed something; mode "
                              << static_cast<int>(locked);
        EXPECT_EQ(Bytes(settings / "WIN.INI"), before);
    }
}

// The image directory vanishes while the program runs: the catalogue stays
// as it was built and the tick goes on handing its names over (it checks
// nothing, as the description wants); the preview reports the missing file;
// the next catalogue build fails with "File not found" and the rotation
// idles until a build succeeds again.
TEST_F(EndToEnd, ImageDirectoryDeletedWhileRunning)
{
    AddImage("a.bmp");
    AddImage("b.bmp");
    const auto started = Start();
    Program& run = *started;
    run.rotation.Tick();
    ASSERT_EQ(run.rotation.CurrentFile(), "a.bmp");

    fs::remove_all(images);
    run.rotation.Tick();
    const std::string gone = images.string() + "/b.bmp";
    EXPECT_EQ(run.rotation.CurrentFile(), "b.bmp");
    EXPECT_EQ(desktop.calls.back(), gone);
    EXPECT_EQ(Wallpaper(), gone);
    try {
        preview.LoadFromFile(gone);
        FAIL() << "a missing file was previewed";
    } catch (const EFOpenError& error) {
        EXPECT_EQ(error.Message(), "Cannot open file " + gone);
    }

    try {
        run.rotation.FillImageList();
        FAIL() << "a vanished directory was listed";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Message(), "File not found");
    }
    EXPECT_EQ(run.rotation.Position(), -1);
    EXPECT_EQ(run.rotation.Catalogue(), (Names{"a.bmp", "b.bmp"}));
    const std::size_t calls = desktop.calls.size();
    for (int i = 0; i < 3; ++i) run.rotation.Tick();
    EXPECT_EQ(desktop.calls.size(), calls) << "the idle rotation called the desktop";
    ExpectForeignLinesKept();

    // A start without the directory reports the same, before anything is shown.
    try {
        Start();
        FAIL() << "started on a vanished directory";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Message(), "File not found");
    }

    fs::create_directories(images);
    AddImage("c.bmp");
    run.rotation.FillImageList();
    EXPECT_EQ(run.rotation.Catalogue(), (Names{"c.bmp"}));
    EXPECT_EQ(run.rotation.Position(), 0);
}

// A listed image deleted before the tick picks it: the tick still hands it
// over (the catalogue is a snapshot), the preview reports it, and the
// rotation goes on with the next one.
TEST_F(EndToEnd, ListedImageDeletedBeforeTheTick)
{
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) AddImage(name);
    const auto started = Start();
    Program& run = *started;
    fs::remove(images / "b.bmp");

    run.rotation.Tick();
    run.rotation.Tick();
    const std::string gone = images.string() + "/b.bmp";
    EXPECT_EQ(run.rotation.CurrentFile(), "b.bmp");
    EXPECT_EQ(desktop.calls.back(), gone);
    EXPECT_THROW(preview.LoadFromFile(gone), EFOpenError);

    run.rotation.Tick();
    EXPECT_EQ(desktop.calls.back(), images.string() + "/c.bmp");
    EXPECT_EQ(Wallpaper(), images.string() + "/c.bmp");
    run.rotation.FillImageList();
    EXPECT_EQ(run.rotation.Catalogue(), (Names{"a.bmp", "c.bmp"}));
}

} // namespace
