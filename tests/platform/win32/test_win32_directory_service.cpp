// The directory service on the system's own directory search, path rules
// and file attributes.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/win32/win32_test_support.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using Names = std::vector<std::string>;
using wallturn::test::TempDir;
using wallturn::test::win32::Backslashed;

namespace {

// Checks the directory service on real files in a temp directory: listing by mask, resolving a
// directory to a system error code, joining a path to a folder, and testing whether a name is a
// file. Every test gets its own directory and service from the fixture, whose List helper resolves
// the directory first and lists from the result. The service takes the folder as an argument, so
// several tests read the process's current directory before and after a call and expect no change.
// The parameter tables hold one input and its expected answer per row.
std::string CurrentDirectory()
{
    char buffer[MAX_PATH + 1] = {};
    const DWORD length = GetCurrentDirectoryA(sizeof buffer, buffer);
    return std::string(buffer, length);
}

class Win32DirectoryServiceTest : public ::testing::Test {
protected:
    Names List(const std::string& mask)
    {
        std::string resolved;
        EXPECT_EQ(service->ResolveDirectory("", Backslashed(dir), resolved), 0);
        // Starts with a stray entry, so a listing that appends to the vector or leaves it alone
        // when nothing matches is noticed.
        Names names{"untouched"};
        EXPECT_EQ(service->ListFiles(resolved, mask, names), 0);
        return names;
    }

    // Replaces the file's attributes, it does not add to them. The assertion ends only this
    // helper; the calling test goes on.
    void SetAttributes(const std::string& name, DWORD attributes) const
    {
        ASSERT_TRUE(SetFileAttributesA((Backslashed(dir) + name).c_str(), attributes)) << name;
    }

    TempDir dir;
    std::unique_ptr<wallturn::platform::DirectoryService> service = wallturn::platform::CreateDirectoryService();
};

// Hidden x.bmp, system s.bmp and the directory y.bmp drop out, while read-only and archive files
// stay. Sorting by bytes would put Cave.Bmp before archived.bmp, as capitals come first there.
TEST_F(Win32DirectoryServiceTest, ListsNormalFilesAsStoredSortedWithoutRegardToCase)
{
    for (const char* name : {"b.bmp", "A.BMP", "c.txt", "Cave.Bmp", "x.bmp", "s.bmp", "z.bmp", "archived.bmp"})
        dir.Write(name);
    fs::create_directory(dir.Path() / "y.bmp");
    SetAttributes("x.bmp", FILE_ATTRIBUTE_HIDDEN);
    SetAttributes("s.bmp", FILE_ATTRIBUTE_SYSTEM);
    SetAttributes("z.bmp", FILE_ATTRIBUTE_READONLY);
    SetAttributes("archived.bmp", FILE_ATTRIBUTE_ARCHIVE);

    EXPECT_EQ(List("*.bmp"), (Names{"A.BMP", "archived.bmp", "b.bmp", "Cave.Bmp", "z.bmp"}));
}

TEST_F(Win32DirectoryServiceTest, HiddenSubDirectoryIsLeftOutToo)
{
    dir.Write("a.bmp");
    fs::create_directory(dir.Path() / "hidden.bmp");
    SetAttributes("hidden.bmp", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(List("*.bmp"), (Names{"a.bmp"}));
}

TEST_F(Win32DirectoryServiceTest, NamesThatDifferInCaseAloneKeepAFixedOrder)
{
    // One directory never holds such names on Windows, but two patterns can
    // find one file twice; both end up in one fixed place, once.
    dir.Write("a.bmp");
    dir.Write("B.bmp");
    // a.bmp is matched by all three patterns and B.bmp by two of them, yet each is expected once.
    EXPECT_EQ(List("*.bmp;a*;*.BMP"), (Names{"a.bmp", "B.bmp"}));
}

TEST_F(Win32DirectoryServiceTest, OrderIsTheLocalesComparisonOfNames)
{
    // Names where the locale's order is not the bytes' order: punctuation
    // the word sort passes over, digits, a space, letters with accents.
    const Names names{"co-op.bmp", "coop.bmp", "Coop2.bmp", "a b.bmp", "ab.bmp", "A_c.bmp", "b'c.bmp", "bc.bmp",
                      "10.bmp", "9.bmp", "\xC4rger.bmp", "Arm.bmp", "\xE9t\xE9.bmp", "ete.bmp", "Zoo.bmp"};
    for (const std::string& name : names) dir.Write(name);
    Names expected = names;
    // The expected order is computed at run time because it depends on the user's locale. A length
    // of -1 means NUL-terminated text. Names that compare equal without case fall back to their
    // bytes, so that different names never tie.
    std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
        const int order = CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1);
        return order != CSTR_EQUAL ? order == CSTR_LESS_THAN : a < b;
    });
    EXPECT_EQ(List("*.bmp"), expected);
}

