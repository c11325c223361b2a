/*
 * Tests the settings service on real files: reads fall back when the file cannot be used, and
 * writes either replace the file in one step or fail and leave it as it was. Most tests set up an
 * obstacle, call the service, then compare bytes, mode, inode and the folder's names, since a
 * stray temporary file would show there. Tests of denied access hand the files to an unprivileged
 * user and run the service through RunInChild. The last group redirects HOME and XDG_CONFIG_HOME
 * to check where the files go, and ends with TIniFile on top of the service.
 */
#include "platform/posix/profile_service_posix.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "core/errors.h"
#include "core/ini_file.h"
#include "platform/platform.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace wallturn::platform::posix {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// A set, because a directory is iterated in no particular order. Comparing the complete set is
// what exposes leftover temporary files.
std::set<std::string> NamesIn(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

// lstat describes a link itself rather than its target, so callers pass the target when its mode
// matters. A failure gives 0, which matches none of the modes expected here.
unsigned ModeOf(const fs::path& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

// A file that cannot be opened reads as empty.
std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sets (or with nullopt removes) an environment variable for one test.
class EnvironmentGuard {
public:
    EnvironmentGuard(const char* name, std::optional<std::string> value) : name_(name)
    {
        // The old value is copied before the variable changes, as getenv's pointer may not outlast
        // that. A variable that was unset leaves saved_ empty, and the destructor then removes it
        // instead of setting it to an empty string.
        if (const char* old = std::getenv(name)) saved_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~EnvironmentGuard()
    {
        if (saved_)
            ::setenv(name_, saved_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // A copy would restore the variable a second time, possibly after another guard had changed
    // it.
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

private:
    // Kept as a bare pointer, so the name must outlive the guard; the callers pass string
    // literals.
    const char* name_;
    std::optional<std::string> saved_;
};

// A service on a settings directory two levels below a fresh temp folder,
// so the first write has parents to create.
class ProfileServiceTest : public ::testing::Test {
protected:
    fs::path SettingsDir() const { return tmp.Path() / "config" / "wallturn"; }
    fs::path WinIni() const { return SettingsDir() / "WIN.INI"; }
    fs::path WriteWinIni(const std::string& content) const { return tmp.Write("config/wallturn/WIN.INI", content); }

    // Must be declared before the service, whose initializer calls SettingsDir() and so reads tmp.
    TempDir tmp;
    PosixProfileService service{SettingsDir().string()};
};

TEST_F(ProfileServiceTest, FirstWriteCreatesDirectoriesAndFile)
{
    ASSERT_TRUE(service.WriteString("WIN.INI", "Desktop", "wallpaper", "/pics/sea.bmp"));

    // Folders and file made by the service are open to their owner alone.
    EXPECT_EQ(ModeOf(tmp.Path() / "config"), 0700u);
    EXPECT_EQ(ModeOf(SettingsDir()), 0700u);
    EXPECT_EQ(ModeOf(WinIni()), 0600u);
    EXPECT_EQ(ReadBytes(WinIni()), "[Desktop]\nwallpaper=/pics/sea.bmp\n");
    // Section and key are found without regard to case, though the file keeps the spelling used in
    // the write.
    EXPECT_EQ(service.ReadString("WIN.INI", "desktop", "WALLPAPER", "none"), "/pics/sea.bmp");
}

TEST_F(ProfileServiceTest, ReadOfMissingFileGivesFallbackAndCreatesNothing)
{
    EXPECT_EQ(service.ReadString("WIN.INI", "Desktop", "wallpaper", "fallback"), "fallback");
    // A read must not create even the parent folder.
    EXPECT_FALSE(fs::exists(tmp.Path() / "config"));
}

TEST_F(ProfileServiceTest, TheTwoFilesAreSeparateAndKeepTheirNames)
{
    ASSERT_TRUE(service.WriteString("WIN.INI", "Desktop", "TileWallpaper", "1"));
    ASSERT_TRUE(service.WriteString("wallturn.ini", "Settings", "ScrollTime", "15"));

    EXPECT_EQ(NamesIn(SettingsDir()), (std::set<std::string>{"WIN.INI", "wallturn.ini"}));
    // The same section and key asked of the other file must give the default, so no values are
    // shared between the two.
    EXPECT_EQ(service.ReadString("wallturn.ini", "Desktop", "TileWallpaper", "-"), "-");
    EXPECT_EQ(service.ReadString("WIN.INI", "Settings", "ScrollTime", "-"), "-");
    EXPECT_EQ(service.ReadString("wallturn.ini", "Settings", "ScrollTime", "-"), "15");
}

TEST_F(ProfileServiceTest, WriteKeepsTheRestOfAnExistingFile)
{
    // Mixes what an edited file may hold: a comment, CRLF line ends, spaces around '=', a second
    // section and a last line without a line end.
    const std::string before = "; desktop keys\r\n[Desktop]\r\nPattern=(None)\r\nwallpaper = old.bmp\r\n\r\n[Other]\r\nx=1";
    WriteWinIni(before);

    ASSERT_TRUE(service.WriteString("WIN.INI", "Desktop", "wallpaper", "/p/new.bmp"));
    ASSERT_TRUE(service.WriteString("WIN.INI", "Desktop", "TileWallpaper", "0"));

    // The changed value keeps the spaces around its '='. The new key goes after the last key of
    // its section, before the blank line, and takes the file's CRLF. The missing final line end is
    // not added.
    EXPECT_EQ(ReadBytes(WinIni()), "; desktop keys\r\n[Desktop]\r\nPattern=(None)\r\nwallpaper = /p/new.bmp\r\n"
                                   "TileWallpaper=0\r\n\r\n[Other]\r\nx=1");
}

TEST_F(ProfileServiceTest, FileModeIsKept)
{
    WriteWinIni("[Desktop]\nwallpaper=a\n");
    // Differs from the 0600 a new file gets, so the test fails if the replacement does not take
    // over the old mode.
    fs::permissions(WinIni(), fs::perms(0640));

    ASSERT_TRUE(service.WriteString("WIN.INI", "Desktop", "wallpaper", "b"));

    EXPECT_EQ(ModeOf(WinIni()), 0640u);
    EXPECT_EQ(ReadBytes(WinIni()), "[Desktop]\nwallpaper=b\n");
}

TEST_F(ProfileServiceTest, NoTemporaryFilesAreLeftBehind)
{
    // Each round stores a different value, because writing the stored value again would not
    // replace the file at all.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(service.WriteString("WIN.INI", "Desktop", "wallpaper", "/p/" + std::to_string(i) + ".bmp"));
    EXPECT_EQ(NamesIn(SettingsDir()), std::set<std::string>{"WIN.INI"});
}

TEST_F(ProfileServiceTest, ChangedFileIsReplacedNotRewrittenInPlace)
{
    WriteWinIni("[Desktop]\nwallpaper=old\n");
    // A reader that opened the file before the write must still see the
    // whole old content: the new file takes the old one's place in one step.
    std::ifstream reader(WinIni(), std::ios::binary);
    // The reader opened above keeps the old file alive, so its inode number cannot be reused and
    // comparing the numbers is reliable.
    struct stat before {};
    ASSERT_EQ(::stat(WinIni().c_str(), &before), 0);

    ASSERT_TRUE(service.WriteString("WIN.INI", "Desktop", "wallpaper", "new"));

    struct stat after {};
    ASSERT_EQ(::stat(WinIni().c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
    // The open stream still belongs to the old inode, so even bytes read only now are the old
    // content.
    const std::string seenByOldReader{std::istreambuf_iterator<char>(reader), std::istreambuf_iterator<char>()};
    EXPECT_EQ(seenByOldReader, "[Desktop]\nwallpaper=old\n");
}

TEST_F(ProfileServiceTest, WriteOfTheStoredValueLeavesFileUntouched)
{
    WriteWinIni("[Desktop]\nTileWallpaper=1\n");
    struct stat before {};
    ASSERT_EQ(::stat(WinIni().c_str(), &before), 0);

    ASSERT_TRUE(service.WriteString("WIN.INI", "Desktop", "TileWallpaper", "1"));

    struct stat after {};
    ASSERT_EQ(::stat(WinIni().c_str(), &after), 0);
    // The same inode means no replacement took place, although the write reported success.
    EXPECT_EQ(after.st_ino, before.st_ino);
}

// Permissions do not stop root, so the writes below run as an unprivileged
// user who owns the files.
TEST_F(ProfileServiceTest, ReadOnlyDirectoryRefusesWriteAndKeepsFile)
{
    const std::string before = "[Desktop]\nwallpaper=old\n";
    WriteWinIni(before);
    // Without write permission on the folder no new file can be created there, nor one renamed
    // into place.
    fs::permissions(SettingsDir(), fs::perms(0500));
    test::GiveToUnprivilegedUser(tmp.Path());

    const int wrote = test::RunInChild([&] { return service.WriteString("WIN.INI", "Desktop", "wallpaper", "new") ? 1 : 0; },
                                       true);
    EXPECT_EQ(wrote, 0) << "1: the write was not refused";

    // Gives the owner write permission back so that the folder can be emptied when the test ends.
    fs::permissions(SettingsDir(), fs::perms(0700));
    EXPECT_EQ(ReadBytes(WinIni()), before);
    EXPECT_EQ(NamesIn(SettingsDir()), std::set<std::string>{"WIN.INI"});
}

// A file its owner made read-only is not replaced, by root either, as the
// Windows service refuses a read-only file: whatever the value, the write
// fails and the file, its mode and the folder stay as they were.
struct ReadOnlyRow {
    const char* label;
    // None of the rows has the owner's write bit. 0466 shows that this bit alone decides, as group
    // and others may write there.
    unsigned mode;
    bool throughLink;
};

class ReadOnlyFileTest : public ProfileServiceTest, public testing::WithParamInterface<ReadOnlyRow> {};

TEST_P(ReadOnlyFileTest, RefusesEveryWriteAndKeepsTheFile)
{
    const std::string before = "[Desktop]\nwallpaper=old\n";
    fs::path file = WriteWinIni(before);
    // The real file is put in another folder and the profile name becomes a link to it, so the
    // check has to look at the target's mode.
    if (GetParam().throughLink) {
        file = tmp.Write("elsewhere/WIN.INI", before);
        fs::remove(WinIni());
        fs::create_symlink(file, WinIni());
    }
    // Done last, once the content is in place.
    fs::permissions(file, fs::perms(GetParam().mode));

    // Four kinds of write: a changed value, a new key, a new section and the value already stored.
    // The last is refused too, although on a writable file it succeeds without touching anything.
    EXPECT_FALSE(service.WriteString("WIN.INI", "Desktop", "wallpaper", "new"));
    EXPECT_FALSE(service.WriteString("WIN.INI", "Desktop", "TileWallpaper", "1"));
    EXPECT_FALSE(service.WriteString("WIN.INI", "Other", "key", "value"));
    EXPECT_FALSE(service.WriteString("WIN.INI", "Desktop", "wallpaper", "old"));
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_EQ(ModeOf(file), GetParam().mode);
    EXPECT_EQ(service.ReadString("WIN.INI", "Desktop", "wallpaper", ""), "old");
    EXPECT_EQ(NamesIn(SettingsDir()), std::set<std::string>{"WIN.INI"});
}

INSTANTIATE_TEST_SUITE_P(Modes, ReadOnlyFileTest,
                         testing::Values(ReadOnlyRow{"ReadableByAll", 0444, false},
                                         ReadOnlyRow{"OwnerOnly", 0400, false},
                                         ReadOnlyRow{"WritableByOthersOnly", 0466, false},
                                         ReadOnlyRow{"ThroughALink", 0444, true}),
                         [](const testing::TestParamInfo<ReadOnlyRow>& row) { return row.param.label; });

// The counterpart to the read-only rows: the same edit goes through once the owner's write bit is
// set.
TEST_F(ProfileServiceTest, AFileTheOwnerMayWriteIsStillWritten)
{
    WriteWinIni("[Desktop]\nwallpaper=old\n");
    fs::permissions(WinIni(), fs::perms(0600));
    EXPECT_TRUE(service.WriteString("WIN.INI", "Desktop", "wallpaper", "new"));
    EXPECT_EQ(ReadBytes(WinIni()), "[Desktop]\nwallpaper=new\n");
}

// Limits the size of files this process may write, as a full disk would;
// the limit binds root as well.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // By default SIGXFSZ ends the process. Ignored, it lets the oversized write return an
        // error that the service can handle.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        // Only the soft limit is lowered; the hard limit stays, so the destructor can raise it
        // again without privileges.
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Restores the limit before the signal handler, so an oversized write in between cannot kill
    // the process.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST_F(ProfileServiceTest, WriteFailingHalfwayKeepsOldFileAndLeavesNoTemporary)
{
    const std::string before = "[Desktop]\nTileWallpaper=0\nwallpaper=old\n";
    WriteWinIni(before);
    // Starts as true, so the check below passes only if the service really returned false.
    bool written = true;
    {
        // The new value alone has 4000 bytes against a limit of 512, so the write stops partway.
        // The block ends before the checks because the limit covers the whole process, including a
        // test log written to a file.
        const FileSizeLimit limit(512);
        written = service.WriteString("WIN.INI", "Desktop", "wallpaper", std::string(4000, 'n'));
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadBytes(WinIni()), before);
    EXPECT_EQ(NamesIn(SettingsDir()), std::set<std::string>{"WIN.INI"});
}

TEST_F(ProfileServiceTest, FileWhereTheDirectoryShouldBeRefusesWrite)
{
    // A file named "config" stands where the parent folder belongs, so the settings folder cannot
    // be created.
    const fs::path blocker = tmp.Write("config", "not a folder");

    EXPECT_FALSE(service.WriteString("WIN.INI", "Desktop", "wallpaper", "x"));
    EXPECT_EQ(ReadBytes(blocker), "not a folder");
    EXPECT_EQ(service.ReadString("WIN.INI", "Desktop", "wallpaper", "fallback"), "fallback");
}

TEST_F(ProfileServiceTest, SymbolicLinkIsWrittenThrough)
{
    const fs::path target = tmp.Write("dotfiles/win.ini", "[Desktop]\nwallpaper=old\n");
    fs::permissions(target, fs::perms(0644));
    fs::create_directories(SettingsDir());
    // Counted from the link's folder, config/wallturn, two levels up lead to the temp folder,
    // where dotfiles lies.
    fs::create_symlink("../../dotfiles/win.ini", WinIni());

    ASSERT_TRUE(service.WriteString("WIN.INI", "Desktop", "wallpaper", "new"));

    // Renaming a new file over the link would have turned it into a regular file. The link must
    // stay while its target receives the content and keeps its mode.
    ASSERT_TRUE(fs::is_symlink(WinIni()));
    EXPECT_EQ(fs::read_symlink(WinIni()), "../../dotfiles/win.ini");
    EXPECT_EQ(ReadBytes(target), "[Desktop]\nwallpaper=new\n");
    EXPECT_EQ(ModeOf(target), 0644u);
    // The target's folder is checked as well, as a temporary file could have been left beside the
    // target.
    EXPECT_EQ(NamesIn(target.parent_path()), std::set<std::string>{"win.ini"});
    EXPECT_EQ(service.ReadString("WIN.INI", "Desktop", "wallpaper", ""), "new");
}

TEST_F(ProfileServiceTest, DanglingSymbolicLinkRefusesWrite)
{
    fs::create_directories(SettingsDir());
    // The target would lie in config/elsewhere, which does not exist. The service must neither
    // create that folder nor put a file in the link's place.
    fs::create_symlink("../elsewhere/win.ini", WinIni());

    EXPECT_FALSE(service.WriteString("WIN.INI", "Desktop", "wallpaper", "x"));
    EXPECT_FALSE(fs::exists(tmp.Path() / "config" / "elsewhere"));
    EXPECT_EQ(NamesIn(SettingsDir()), std::set<std::string>{"WIN.INI"});
    EXPECT_EQ(service.ReadString("WIN.INI", "Desktop", "wallpaper", "fallback"), "fallback");
}

TEST_F(ProfileServiceTest, FileOfAbsurdSizeReadsAsMissingAndRefusesWrites)
{
    const std::string head = "[Desktop]\nwallpaper=stored\n";
    // Writes the short content anew, then stretches the file with zero bytes. The entry at the
    // start stays readable, so only the size can make a read fail.
    const auto sizedFile = [&](std::uintmax_t size) {
        WriteWinIni(head);
        fs::resize_file(WinIni(), size); // sparse: costs no disk
    };

    // The limit is inclusive: a file of exactly MaxFileSize bytes is read, one byte more makes it
    // count as missing.
    sizedFile(PosixProfileService::MaxFileSize);
    EXPECT_EQ(service.ReadString("WIN.INI", "Desktop", "wallpaper", "fallback"), "stored");

    sizedFile(PosixProfileService::MaxFileSize + 1);
    EXPECT_EQ(service.ReadString("WIN.INI", "Desktop", "wallpaper", "fallback"), "fallback");
    EXPECT_FALSE(service.WriteString("WIN.INI", "Desktop", "wallpaper", "new"));
    EXPECT_EQ(fs::file_size(WinIni()), PosixProfileService::MaxFileSize + 1);
    EXPECT_EQ(NamesIn(SettingsDir()), std::set<std::string>{"WIN.INI"});
}

TEST_F(ProfileServiceTest, WriteThatWouldOutgrowTheLimitIsRefused)
{
    WriteWinIni("[Desktop]\nwallpaper=x\n");
    // Ten bytes remain below the limit. Replacing the one-character value with 20 characters adds
    // 19, which would end 9 bytes above it.
    fs::resize_file(WinIni(), PosixProfileService::MaxFileSize - 10);

    EXPECT_FALSE(service.WriteString("WIN.INI", "Desktop", "wallpaper", std::string(20, 'y')));
    EXPECT_EQ(fs::file_size(WinIni()), PosixProfileService::MaxFileSize - 10);
}

// What can stand in the profile file's place that is no readable file.
enum class Obstacle { Directory, Fifo, NoPermission };

class UnusableFileTest : public ProfileServiceTest, public ::testing::WithParamInterface<Obstacle> {};

TEST_P(UnusableFileTest, ReadsAsMissingAndRefusesWrites)
{
    fs::create_directories(SettingsDir());
    switch (GetParam()) {
    case Obstacle::Directory:
        fs::create_directory(WinIni());
        break;
    case Obstacle::Fifo:
        // Opening a FIFO for reading blocks until a writer comes, unless the
        // service takes care: this test would hang.
        ASSERT_EQ(::mkfifo(WinIni().c_str(), 0600), 0);
        break;
    case Obstacle::NoPermission:
        WriteWinIni("[Desktop]\nwallpaper=secret\n");
        fs::permissions(WinIni(), fs::perms::none);
        break;
    }
    // Taken without following links, to show later that the obstacle was not replaced by a regular
    // file.
    const auto typeBefore = fs::symlink_status(WinIni()).type();
    // Permissions do not stop root: the service runs as an unprivileged
    // user who owns the files.
    test::GiveToUnprivilegedUser(tmp.Path());

    // Packs two answers into one number: bit 1 for a read that did not fall back, bit 2 for a
    // write that was accepted. A result of 3 means both went wrong.
    const int outcome = test::RunInChild([&] {
        return (service.ReadString("WIN.INI", "Desktop", "wallpaper", "fallback") == "fallback" ? 0 : 1)
             | (service.WriteString("WIN.INI", "Desktop", "wallpaper", "x") ? 2 : 0);
    }, true);
    EXPECT_EQ(outcome, 0) << "1: the read did not give the fallback; 2: the write was not refused";
    EXPECT_EQ(fs::symlink_status(WinIni()).type(), typeBefore);
    EXPECT_EQ(NamesIn(SettingsDir()), std::set<std::string>{"WIN.INI"});
}

INSTANTIATE_TEST_SUITE_P(Obstacles, UnusableFileTest,
                         ::testing::Values(Obstacle::Directory, Obstacle::Fifo, Obstacle::NoPermission),
                         [](const auto& row) {
                             switch (row.param) {
                             case Obstacle::Directory: return "Directory";
                             case Obstacle::Fifo: return "Fifo";
                             case Obstacle::NoPermission: return "NoPermission";
                             }
                             // Gives the lambda a value on every path, as an enum may hold a
                             // number outside its named values.
                             return "Unknown";
                         });

class FileNameTest : public ProfileServiceTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(FileNameTest, NameThatIsNoBareNameIsRefused)
{
    // Files a path-like name could reach, each holding the entry asked for.
    const std::string entry = "[Desktop]\nwallpaper=reached\n";
    // Each reachable file holds the requested entry, so a name that was followed would read
    // "reached" instead of the fallback.
    tmp.Write("config/wallturn/sub/WIN.INI", entry);
    tmp.Write("config/outside.ini", entry);
    WriteWinIni(entry);
    const std::string file = GetParam();

    EXPECT_EQ(service.ReadString(file, "Desktop", "wallpaper", "fallback"), "fallback");
    EXPECT_FALSE(service.WriteString(file, "Desktop", "wallpaper", "x"));
    EXPECT_EQ(ReadBytes(SettingsDir() / "sub" / "WIN.INI"), entry);
    EXPECT_EQ(ReadBytes(tmp.Path() / "config" / "outside.ini"), entry);
    EXPECT_EQ(ReadBytes(WinIni()), entry);
    EXPECT_EQ(NamesIn(SettingsDir()), (std::set<std::string>{"sub", "WIN.INI"}));
}

// The last name is built with its length, 9, to keep the zero byte. Cut off there it would be
// "WIN.INI", a file that exists.
INSTANTIATE_TEST_SUITE_P(Names, FileNameTest,
                         ::testing::Values("", ".", "..", "sub/WIN.INI", "../outside.ini",
                                           std::string("WIN.INI\0x", 9)));

// ---- Where the settings directory is ---------------------------------------

class SettingsDirectoryTest : public ::testing::Test {
protected:
    TempDir tmp;
    // Declared after tmp, whose path it uses. The folder is not created, so the tests can tell
    // whether the service made it.
    EnvironmentGuard home{"HOME", (tmp.Path() / "home").string()};
};

TEST_F(SettingsDirectoryTest, ConfigHomeVariableIsHonoured)
{
    const EnvironmentGuard config("XDG_CONFIG_HOME", (tmp.Path() / "xdg").string());
    EXPECT_EQ(DefaultSettingsDirectory(), (tmp.Path() / "xdg" / "wallturn").string());

    const auto service = CreateProfileService();
    ASSERT_TRUE(service->WriteString("wallturn.ini", "Settings", "ScrollTime", "15"));
    EXPECT_EQ(ReadBytes(tmp.Path() / "xdg" / "wallturn" / "wallturn.ini"), "[Settings]\nScrollTime=15\n");
    // With XDG_CONFIG_HOME in use, nothing may be created under HOME.
    EXPECT_FALSE(fs::exists(tmp.Path() / "home"));
}

class DefaultSettingsDirectoryTest : public SettingsDirectoryTest,
                                     public ::testing::WithParamInterface<std::optional<std::string>> {};

TEST_P(DefaultSettingsDirectoryTest, FallsBackToConfigFolderInHome)
{
    // An empty optional removes the variable, while an empty string sets it to nothing; both must
    // lead to the same folder.
    const EnvironmentGuard config("XDG_CONFIG_HOME", GetParam());
    const fs::path expected = tmp.Path() / "home" / ".config" / "wallturn";
    EXPECT_EQ(DefaultSettingsDirectory(), expected.string());

    const auto service = CreateProfileService();
    ASSERT_TRUE(service->WriteString("WIN.INI", "Desktop", "TileWallpaper", "1"));
    EXPECT_EQ(ReadBytes(expected / "WIN.INI"), "[Desktop]\nTileWallpaper=1\n");
    // Looks in the working directory, where a relative setting would have created its folder had
    // it been followed.
    EXPECT_FALSE(fs::exists("relative"));
}

INSTANTIATE_TEST_SUITE_P(ConfigHome, DefaultSettingsDirectoryTest,
                         ::testing::Values(std::nullopt, std::string(), std::string("relative/config")),
                         [](const auto& row) -> std::string {
                             if (!row.param) return "Unset";
                             return row.param->empty() ? "Empty" : "Relative";
                         });

// ---- The profile-file accessor over the real service -------------------------

TEST_F(SettingsDirectoryTest, AccessorRoundTripsThroughRealFiles)
{
    const EnvironmentGuard config("XDG_CONFIG_HOME", (tmp.Path() / "xdg").string());
    const auto service = CreateProfileService();
    core::TIniFile ini(*service, "wallturn.ini");
    ini.WriteInteger("Settings", "ScrollTime", 30);
    ini.WriteString("Settings", "ImageDirectory", "/home/me/pics/");

    // A second accessor on the same service, so the values cannot come from anything the first one
    // kept for itself.
    core::TIniFile again(*service, "wallturn.ini");
    EXPECT_EQ(again.ReadInteger("Settings", "ScrollTime", 15), 30);
    EXPECT_EQ(again.ReadString("Settings", "ImageDirectory", ""), "/home/me/pics/");
    EXPECT_EQ(ReadBytes(tmp.Path() / "xdg" / "wallturn" / "wallturn.ini"),
              "[Settings]\nScrollTime=30\nImageDirectory=/home/me/pics/\n");
}

TEST_F(SettingsDirectoryTest, AccessorReportsRefusedWriteWithTheBareFileName)
{
    const EnvironmentGuard config("XDG_CONFIG_HOME", (tmp.Path() / "xdg").string());
    // A file in the settings folder's place makes each write fail.
    tmp.Write("xdg/wallturn", "a file where the settings folder belongs");
    const auto service = CreateProfileService();
    core::TIniFile ini(*service, "WIN.INI");

    try {
        ini.WriteInteger("Desktop", "TileWallpaper", 1);
        // Reached only if no exception was thrown. FAIL records the failure and returns, so the
        // content check below is skipped.
        FAIL() << "the write was not refused";
    } catch (const core::Exception& e) {
        // The service reports refusal as false; the accessor turns that into an exception whose
        // message has the file name without its folder.
        EXPECT_EQ(e.Message(), "Unable to write to WIN.INI");
    }
    EXPECT_EQ(ReadBytes(tmp.Path() / "xdg" / "wallturn"), "a file where the settings folder belongs");
}

TEST_F(SettingsDirectoryTest, AccessorReportsAReadOnlyFileAsARefusedWrite)
{
    const EnvironmentGuard config("XDG_CONFIG_HOME", (tmp.Path() / "xdg").string());
    const fs::path file = tmp.Write("xdg/wallturn/wallturn.ini", "[Settings]\nScrollTime=30\n");
    // Set after the content is written. The owner's missing write bit makes the service refuse,
    // for root as well.
    fs::permissions(file, fs::perms(0444));
    const auto service = CreateProfileService();
    core::TIniFile ini(*service, "wallturn.ini");

    try {
        ini.WriteInteger("Settings", "ScrollTime", 15);
        FAIL() << "the write was not refused";
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.Message(), "Unable to write to wallturn.ini");
    }
    EXPECT_EQ(ReadBytes(file), "[Settings]\nScrollTime=30\n");
}

} // namespace
} // namespace wallturn::platform::posix
