/*
 * Checks how a path is cut into directory and name and how the two are put together again. The
 * caller passes the delimiters as a set of characters, so the Windows and the Linux rules can both
 * run on one platform. The cut falls just after the last delimiter, which stays with the
 * directory, and joining adds a delimiter where one is missing.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/path_split.h"

using wallturn::core::DirectoryPart;
using wallturn::core::JoinPath;
using wallturn::core::NamePart;

namespace {

// Each character is a delimiter by itself. A forward slash is not in this set, so
// C:/Pictures/sea.bmp is cut after the colon.
constexpr const char* Windows = "\\:";
constexpr const char* Linux = "/";

struct SplitCase {
    const char* delimiters;
    const char* path;
    const char* directory;
    const char* name;
};

class PathSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(PathSplit, SplitsAtTheLastDelimiter)
{
    const SplitCase& c = GetParam();
    EXPECT_EQ(DirectoryPart(c.path, c.delimiters), c.directory);
    EXPECT_EQ(NamePart(c.path, c.delimiters), c.name);
}

INSTANTIATE_TEST_SUITE_P(WindowsSet, PathSplit, ::testing::Values(
    SplitCase{Windows, "C:\\Pictures\\sea.bmp", "C:\\Pictures\\", "sea.bmp"},
    SplitCase{Windows, "sea.bmp", "", "sea.bmp"},
    SplitCase{Windows, "C:sea.bmp", "C:", "sea.bmp"},
    SplitCase{Windows, "C:/Pictures/sea.bmp", "C:", "/Pictures/sea.bmp"},
    SplitCase{Windows, "", "", ""},
    SplitCase{Windows, "C:\\Pictures\\", "C:\\Pictures\\", ""},
    SplitCase{Windows, "\\\\server\\share\\a.bmp", "\\\\server\\share\\", "a.bmp"}));

INSTANTIATE_TEST_SUITE_P(LinuxSet, PathSplit, ::testing::Values(
    SplitCase{Linux, "/home/ann/Pictures/sea.bmp", "/home/ann/Pictures/", "sea.bmp"},
    SplitCase{Linux, "sea.bmp", "", "sea.bmp"},
    SplitCase{Linux, "/sea.bmp", "/", "sea.bmp"},
    SplitCase{Linux, "/pics/C:sea.bmp", "/pics/", "C:sea.bmp"},
    SplitCase{Linux, "/pics/back\\slash.bmp", "/pics/", "back\\slash.bmp"},
    SplitCase{Linux, "C:\\Pictures\\sea.bmp", "", "C:\\Pictures\\sea.bmp"},
    SplitCase{Linux, "/pics/", "/pics/", ""}));

// A name of 300 characters comes back with 255, with or without a directory before it, while the
// directory part is unaffected. For such names the two parts no longer add up to the path.
TEST(PathSplit, NamePartIsCutTo255Characters)
{
    const std::string longName(300, 'n');
    EXPECT_EQ(NamePart("C:\\" + longName, Windows), std::string(255, 'n'));
    EXPECT_EQ(NamePart(longName, Linux), std::string(255, 'n'));
    EXPECT_EQ(DirectoryPart("/d/" + longName, Linux), "/d/");
}

struct JoinCase {
    const char* delimiters;
    const char* directory;
    const char* name;
    const char* path;
};

class PathJoin : public ::testing::TestWithParam<JoinCase> {};

TEST_P(PathJoin, PutsOneDelimiterWhereTheDirectoryLacksIt)
{
    const JoinCase& c = GetParam();
    EXPECT_EQ(JoinPath(c.directory, c.name, c.delimiters), c.path);
}

// C: already ends in a delimiter and gets none, while C:\Pictures gets the backslash, the first
// character of the set. An empty directory or an empty name adds nothing.
INSTANTIATE_TEST_SUITE_P(Table, PathJoin, ::testing::Values(
    JoinCase{Windows, "C:\\Pictures\\", "sea.bmp", "C:\\Pictures\\sea.bmp"},
    JoinCase{Windows, "C:\\Pictures", "sea.bmp", "C:\\Pictures\\sea.bmp"},
    JoinCase{Windows, "C:", "sea.bmp", "C:sea.bmp"},
    JoinCase{Windows, "", "sea.bmp", "sea.bmp"},
    JoinCase{Windows, "C:\\Pictures", "", "C:\\Pictures"},
    JoinCase{Windows, "", "", ""},
    JoinCase{Linux, "/pics/", "sea.bmp", "/pics/sea.bmp"},
    JoinCase{Linux, "/pics", "sea.bmp", "/pics/sea.bmp"},
    JoinCase{Linux, "/pics", "", "/pics"}));

} // namespace
