/*
 * Checks a file list box against real temporary folders: which names it lists, which folder it
 * stays tied to, and when it signals a change or a click. The fixture attaches a change counter
 * and a list of click senders; tests then write files, name a folder with SetDirectory and read it
 * with Update, two separate steps. Several tests also move the process's current directory, to
 * tell the box's own folder from the process's. One table of index cases runs through both the
 * program's and the user's way of selecting.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "controls/file_list_box.h"
#include "core/errors.h"
#include "platform/platform.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using wallturn::controls::TFileListBox;
using wallturn::core::EInOutError;
using wallturn::controls::TObject;
using wallturn::test::CurrentDirectoryGuard;
using wallturn::test::TempDir;
using Names = std::vector<std::string>;

namespace {

class FileListBoxTest : public ::testing::Test {
protected:
    FileListBoxTest()
    {
        changed = box.Changed.Connect([this] { ++changes; });
        box.OnClick = [this](TObject* sender) { clicks.push_back(sender); };
    }

    Names Entries() const
    {
        Names names;
        for (int i = 0; i < box.Count(); ++i)
            names.push_back(box.Item(i));
        return names;
    }

    // Points the list at `folder` and reads it.
    void Show(const TempDir& folder)
    {
        box.SetDirectory(folder.WithSlash());
        box.Update();
    }

    TempDir dir;
    TempDir other;
    // Tests leave the current directory inside one of the folders above. Declared after them, the
    // guard is destroyed before they are.
    CurrentDirectoryGuard guard;
    // Must stay above the box, whose initializer dereferences it: members are initialized in
    // declaration order.
    std::unique_ptr<wallturn::platform::DirectoryService> directories = wallturn::platform::CreateDirectoryService();
    TFileListBox box{"FileListBox1", {296, 24, 193, 73}, *directories};
    int changes = 0;
    wallturn::controls::Signal<>::Connection changed;
    std::vector<TObject*> clicks;
};

TEST_F(FileListBoxTest, StartsEmptyWithTheBitmapMask)
{
    EXPECT_EQ(box.Mask(), "*.bmp");
    EXPECT_EQ(box.Count(), 0);
    EXPECT_EQ(box.ItemIndex(), -1);
    EXPECT_EQ(box.Directory(), "");
    EXPECT_TRUE(box.CanFocus());
}

TEST_F(FileListBoxTest, ListsTheDirectoryItEntered)
{
    dir.Write("b.bmp");
    dir.Write("A.BMP");
    dir.Write("c.txt");
    // Matches the mask by name but is a folder, so it must not be listed; c.txt is a file that
    // fails the mask.
    fs::create_directory(dir.Path() / "y.bmp");

    box.SetDirectory(dir.WithSlash());
    EXPECT_TRUE(fs::equivalent(box.Directory(), dir.Path()));
    EXPECT_EQ(box.Count(), 0) << "pointing at a directory does not read it yet";

    box.Update();
    EXPECT_EQ(Entries(), (Names{"A.BMP", "b.bmp"}));
    EXPECT_EQ(box.ItemIndex(), -1);
    EXPECT_GE(changes, 1);
}

TEST_F(FileListBoxTest, UpdateReadsTheDirectoryAgainAndEntersIt)
{
    dir.Write("a.bmp");
    Show(dir);
    box.SetItemIndex(0);
    dir.Write("b.bmp");
    // With the process in another folder, the second Update finds b.bmp only through the folder
    // the box remembers.
    fs::current_path(other.Path());

    box.Update();
    EXPECT_EQ(Entries(), (Names{"a.bmp", "b.bmp"}));
    EXPECT_EQ(box.ItemIndex(), -1) << "a new reading has no selection";
    EXPECT_TRUE(fs::equivalent(box.Directory(), dir.Path()));
}

TEST_F(FileListBoxTest, ListingLeavesTheProcessInItsCurrentDirectory)
{
    dir.Write("pics/sea.bmp");
    fs::current_path(other.Path());
    Show(dir);
    // A relative value is resolved against the folder already listed: the process stands in the
    // other one, which has no pics folder.
    box.SetDirectory("pics/");
    box.Update();
    EXPECT_EQ(Entries(), (Names{"sea.bmp"})) << "taken from the listed directory";
    EXPECT_TRUE(fs::equivalent(fs::current_path(), other.Path()));
    EXPECT_TRUE(fs::equivalent(box.PathOf("sea.bmp"), dir.Path() / "pics" / "sea.bmp"));
    const std::string absolute = (other.Path() / "sea.bmp").string();
    EXPECT_EQ(box.PathOf(absolute), absolute);
}

TEST_F(FileListBoxTest, RemembersARelativeDirectoryAsTheOneItEntered)
{
    dir.Write("pics/sea.bmp");
    fs::current_path(dir.Path());

    // Nothing has been listed yet, so here the relative value is resolved against the current
    // directory.
    box.SetDirectory("pics/");
    box.Update(); // would look for pics/pics/ if the relative value were kept
    EXPECT_EQ(Entries(), (Names{"sea.bmp"}));
    EXPECT_TRUE(fs::equivalent(box.Directory(), dir.Path() / "pics"));
}

TEST_F(FileListBoxTest, WithoutADirectoryListsTheCurrentOne)
{
    other.Write("here.bmp");
    fs::current_path(other.Path());
    box.SetDirectory("");
    box.Update();
    EXPECT_EQ(Entries(), (Names{"here.bmp"}));
    EXPECT_EQ(box.Directory(), "");
}

TEST_F(FileListBoxTest, EmptyDirectoryValueKeepsTheListedDirectory)
{
    dir.Write("a.bmp");
    other.Write("elsewhere.bmp");
    Show(dir);
    fs::current_path(other.Path());

    // An empty value is ignored once a folder is listed; in the test above, with none listed, it
    // leaves the current directory to be read.
    box.SetDirectory("");
    box.Update();
    EXPECT_EQ(Entries(), (Names{"a.bmp"}));
    EXPECT_TRUE(fs::equivalent(box.Directory(), dir.Path()));
}

TEST_F(FileListBoxTest, DirectoryThatCannotBeEnteredKeepsEverything)
{
    dir.Write("a.bmp");
    Show(dir);
    box.SetItemIndex(0);
    const std::string listed = box.Directory();

    try {
        box.SetDirectory(dir.WithSlash() + "missing/");
        FAIL() << "no error";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.ErrorCode(), 2);
        EXPECT_EQ(error.Message(), "File not found");
    }
    EXPECT_EQ(box.Directory(), listed);
    EXPECT_EQ(Entries(), (Names{"a.bmp"}));
    EXPECT_EQ(box.ItemIndex(), 0);
    EXPECT_TRUE(fs::equivalent(box.Directory(), dir.Path()));
}

TEST_F(FileListBoxTest, VanishedDirectoryFailsTheUpdateAndKeepsTheEntries)
{
    other.Write("gone/a.bmp");
    box.SetDirectory(other.WithSlash() + "gone/");
    box.Update();
    box.SetItemIndex(0);
    fs::current_path(dir.Path());
    fs::remove_all(other.Path() / "gone");

    try {
        box.Update();
        FAIL() << "no error";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.ErrorCode(), 2);
    }
    EXPECT_EQ(Entries(), (Names{"a.bmp"}));
    EXPECT_EQ(box.ItemIndex(), 0);
}

TEST_F(FileListBoxTest, MaskTakesSeveralPatterns)
{
    dir.Write("a.bmp");
    dir.Write("b.TXT");
    dir.Write("c.gif");
    // The order of the patterns does not order the list: *.txt comes first here, yet a.bmp is
    // listed before b.TXT.
    box.SetMask("*.txt;*.bmp");
    Show(dir);
    EXPECT_EQ(Entries(), (Names{"a.bmp", "b.TXT"}));
}

TEST_F(FileListBoxTest, ItemOutsideTheEntriesIsAnError)
{
    dir.Write("a.bmp");
    Show(dir);
    EXPECT_EQ(box.Item(0), "a.bmp");
    // With one entry only 0 is valid. The -1 that ItemIndex gives for no selection is refused as
    // well, so callers must test for it first.
    EXPECT_THROW(box.Item(1), wallturn::core::Exception);
    EXPECT_THROW(box.Item(-1), wallturn::core::Exception);
}

struct SelectCase {
    int start;     // selection before, -1 none
    int index;     // what is asked for
    int expected;  // selection after
};

void PrintTo(const SelectCase& c, std::ostream* os)
{
    *os << "from " << c.start << " select " << c.index << " -> " << c.expected;
}

class Selection : public FileListBoxTest, public ::testing::WithParamInterface<SelectCase> {
protected:
    void SetUp() override
    {
        for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
            dir.Write(name);
        Show(dir);
        box.SetItemIndex(GetParam().start);
        // Listing and the starting selection signal changes too; clearing the counter here leaves
        // only those of the step under test.
        changes = 0;
    }
};

TEST_P(Selection, ByTheProgramRaisesNoClick)
{
    box.SetItemIndex(GetParam().index);
    EXPECT_EQ(box.ItemIndex(), GetParam().expected);
    // With three entries, {1, 3, 1} asks past the last index 2: the selection stays at 1 and no
    // change is signalled.
    EXPECT_EQ(changes, GetParam().expected != GetParam().start ? 1 : 0);
    EXPECT_TRUE(clicks.empty());
}

TEST_P(Selection, ByTheUserClicksWhenItChangedAndNeverClears)
{
    box.UserSelect(GetParam().index);
    // Only -1 differs for the user: {1, -1, -1} clears the selection from the program but leaves
    // it at 1 here, with no change and no click.
    const int expected = GetParam().index == -1 ? GetParam().start : GetParam().expected;
    EXPECT_EQ(box.ItemIndex(), expected);
    if (expected != GetParam().start) {
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(clicks, std::vector<TObject*>{&box});
    } else {
        EXPECT_EQ(changes, 0);
        EXPECT_TRUE(clicks.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Indexes, Selection, ::testing::Values(
    SelectCase{-1, 0, 0}, SelectCase{0, 2, 2}, SelectCase{1, 1, 1}, SelectCase{1, -1, -1},
    SelectCase{-1, -1, -1}, SelectCase{1, 3, 1}, SelectCase{1, -2, 1}, SelectCase{-1, 99, -1}));

TEST_F(FileListBoxTest, ClickHandlerSeesTheNewSelection)
{
    dir.Write("a.bmp");
    dir.Write("b.bmp");
    Show(dir);
    std::string seen;
    // Item throws for -1, so this handler works only if the selection is already set when the
    // click is raised.
    box.OnClick = [&](TObject*) { seen = box.Item(box.ItemIndex()); };
    box.UserSelect(1);
    EXPECT_EQ(seen, "b.bmp");
}

} // namespace
