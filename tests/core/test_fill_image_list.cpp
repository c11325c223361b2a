// The catalogue build: the image list reads the image directory, the
// catalogue copies it, and the current image is looked up in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "core/errors.h"
#include "rotation_fixture.h"
#include "support/child_process.h"

namespace fs = std::filesystem;
using wallturn::core::EInOutError;
using Names = std::vector<std::string>;

namespace {

// Builds the catalogue from real files in a temporary directory and checks that the list control,
// the catalogue, the current image and the position agree afterwards. Fill sets the folder and the
// current image, then FillImageList reads the folder into the list, copies the list and looks the
// image up by name. Position counts from 1, with 0 for a name that was not found and -1 when there
// is no usable catalogue. A failing fill has to leave the earlier list and catalogue as they were.
class FillImageList : public wallturn::test::RotationFixture {};

TEST_F(FillImageList, ListsTheNormalBitmapFilesIntoListAndCatalogue)
{
    dir.Write("b.bmp");
    dir.Write("A.BMP");
    // This and the next two entries must be left out, each for its own reason: another extension,
    // a name that starts with a full stop, and a directory named like a bitmap.
    dir.Write("c.txt");
    dir.Write(".x.bmp");
    fs::create_directory(dir.Path() / "y.bmp");
    dir.Write("z.bmp");
    // Read-only for everyone, and still listed.
    fs::permissions(dir.Path() / "z.bmp", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    rotation.CountDownFrom(7);

    Fill(Folder(), "b.bmp");

    EXPECT_EQ(rotation.Catalogue(), (Names{"A.BMP", "b.bmp", "z.bmp"}));
    EXPECT_EQ(ListEntries(), rotation.Catalogue());
    // Position counts from 1 and ItemIndex from 0, so both point at "b.bmp".
    EXPECT_EQ(rotation.Position(), 2);
    EXPECT_EQ(list.ItemIndex(), 1);
    EXPECT_EQ(rotation.CurrentFile(), "b.bmp");
    EXPECT_TRUE(fs::equivalent(list.Directory(), dir.Path())) << "the list keeps the directory it lists";
    EXPECT_EQ(rotation.MinutesLeft(), 7) << "the countdown is not the fill's business";
    EXPECT_TRUE(desktop.calls.empty());
    EXPECT_TRUE(profiles.writes.empty());
}

struct LookupCase {
    const char* current;
    // Counted from 1; 0 means the name was not in the catalogue.
    int position;
    // Counted from 0, so a failed lookup also selects the first entry.
    int selected;
    const char* currentAfter;
};

// Found by GoogleTest through argument-dependent lookup, so it has to stay in the namespace of the
// type it prints.
void PrintTo(const LookupCase& c, std::ostream* os) { *os << "current \"" << c.current << '"'; }

class CurrentImageLookup : public FillImageList, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(CurrentImageLookup, FindsItByExactNameOrFallsBackToTheFirstEntry)
{
    for (const char* name : {"Forest.bmp", "b.bmp", "A.BMP"})
        dir.Write(name);
    Fill(Folder(), GetParam().current);
    // Sorted without regard to case; by character code "Forest.bmp" would come before "b.bmp".
    EXPECT_EQ(rotation.Catalogue(), (Names{"A.BMP", "b.bmp", "Forest.bmp"}));
    EXPECT_EQ(rotation.Position(), GetParam().position);
    EXPECT_EQ(list.ItemIndex(), GetParam().selected);
    EXPECT_EQ(rotation.CurrentFile(), GetParam().currentAfter);
}

// The position tells a match on the first entry from the fallback to it: "A.BMP" gives 1, while
// "FOREST.BMP" gives 0, though both end with entry 0 selected and "A.BMP" as the current image.
INSTANTIATE_TEST_SUITE_P(Cases, CurrentImageLookup, ::testing::Values(
    LookupCase{"A.BMP", 1, 0, "A.BMP"},
    LookupCase{"b.bmp", 2, 1, "b.bmp"},
    LookupCase{"Forest.bmp", 3, 2, "Forest.bmp"},
    LookupCase{"FOREST.BMP", 0, 0, "A.BMP"}, // case counts in the lookup
    LookupCase{"gone.bmp", 0, 0, "A.BMP"},
    LookupCase{"", 0, 0, "A.BMP"}));

TEST_F(FillImageList, DirectoryWithoutBitmapsEmptiesTheCatalogue)
{
    dir.Write("full/a.bmp");
    dir.Write("empty/notes.txt");
    fs::create_directory(dir.Path() / "empty/sub.bmp");
    // Fills from a folder with a bitmap first, so that the second fill has something to clear.
    Fill(Folder() + "full/", "a.bmp");
    ASSERT_EQ(rotation.Position(), 1);

    Fill(Folder() + "empty/", "a.bmp");
    EXPECT_TRUE(rotation.Catalogue().empty());
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.ItemIndex(), -1);
    EXPECT_EQ(rotation.CurrentFile(), "");
    // An empty catalogue gives -1, not the 0 of a name that is missing from a filled one.
    EXPECT_EQ(rotation.Position(), -1);
}

struct FailureCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* label;
    const char* path; // under the temp directory
    int code;
    const char* message;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.path << " -> " << c.code; }