// One mask, its patterns separated by semicolons, and the files it should list, in listing order.
struct MaskCase {
    const char* mask;
    Names expected;
};

void PrintTo(const MaskCase& c, std::ostream* os) { *os << "mask \"" << c.mask << '"'; }

class MaskMatching : public Win32DirectoryServiceTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(MaskMatching, ListsTheFilesOfAnyPattern)
{
    for (const char* name : {"a.bmp", "b.BMP", "c.txt", "ab.bmp", "README", "x.y.bmp"})
        dir.Write(name);
    EXPECT_EQ(List(GetParam().mask), GetParam().expected);
}

// Empty pieces between semicolons are passed over, and an empty mask lists nothing, not
// everything. "?" stands for one character here, so "?.bmp" leaves out ab.bmp. A pattern without
// wildcards, "readme", still matches without regard to case.
INSTANTIATE_TEST_SUITE_P(Patterns, MaskMatching, ::testing::Values(
    MaskCase{"*.bmp", {"a.bmp", "ab.bmp", "b.BMP", "x.y.bmp"}},
    MaskCase{"*.BMP", {"a.bmp", "ab.bmp", "b.BMP", "x.y.bmp"}},
    MaskCase{"*.bmp;*.txt", {"a.bmp", "ab.bmp", "b.BMP", "c.txt", "x.y.bmp"}},
    MaskCase{";;*.txt;", {"c.txt"}},
    MaskCase{"?.bmp", {"a.bmp", "b.BMP"}},
    MaskCase{"readme", {"README"}},
    MaskCase{"", {}},
    MaskCase{"*.gif", {}}));

TEST_F(Win32DirectoryServiceTest, EmptyDirectoryListsNothing)
{
    // List also expects the code 0, so finding no match counts as success with an emptied vector,
    // not as an error.
    EXPECT_EQ(List("*.bmp"), Names{});
}

// The codes entering a directory leaves in GetLastError (as
// SetCurrentDirectoryA does), each from a real tree: the numbers the error
// box then shows.
struct ChangeCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* label;
    // A std::string, since one row has a NUL inside that a C string would end at.
    std::string path; // relative to the temp directory
    int expected;
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.label << " -> " << c.expected; }

class ResolveDirectoryCodes : public Win32DirectoryServiceTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ResolveDirectoryCodes, ReportTheSystemsCode)
{
    dir.Write("file.txt");
    fs::create_directory(dir.Path() / "sub");

    const std::string before = CurrentDirectory();
    const std::string target = Backslashed(dir) + GetParam().path;
    std::string resolved = "untouched";
    EXPECT_EQ(service->ResolveDirectory("", target, resolved), GetParam().expected);
    // On success the directories themselves are compared, not their spelling, as rows differ in
    // slashes and a trailing separator. On failure the output string must keep its old value.
    if (GetParam().expected == 0)
        EXPECT_TRUE(fs::equivalent(resolved, dir.Path() / "sub")) << resolved;
    else
        EXPECT_EQ(resolved, "untouched") << "a failure names no directory";
    EXPECT_EQ(CurrentDirectory(), before) << "the process stays where it was";
}

