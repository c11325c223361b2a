/*
 * Runs the POSIX directory service against real trees built in a temp folder: listing by mask,
 * resolving a directory, testing whether a file exists and turning errno values into result codes.
 * The fixture's List helper feeds ResolveDirectory's result into ListFiles, so a listing test
 * covers both steps. Locale tests switch the locale of the whole process for a scope and skip when
 * it is not installed. Cases that exhaust descriptors or need an unprivileged user go through
 * RunInChild, whose return value carries the service's code or a marker such as 200 for a failed
 * preparation.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <ostream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/directory_service_posix.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using wallturn::platform::CreateDirectoryService;
using wallturn::platform::DirectoryService;
using wallturn::test::RunInChild;
using wallturn::test::TempDir;
using Names = std::vector<std::string>;

namespace {

// Switches the process locale for one test and puts the old one back.
class ScopedLocale {
public:
    // A null name only queries the locale. The answer is copied into a string before the body
    // switches, because a later setlocale call may overwrite the buffer it points to.
    explicit ScopedLocale(const char* name) : saved_(std::setlocale(LC_ALL, nullptr))
    {
        // setlocale returns null and changes nothing for a locale that is not installed, so an
        // inactive guard restores what was already set.
        active_ = std::setlocale(LC_ALL, name) != nullptr;
    }
    // Also runs when GTEST_SKIP leaves the test early, so the next test starts in the old locale.
    ~ScopedLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
    bool Active() const { return active_; }

private:
    std::string saved_;
    bool active_ = false;
};

// An ASSERT in a helper returns from the helper only; the calling test records the failure and
// goes on.
void MakeFifo(const fs::path& path)
{
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << std::strerror(errno);
}

// A bound Unix socket leaves a socket file behind, which is what the listing meets.
void MakeSocket(const fs::path& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less, since strcpy also writes the terminating zero: where sun_path holds 108
    // bytes, the longest path is 107.
    ASSERT_LT(path.string().size(), sizeof(address.sun_path));
    std::strcpy(address.sun_path, path.c_str());
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    const int bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    // Closing does not unlink the socket file. It comes before the assertion so that a failed bind
    // leaves no descriptor open.
    close(fd);
    ASSERT_EQ(bound, 0) << std::strerror(errno);
}

// GoogleTest builds a new fixture object for each test and each parameter row, so every one starts
// with its own temp directory and service.
class DirectoryServiceTest : public ::testing::Test {
protected:
    // Lists `dir` the way the image list does: resolve it, then list it.
    Names List(const std::string& mask)
    {
        std::string resolved;
        // These are EXPECTs because an ASSERT cannot be used in a function that returns a value.
        // After a failure the caller still compares whatever names came out.
        EXPECT_EQ(service->ResolveDirectory("", dir.Path().string(), resolved), 0);
        Names names;
        EXPECT_EQ(service->ListFiles(resolved, mask, names), 0);
        return names;
    }

    TempDir dir;
    std::unique_ptr<DirectoryService> service = CreateDirectoryService();
};

TEST_F(DirectoryServiceTest, ListsMatchingNamesAsStoredSortedWithoutRegardToCase)
{
    dir.Write("b.bmp");
    dir.Write("A.BMP");
    dir.Write("c.txt");
    dir.Write("Cave.Bmp");
    // Plain byte order would put "Cave.Bmp" before "b.bmp"; folded, the keys run a, b, c. The
    // names themselves come back with their stored spelling.
    EXPECT_EQ(List("*.bmp"), (Names{"A.BMP", "b.bmp", "Cave.Bmp"}));
}

TEST_F(DirectoryServiceTest, ListsRegularFilesOnly)
{
    dir.Write("plain.bmp");
    dir.Write("z.bmp");
    // Taking away write permission must not drop a file from the listing.
    fs::permissions(dir.Path() / "z.bmp", fs::perms::owner_read | fs::perms::group_read);
    // Matches the mask, yet is left out for its leading dot.
    dir.Write(".x.bmp");
    // Nothing below a subfolder may appear; the listing covers one level.
    dir.Write(".hidden/inside.bmp");
    fs::create_directory(dir.Path() / "y.bmp");
    MakeFifo(dir.Path() / "fifo.bmp");
    MakeSocket(dir.Path() / "socket.bmp");
    fs::create_symlink(dir.Path() / "plain.bmp", dir.Path() / "link.bmp");
    // A relative target counts from the link's own folder. The mask is tried on the link's name,
    // not the target's: relative.bmp is listed while relative-target.txt is not.
    fs::create_symlink("relative-target.txt", dir.Path() / "relative.bmp");
    dir.Write("relative-target.txt");
    fs::create_symlink(dir.Path() / "nothing-here", dir.Path() / "dangling.bmp");
    // Each link points at the other, so following either ends in an error. That entry has to be
    // skipped without failing the whole listing.
    fs::create_symlink("loop2.bmp", dir.Path() / "loop1.bmp");
    fs::create_symlink("loop1.bmp", dir.Path() / "loop2.bmp");
    fs::create_symlink(dir.Path() / "y.bmp", dir.Path() / "linkdir.bmp");
    fs::create_symlink("/dev/null", dir.Path() / "device.bmp");

    // Links are judged by what they lead to: those ending at a regular file stay, those ending at
    // a directory, a device or nothing go.
    EXPECT_EQ(List("*.bmp"), (Names{"link.bmp", "plain.bmp", "relative.bmp", "z.bmp"}));
}

TEST_F(DirectoryServiceTest, NamesThatDifferInCaseAloneKeepAFixedOrder)
{
    for (const char* name : {"b.BMP", "a.bmp", "B.bmp", "A.bmp", "ab.bmp"})
        dir.Write(name);
    // "A.bmp" and "a.bmp" fold to the same key, so the stored bytes decide: 'A' (0x41) comes
    // before 'a' (0x61). Without that second comparison the order could follow the order in which
    // the directory returns its entries.
    EXPECT_EQ(List("*.bmp"), (Names{"A.bmp", "a.bmp", "ab.bmp", "B.bmp", "b.BMP"}));
}

TEST_F(DirectoryServiceTest, NamesAlikeInTheirFirstCharactersSortByTheRest)
{
    // The sort compares the first bytes of the keys before the keys: names
    // that share them, and a name that begins another, must still sort whole.
    for (const char* name : {"holiday_2024_9.bmp", "Holiday_2024_10.bmp", "holiday_2024_1.bmp", "a.bmp.bmp", "a.bmp",
                             "A b.bmp", "abcdefgh.bmp", "ABCDEFG.bmp", "abcdefgh_.bmp"})
        dir.Write(name);
    // Folded bytes explain the order: space (0x20) precedes '.' (0x2E), which precedes digits,
    // letters and '_'. So "abcdefgh.bmp" comes before "abcdefgh_.bmp". Digits are not read as
    // numbers: "_10" sorts before "_9" because '1' is less than '9'.
    EXPECT_EQ(List("*.bmp"), (Names{"A b.bmp", "a.bmp", "a.bmp.bmp", "ABCDEFG.bmp", "abcdefgh.bmp", "abcdefgh_.bmp",
                                    "holiday_2024_1.bmp", "Holiday_2024_10.bmp", "holiday_2024_9.bmp"}));
}

struct MaskCase {
    const char* mask;
    Names expected;
};

// GoogleTest finds this overload by argument type and prints the mask in failure messages instead
// of the raw bytes of the struct.
void PrintTo(const MaskCase& c, std::ostream* os) { *os << "mask \"" << c.mask << '"'; }

class MaskMatching : public DirectoryServiceTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(MaskMatching, ListsTheFilesOfAnyPattern)
{
    for (const char* name : {"a.bmp", "b.BMP", "c.txt", "d.bmpx", "e.bm", "ab.bmp", "README", "x.y.bmp", "a.bmp.txt"})
        dir.Write(name);
    EXPECT_EQ(List(GetParam().mask), GetParam().expected);
}

// A mask is split at semicolons and empty parts are dropped, so ";;*.txt;" equals "*.txt", while
// an empty mask matches nothing. A file that fits two parts is listed once. '?' takes exactly one
// character, which keeps "e.bm" out of "*.bm?", and "*" also takes names without a dot. In "*b*p*"
// the letters need only appear in that order, as in "a.bmp.txt".
INSTANTIATE_TEST_SUITE_P(Patterns, MaskMatching, ::testing::Values(
    MaskCase{"*.bmp", {"a.bmp", "ab.bmp", "b.BMP", "x.y.bmp"}},
    MaskCase{"*.BMP", {"a.bmp", "ab.bmp", "b.BMP", "x.y.bmp"}},
    MaskCase{"*.bmp;*.txt", {"a.bmp", "a.bmp.txt", "ab.bmp", "b.BMP", "c.txt", "x.y.bmp"}},
    MaskCase{"*.bmp;*.BMP", {"a.bmp", "ab.bmp", "b.BMP", "x.y.bmp"}},
    MaskCase{";;*.txt;", {"a.bmp.txt", "c.txt"}},
    MaskCase{"?.bmp", {"a.bmp", "b.BMP"}},
    MaskCase{"??.bmp", {"ab.bmp"}},
    MaskCase{"*.bm?", {"a.bmp", "ab.bmp", "b.BMP", "x.y.bmp"}},
    MaskCase{"*.bm", {"e.bm"}},
    MaskCase{"a*", {"a.bmp", "a.bmp.txt", "ab.bmp"}},
    MaskCase{"*b*p*", {"a.bmp", "a.bmp.txt", "ab.bmp", "b.BMP", "d.bmpx", "x.y.bmp"}},
    MaskCase{"readme", {"README"}},
    MaskCase{"*", {"a.bmp", "a.bmp.txt", "ab.bmp", "b.BMP", "c.txt", "d.bmpx", "e.bm", "README", "x.y.bmp"}},
    MaskCase{"", {}},
    MaskCase{"*.gif", {}}));

TEST_F(DirectoryServiceTest, WildcardsCountCharactersNotBytesInAUtf8Locale)
{
    ScopedLocale locale("C.UTF-8");
    if (!locale.Active()) GTEST_SKIP() << "the C.UTF-8 locale is not installed";
    dir.Write("\xc3\xa9.bmp");      // é, two bytes
    dir.Write("\xc3\x89t\xc3\xa9.bmp"); // Été
    dir.Write("ab.bmp");
    // The two bytes of é are one character and fit a single '?'. "ab.bmp" has two characters
    // before the dot and "Été.bmp" three.
    EXPECT_EQ(List("?.bmp"), (Names{"\xc3\xa9.bmp"}));
    // Case folding goes beyond ASCII: É matches é.
    EXPECT_EQ(List("\xc3\xa9*"), (Names{"\xc3\xa9.bmp", "\xc3\x89t\xc3\xa9.bmp"}));
}

TEST_F(DirectoryServiceTest, SortsByTheLocalesCollation)
{
    // The literal is split after \xa9 because a hex escape swallows every hex digit that follows,
    // and the 'c' of "clair" is one. The 'm' of "mile" is not, so that name needs no split.
    const Names names{"Zoo.bmp", "b.bmp", "\xc3\x89mile.bmp", "eagle.bmp", "\xc3\xa9" "clair.bmp", "apple.bmp"};
    for (const std::string& name : names)
        dir.Write(name);
    {
        // Code point order: the accented letters come after z.
        ScopedLocale locale("C.UTF-8");
        // Returns from the whole test, so without C.UTF-8 the en_US part below is skipped as well.
        if (!locale.Active()) GTEST_SKIP() << "the C.UTF-8 locale is not installed";
        EXPECT_EQ(List("*.bmp"), (Names{"apple.bmp", "b.bmp", "eagle.bmp", "Zoo.bmp", "\xc3\xa9" "clair.bmp",
                                        "\xc3\x89mile.bmp"}));
    }
    // The first guard has already restored the old locale at its closing brace, so the two never
    // overlap. Here é sorts as a kind of e: eagle, éclair, émile, then Zoo.
    ScopedLocale locale("en_US.UTF-8");
    if (!locale.Active()) GTEST_SKIP() << "the en_US.UTF-8 locale is not installed (localedef -i en_US -f UTF-8 en_US.UTF-8)";
    EXPECT_EQ(List("*.bmp"),
              (Names{"apple.bmp", "b.bmp", "eagle.bmp", "\xc3\xa9" "clair.bmp", "\xc3\x89mile.bmp", "Zoo.bmp"}));
}

class InvalidUtf8Names : public DirectoryServiceTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(InvalidUtf8Names, AreListedInAStableOrder)
{
    ScopedLocale locale(GetParam());
    if (!locale.Active()) GTEST_SKIP() << "the locale " << GetParam() << " is not installed";
    // Only "b.bmp" and the é name are valid UTF-8. 0xFF never occurs in it, 0x80 is a continuation
    // byte with no lead, 0xC3 is a lead byte with no continuation, and ED B2 80 would encode the
    // surrogate U+DC80.
    const Names stored{"\xff.bmp", "a\x80z.bmp", "\xc3.bmp", "b.bmp", "\xc3\xa9.bmp", "\xed\xb2\x80.bmp"};
    for (const std::string& name : stored)
        dir.Write(name);

    // Where the odd bytes sort depends on the locale, so no fixed order is expected: only that
    // every stored name appears and that a second listing, with the mask in capitals, gives the
    // same sequence.
    const Names first = List("*.bmp");
    EXPECT_EQ(std::set<std::string>(first.begin(), first.end()), std::set<std::string>(stored.begin(), stored.end()));
    EXPECT_EQ(List("*.BMP"), first);
    // A byte that is not a character still counts as one for '?'.
    const Names single = List("?.bmp");
    for (const char* name : {"\xff.bmp", "\xc3.bmp", "b.bmp"})
        EXPECT_NE(std::find(single.begin(), single.end(), name), single.end()) << name;
    // Three characters before the dot in each of the locales. The é name is in neither check
    // because it counts as one character in UTF-8 but as two bytes in the C locale.
    EXPECT_EQ(std::find(single.begin(), single.end(), "a\x80z.bmp"), single.end());
}

INSTANTIATE_TEST_SUITE_P(Locales, InvalidUtf8Names, ::testing::Values("C", "C.UTF-8", "en_US.UTF-8"));

TEST_F(DirectoryServiceTest, FailedListingLeavesTheNamesAlone)
{
    dir.Write("a.bmp");
    // Listed once before: the child's one call is then the first to fail.
    ASSERT_EQ(List("*.bmp"), Names{"a.bmp"});
    // The lowered limit and the used-up descriptors stay in the child. It returns 200 when the
    // limit cannot be set, 201 when the list was altered, otherwise the service's own code.
    const int code = RunInChild([&] {
        // Fill every descriptor the lowered limit allows, so opening the
        // directory is the one that fails.
        const rlimit low{16, 16};
        if (setrlimit(RLIMIT_NOFILE, &low) != 0) return 200;
        // The descriptors are left open on purpose; the loop ends when open fails, and the
        // service's next open then fails too.
        while (open("/dev/null", O_RDONLY) >= 0) {
        }
        Names names{"kept"};
        const int result = service->ListFiles(dir.Path().string(), "*.bmp", names);
        return names == Names{"kept"} ? result : 201;
    });
    EXPECT_EQ(code, 4) << "too many open files";
}

// The codes of a directory that cannot be entered, each from a real tree.
struct ChangeCase {
    // Becomes part of the test name, so it may hold only letters, digits and underscores.
    const char* label;
    std::string path; // relative to the temp directory
    int expected;
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.label << " -> " << c.expected; }

class ResolveDirectoryCodes : public DirectoryServiceTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ResolveDirectoryCodes, ReportTheWindowsCode)
{
    dir.Write("file.txt");
    fs::create_directory(dir.Path() / "sub");
    fs::create_symlink("nothing-here", dir.Path() / "dangling");
    fs::create_symlink("loop2", dir.Path() / "loop1");
    fs::create_symlink("loop1", dir.Path() / "loop2");
    fs::create_symlink("sub", dir.Path() / "linked");

    const fs::path before = fs::current_path();
    // Joined as plain strings so that a trailing slash or an embedded zero byte reaches the
    // service exactly as the row has it.
    const std::string target = dir.Path().string() + "/" + GetParam().path;
    // A marker value: a failed call must leave the output argument as it was.
    std::string resolved = "untouched";
    EXPECT_EQ(service->ResolveDirectory("", target, resolved), GetParam().expected);
    if (GetParam().expected == 0)
        EXPECT_TRUE(fs::equivalent(resolved, target));
    else
        EXPECT_EQ(resolved, "untouched") << "a failure names no directory";
    EXPECT_EQ(fs::current_path(), before) << "the process stays where it was";
}

// Code 2 means that only the last component is missing, 3 that something before it is missing or
// not a directory. A link loop and an overlong name come back as their errno. The last string is
// given its length, 6; without it the literal would end at the zero byte and resolve as the
// existing "sub".
INSTANTIATE_TEST_SUITE_P(Paths, ResolveDirectoryCodes, ::testing::Values(
    ChangeCase{"existing", "sub", 0},
    ChangeCase{"existing_with_slash", "sub/", 0},
    ChangeCase{"link_to_directory", "linked/", 0},
    ChangeCase{"missing", "nope/", 2},
    ChangeCase{"missing_inside_missing", "nope/deeper/", 3},
    ChangeCase{"dangling_link", "dangling/", 2},
    ChangeCase{"regular_file", "file.txt", 3},
    ChangeCase{"through_a_file", "file.txt/sub/", 3},
    ChangeCase{"missing_inside_a_file", "file.txt/nope/", 3},
    ChangeCase{"link_loop", "loop1/", ELOOP},
    ChangeCase{"name_too_long", std::string(5000, 'n') + "/", ENAMETOOLONG},
    ChangeCase{"embedded_nul", std::string("sub\0/x", 6), 3}),
    [](const auto& row) { return std::string(row.param.label); });

// Success with an empty directory leaves the output alone, so a zero result alone does not mean a
// path was written.
TEST_F(DirectoryServiceTest, EmptyDirectoryChangesNothing)
{
    const fs::path before = fs::current_path();
    std::string resolved = "untouched";
    EXPECT_EQ(service->ResolveDirectory(dir.Path().string(), "", resolved), 0);
    EXPECT_EQ(resolved, "untouched");
    EXPECT_EQ(fs::current_path(), before);
}

TEST_F(DirectoryServiceTest, RelativeMissingDirectoryIsFileNotFound)
{
    std::string resolved;
    EXPECT_EQ(service->ResolveDirectory(dir.Path().string(), "nope", resolved), 2);
    EXPECT_EQ(service->ResolveDirectory(dir.Path().string(), "nope/deeper", resolved), 3);
    fs::create_directory(dir.Path() / "sub");
    EXPECT_EQ(service->ResolveDirectory(dir.Path().string(), "sub", resolved), 0);
    EXPECT_TRUE(fs::equivalent(resolved, dir.Path() / "sub")) << "taken from the folder given";
}

// Permissions do not stop root, so these run as an unprivileged user.
TEST_F(DirectoryServiceTest, DeniedAccessIsCode5)
{
    // The search bits for group and others let the unprivileged child pass through the temp
    // directory to the folders below.
    fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::create_directory(dir.Path() / "locked");
    fs::permissions(dir.Path() / "locked", fs::perms::none);
    fs::create_directory(dir.Path() / "enter-only");
    // Search permission alone: entering works, reading the names does not, so the failure moves
    // from ResolveDirectory to ListFiles.
    fs::permissions(dir.Path() / "enter-only", fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);

    const std::string base = dir.Path().string() + "/";
    const int entering = RunInChild([&] {
        std::string resolved;
        return service->ResolveDirectory("", base + "locked/", resolved);
    }, true);
    // A marker of 200 keeps a failure to enter apart from the listing's own code.
    const int listing = RunInChild([&] {
        std::string resolved;
        if (service->ResolveDirectory("", base + "enter-only/", resolved) != 0) return 200;
        Names names;
        return service->ListFiles(resolved, "*.bmp", names);
    }, true);
    // Checked before the expectations, since neither number came from the service if the child
    // could not change user.
    if (entering == wallturn::test::ChildSetupFailed) GTEST_SKIP() << "cannot run as an unprivileged user";
    EXPECT_EQ(entering, 5) << "a directory that may not be entered";
    EXPECT_EQ(listing, 5) << "a directory that may be entered but not read";
}

// The parentMissing flag tells apart the two meanings of ENOENT: 2 when the parent exists, 3 when
// it does not.
struct ErrnoCase {
    int errnum;
    bool parentMissing;
    int expected;
};

void PrintTo(const ErrnoCase& c, std::ostream* os) { *os << "errno " << c.errnum << " -> " << c.expected; }

class ErrnoMapping : public ::testing::TestWithParam<ErrnoCase> {};

// The failures no test can bring about on a working disk.
TEST_P(ErrnoMapping, NeverBorrowsAnotherCodesText)
{
    EXPECT_EQ(wallturn::platform::posix::DirectoryErrorCode(GetParam().errnum, GetParam().parentMissing),
              GetParam().expected);
}

// Raw errno values can collide with the codes used here: on Linux EIO is 5 and EINTR is 4, which
// would read as denied access and too many open files. They become 21 instead, while ENOMEM passes
// through unchanged.
INSTANTIATE_TEST_SUITE_P(Errnos, ErrnoMapping, ::testing::Values(
    ErrnoCase{ENOENT, false, 2}, ErrnoCase{ENOENT, true, 3}, ErrnoCase{EPERM, false, 5},
    ErrnoCase{ENFILE, false, 4}, ErrnoCase{EIO, false, 21}, ErrnoCase{EINTR, false, 21},
    ErrnoCase{ENETDOWN, false, 21}, ErrnoCase{0, false, 21}, ErrnoCase{ENOMEM, false, ENOMEM}));

TEST_F(DirectoryServiceTest, FileExistsForAnythingThatIsNotADirectory)
{
    dir.Write("a.bmp");
    // A file whose real name contains a star, to show that the character is taken literally.
    dir.Write("*.txt");
    fs::create_directory(dir.Path() / "sub.bmp");
    fs::create_symlink("a.bmp", dir.Path() / "link.bmp");
    fs::create_symlink("nothing-here", dir.Path() / "dangling.bmp");
    fs::create_symlink("sub.bmp", dir.Path() / "linkdir.bmp");
    MakeFifo(dir.Path() / "fifo.bmp");
    // A time stamp before 1970, which no clock of the machine produced.
    const timespec longAgo[2] = {{-86400 * 365, 0}, {-86400 * 365, 0}};
    // Sets access and modification time to -31,536,000 seconds, the start of 1969 in UTC, so a
    // negative time must not read as a missing file.
    ASSERT_EQ(utimensat(AT_FDCWD, (dir.Path() / "a.bmp").c_str(), longAgo, 0), 0) << std::strerror(errno);
    const std::string base = dir.Path().string() + "/";

    EXPECT_TRUE(service->FileExists("", base + "a.bmp")) << "whatever its timestamp";
    EXPECT_TRUE(service->FileExists("", base + "link.bmp"));
    // Unlike the listing, this check accepts a FIFO; only directories and paths that lead nowhere
    // are refused.
    EXPECT_TRUE(service->FileExists("", base + "fifo.bmp"));
    EXPECT_TRUE(service->FileExists("", base + "*.txt"));
    EXPECT_FALSE(service->FileExists("", base + "*.bmp")) << "wildcards are ordinary characters";
    EXPECT_FALSE(service->FileExists("", base + "?.bmp"));
    EXPECT_FALSE(service->FileExists("", base + "sub.bmp"));
    EXPECT_FALSE(service->FileExists("", base + "linkdir.bmp"));
    EXPECT_FALSE(service->FileExists("", base + "dangling.bmp"));
    EXPECT_FALSE(service->FileExists("", base + "missing.bmp"));
    // A trailing slash asks for a directory, which a regular file is not.
    EXPECT_FALSE(service->FileExists("", base + "a.bmp/"));
    EXPECT_FALSE(service->FileExists("", ""));
    // Seven characters including the zero byte. Cut off at that byte, the path would name the
    // existing a.bmp.
    EXPECT_FALSE(service->FileExists("", base + std::string("a.bmp\0x", 7)));

    EXPECT_TRUE(service->FileExists(base, "a.bmp")) << "relative to the folder given";
    EXPECT_TRUE(service->FileExists("/nowhere", base + "a.bmp")) << "an absolute path is its own";
}

} // namespace