class FailedFill : public FillImageList, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailedFill, KeepsCatalogueListAndCurrentImage)
{
    dir.Write("good/a.bmp");
    dir.Write("good/b.bmp");
    dir.Write("file.bmp");
    // Selects "b.bmp", the second entry, so a list that was reset would show up as an index other
    // than 1.
    Fill(Folder() + "good/", "b.bmp");
    const Names before = rotation.Catalogue();
    const std::string listed = list.Directory();

    rotation.SetImageFolder(Folder() + GetParam().path);
    // A choice made after the good fill. It must survive the failure, although it is in no
    // catalogue.
    rotation.ChooseListedPicture("picked.bmp");
    // One minute is left, so a tick that still counted down would show in MinutesLeft.
    rotation.CountDownFrom(1);
    try {
        rotation.FillImageList();
        // Reached only if nothing was thrown; it records a failure and returns from the test.
        FAIL() << "no error";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.ErrorCode(), GetParam().code);
        EXPECT_EQ(error.Message(), GetParam().message);
    }
    // Marks the kept catalogue as not usable for rotating, which is why the tick below does
    // nothing.
    EXPECT_EQ(rotation.Position(), -1);
    EXPECT_EQ(rotation.Catalogue(), before);
    EXPECT_EQ(rotation.CurrentFile(), "picked.bmp");
    EXPECT_EQ(ListEntries(), before);
    EXPECT_EQ(list.ItemIndex(), 1);
    EXPECT_EQ(list.Directory(), listed);
    EXPECT_TRUE(fs::equivalent(list.Directory(), dir.Path() / "good"));

    rotation.Tick();
    EXPECT_EQ(rotation.MinutesLeft(), 1) << "the rotation idles until a fill succeeds";
    EXPECT_TRUE(desktop.calls.empty());
}

// Code 2 needs an existing parent folder without the named entry. A missing parent, or a plain
// file where a directory is expected, gives code 3.
INSTANTIATE_TEST_SUITE_P(Directories, FailedFill, ::testing::Values(
    FailureCase{"missing", "missing/", 2, "File not found"},
    FailureCase{"missing_parent", "missing/deeper/", 3, "Invalid filename"},
    FailureCase{"a_file", "file.bmp/", 3, "Invalid filename"}),
    [](const auto& row) { return std::string(row.param.label); });

// Permissions do not stop root, so the failing fill runs as an unprivileged
// user in a child; it reports the error code, or 200 and up for a broken rule.
TEST_F(FillImageList, UnreadableDirectoryIsAccessDenied)
{
    // Lets the unprivileged child pass through the temporary directory; otherwise it would be
    // stopped here and not at the folders under test.
    fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    dir.Write("good/a.bmp");
    fs::create_directory(dir.Path() / "locked");
    dir.Write("enter-only/b.bmp");
    fs::permissions(dir.Path() / "locked", fs::perms::none);
    // Execute without read permission: the directory can be passed through, but its names cannot
    // be listed.
    fs::permissions(dir.Path() / "enter-only", fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
    // Filled in the parent, so the child starts with a known catalogue that it can check
    // afterwards.
    Fill(Folder() + "good/", "a.bmp");

    auto failingFill = [&](const std::string& directory) {
        return wallturn::test::RunInChild([&] {
            try {
                Fill(directory, "a.bmp");
                // No error was raised; 201 below means that the old catalogue was lost or the
                // position was not -1.
                return 200;
            } catch (const EInOutError& error) {
                if (rotation.Catalogue() != Names{"a.bmp"} || rotation.Position() != -1) return 201;
                return error.ErrorCode();
            }
        }, true);
    };
    const int locked = failingFill(Folder() + "locked/");
    const int enterOnly = failingFill(Folder() + "enter-only/");
    // Checked before the expectations, so a missing setup skips the test and does not fail it.
    if (locked == wallturn::test::ChildSetupFailed) GTEST_SKIP() << "cannot run as an unprivileged user";
    EXPECT_EQ(locked, 5) << "a directory that may not be entered";
    EXPECT_EQ(enterOnly, 5) << "a directory that may be entered but not read";
}

TEST_F(FillImageList, EmptyImageDirectoryListsTheCurrentDirectoryAtFirst)
{
    dir.Write("here.bmp");
    fs::current_path(dir.Path());
    Fill("", "");
    EXPECT_EQ(rotation.Catalogue(), Names{"here.bmp"});
    EXPECT_EQ(rotation.CurrentFile(), "here.bmp");
    // With no image folder set, the path is the bare file name.
    EXPECT_EQ(rotation.WallpaperPath(), "here.bmp") << "names relative to the listed directory";
}

TEST_F(FillImageList, EmptyImageDirectoryListsTheDirectoryListedLast)
{
    dir.Write("first/a.bmp");
    dir.Write("elsewhere/b.bmp");
    Fill(Folder() + "first/", "a.bmp");
    // Added after the first fill, so it can appear only if the directory is read again.
    dir.Write("first/c.bmp");
    // Makes the current directory differ from the one listed last; falling back to the current one
    // would list "b.bmp".
    fs::current_path(dir.Path() / "elsewhere");

    Fill("", "a.bmp");
    EXPECT_EQ(rotation.Catalogue(), (Names{"a.bmp", "c.bmp"})) << "read again, not the old snapshot";
    EXPECT_TRUE(fs::equivalent(list.Directory(), dir.Path() / "first"));
}

} // namespace