// A missing last part gives "file not found", a missing part before it "path not found". A
// trailing backslash changes the code for a regular file. The 300-letter name exceeds the 255
// characters a single name may have. The NUL row is 6 bytes long and must fail although "sub", the
// part before the NUL, exists.
INSTANTIATE_TEST_SUITE_P(Paths, ResolveDirectoryCodes, ::testing::Values(
    ChangeCase{"existing", "sub", 0},
    ChangeCase{"existing_with_backslash", "sub\\", 0},
    ChangeCase{"existing_with_slash", "sub/", 0},
    ChangeCase{"missing", "nope\\", ERROR_FILE_NOT_FOUND},
    ChangeCase{"missing_inside_missing", "nope\\deeper\\", ERROR_PATH_NOT_FOUND},
    ChangeCase{"regular_file", "file.txt", ERROR_DIRECTORY},
    ChangeCase{"regular_file_with_backslash", "file.txt\\", ERROR_INVALID_NAME},
    ChangeCase{"through_a_file", "file.txt\\sub\\", ERROR_PATH_NOT_FOUND},
    ChangeCase{"missing_inside_a_file", "file.txt\\nope\\", ERROR_PATH_NOT_FOUND},
    ChangeCase{"name_too_long", std::string(300, 'n') + "\\", ERROR_FILENAME_EXCED_RANGE},
    ChangeCase{"embedded_nul", std::string("sub\0\\x", 6), ERROR_PATH_NOT_FOUND}),
    [](const auto& row) { return std::string(row.param.label); });

TEST_F(Win32DirectoryServiceTest, MissingDriveIsNotFound)
{
    const DWORD drives = GetLogicalDrives();
    char letter = 0;
    // Bit 0 of the mask is drive A, so Q is tested with bit 16. The loop stops at the first letter
    // not in use.
    for (char c = 'Q'; c <= 'Y' && !letter; ++c)
        if (!(drives & (1u << (c - 'A')))) letter = c;
    if (!letter) GTEST_SKIP() << "every drive letter from Q to Y is in use";
    const std::string before = CurrentDirectory();
    std::string resolved;
    // A missing drive gives the same code as a missing last folder, not "path not found", although
    // a folder is named below it.
    EXPECT_EQ(service->ResolveDirectory("", std::string(1, letter) + ":\\Pictures\\", resolved), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(CurrentDirectory(), before);
}

// Nothing here makes the temp directory the current one, so "sub" can be found only through the
// folder passed in.
TEST_F(Win32DirectoryServiceTest, RelativeDirectoryIsTakenFromTheFolderGiven)
{
    fs::create_directory(dir.Path() / "sub");
    const std::string folder = Backslashed(dir);
    std::string resolved;
    EXPECT_EQ(service->ResolveDirectory(folder, "nope", resolved), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(service->ResolveDirectory(folder, "nope\\deeper", resolved), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(service->ResolveDirectory(folder, "sub\\", resolved), 0);
    EXPECT_TRUE(fs::equivalent(resolved, dir.Path() / "sub"));
}

// An empty directory is a success that writes nothing, so a result of 0 does not by itself mean
// that the output string was set.
TEST_F(Win32DirectoryServiceTest, EmptyDirectoryChangesNothing)
{
    const std::string before = CurrentDirectory();
    std::string resolved = "untouched";
    EXPECT_EQ(service->ResolveDirectory(Backslashed(dir), "", resolved), 0);
    EXPECT_EQ(resolved, "untouched");
    EXPECT_EQ(CurrentDirectory(), before);
}

// Relative paths as the system takes them from a current directory that is
// the folder given.
struct JoinCase {
    const char* folder;
    const char* path;
    const char* joined;
};

class PathsInAFolder : public Win32DirectoryServiceTest, public ::testing::WithParamInterface<JoinCase> {};

// Compares text only: the test creates none of the folders, drives or shares it names.
TEST_P(PathsInAFolder, AreJoinedAsTheSystemWouldTakeThem)
{
    EXPECT_EQ(service->PathInFolder(GetParam().folder, GetParam().path), GetParam().joined);
}

// A path starting with one backslash keeps just the folder's drive or share. "c:sea.bmp" names the
// folder's own drive, whatever the case, and is joined to it; "D:sea.bmp" names another and comes
// back unchanged. "C:\" gains no second backslash, and an empty folder or path adds nothing.
INSTANTIATE_TEST_SUITE_P(Paths, PathsInAFolder, ::testing::Values(
    JoinCase{"C:\\Pics", "sea.bmp", "C:\\Pics\\sea.bmp"},
    JoinCase{"C:\\", "sea.bmp", "C:\\sea.bmp"},
    JoinCase{"C:\\Pics", "sub\\sea.bmp", "C:\\Pics\\sub\\sea.bmp"},
    JoinCase{"C:\\Pics", "D:\\sea.bmp", "D:\\sea.bmp"},
    JoinCase{"C:\\Pics", "\\\\host\\share\\sea.bmp", "\\\\host\\share\\sea.bmp"},
    JoinCase{"C:\\Pics", "\\Art\\sea.bmp", "C:\\Art\\sea.bmp"},
    JoinCase{"\\\\host\\share\\Pics", "\\Art\\sea.bmp", "\\\\host\\share\\Art\\sea.bmp"},
    JoinCase{"C:\\Pics", "c:sea.bmp", "C:\\Pics\\sea.bmp"},
    JoinCase{"C:\\Pics", "D:sea.bmp", "D:sea.bmp"},
    JoinCase{"", "sea.bmp", "sea.bmp"},
    JoinCase{"C:\\Pics", "", ""}));

// The path box's test, the system's find-first-file lookup: something that
// exists and is no directory; a name with wildcards passes when its first
// match is a file.
struct ExistsCase {
    const char* label;
    std::string path; // relative to the temp directory, or to the folder given when `relative`
    bool expected;
    bool relative = false;
};

void PrintTo(const ExistsCase& c, std::ostream* os) { *os << c.label << " -> " << c.expected; }

class FileExistsCases : public Win32DirectoryServiceTest, public ::testing::WithParamInterface<ExistsCase> {};

TEST_P(FileExistsCases, AnswerForTheName)
{
    dir.Write("sea.bmp");
    dir.Write("hidden.bmp");
    dir.Write("locked.bmp");
    fs::create_directory(dir.Path() / "sub.bmp");
    SetAttributes("hidden.bmp", FILE_ATTRIBUTE_HIDDEN);
    SetAttributes("locked.bmp", FILE_ATTRIBUTE_READONLY);
    const std::string before = CurrentDirectory();
    // A relative row passes the bare name, which has to be looked up in the folder given; the
    // other rows pass a full path beside the same folder.
    const std::string path = GetParam().relative ? GetParam().path : Backslashed(dir) + GetParam().path;
    EXPECT_EQ(service->FileExists(Backslashed(dir), path), GetParam().expected) << path;
    EXPECT_EQ(CurrentDirectory(), before);
}

// Hidden files count here although the listing leaves them out. "the_folder_itself" becomes the
// temp directory's path with its trailing backslash, while "empty" passes no path at all. The NUL
// row is 9 bytes and must fail although sea.bmp, the part before the NUL, exists.
INSTANTIATE_TEST_SUITE_P(Names, FileExistsCases, ::testing::Values(
    ExistsCase{"file", "sea.bmp", true},
    ExistsCase{"other_case", "SEA.BMP", true},
    ExistsCase{"hidden_file", "hidden.bmp", true},
    ExistsCase{"read_only_file", "locked.bmp", true},
    ExistsCase{"relative_name", "sea.bmp", true, true},
    ExistsCase{"directory", "sub.bmp", false},
    ExistsCase{"directory_with_backslash", "sub.bmp\\", false},
    ExistsCase{"the_folder_itself", "", false},
    ExistsCase{"missing", "gone.bmp", false},
    ExistsCase{"wildcard_matching_a_file", "se*.bmp", true},
    ExistsCase{"question_mark_matching_a_file", "se?.bmp", true},
    ExistsCase{"wildcard_matching_a_directory", "su*.bmp", false},
    ExistsCase{"wildcard_matching_nothing", "*.gif", false},
    ExistsCase{"relative_wildcard", "s?a.*", true, true},
    ExistsCase{"empty", "", false, true},
    ExistsCase{"embedded_nul", std::string("sea.bmp\0x", 9), false}),
    [](const auto& row) { return std::string(row.param.label); });

// The path box's test refuses a file whose last-write time has no MS-DOS
// date, as the lookup's time stamp is taken as one.
struct WrittenCase {
    const char* label;
    WORD year;
    bool exists;
};

class LastWriteYears : public Win32DirectoryServiceTest, public ::testing::WithParamInterface<WrittenCase> {};

TEST_P(LastWriteYears, DecideWhetherTheFileCounts)
{
    const std::string path = Backslashed(dir) + "dated.bmp";
    dir.Write("dated.bmp");
    // The middle of June at noon, so that no time zone shift can move the date into another year.
    SYSTEMTIME when{};
    when.wYear = GetParam().year;
    when.wMonth = 6;
    when.wDay = 15;
    when.wHour = 12;
    FILETIME written{};
    ASSERT_TRUE(SystemTimeToFileTime(&when, &written));
    // Opened for writing attributes alone, which is all that SetFileTime needs.
    HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The null arguments leave the creation and access times as they are. The result is kept and
    // checked after the handle is closed, so a failure does not leave the file open.
    const BOOL set = SetFileTime(file, nullptr, nullptr, &written);
    CloseHandle(file);
    ASSERT_TRUE(set);
    EXPECT_EQ(service->FileExists("", path), GetParam().exists);
    EXPECT_EQ(service->FileExists("", Backslashed(dir) + "dated.*"), GetParam().exists) << "found by a pattern";
}

// An MS-DOS date stores the year in 7 bits counted from 1980, so it reaches 1980 + 127 = 2107. The
// rows take both ends of that range and a year beyond each.
INSTANTIATE_TEST_SUITE_P(Years, LastWriteYears, ::testing::Values(
    WrittenCase{"before_1980", 1975, false},
    WrittenCase{"in_1980", 1980, true},
    WrittenCase{"in_2024", 2024, true},
    WrittenCase{"in_2107", 2107, true},
    WrittenCase{"after_2107", 2110, false}),
    [](const auto& row) { return std::string(row.param.label); });

// A name the ANSI code page cannot spell names no file the program could
// open: it is left out of the list, and the others are listed as ever.
TEST_F(Win32DirectoryServiceTest, NamesTheAnsiCodePageCannotSpellAreLeftOut)
{
    dir.Write("plain.bmp");
    const std::wstring folder = std::filesystem::path(Backslashed(dir)).wstring();
    // The second name is split in two literals because b and c are hexadecimal digits and would
    // otherwise be read as part of the escape.
    for (const wchar_t* name : {L"\x65e5\x672c.bmp", L"\x0101" L"bc.bmp", L"caf\x00e9.bmp"}) {
        // The wide call is needed to create names that the ANSI calls cannot spell.
        HANDLE file = CreateFileW((folder + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
    }
    // The expected list spells the accented letter as the single byte E9, which holds only in a
    // code page that puts it there.
    ASSERT_EQ(GetACP(), 1252u) << "the cases are chosen for the Western code page";
    // Japanese letters, and a Latin letter with a look-alike ("a" for a
    // macron a) are left out; an accented letter of the code page stays.
    EXPECT_EQ(List("*.bmp"), (Names{"caf\xe9.bmp", "plain.bmp"}));
}

} // namespace
