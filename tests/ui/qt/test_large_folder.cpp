// The options window on a folder of 100,000 bitmaps: the list shows every
// name in order, selects the current one and scrolls it into view, and a
// click or a key on a far row previews that row's picture.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QListView>

#include <filesystem>
#include <string>

#include "qt_program_fixture.h"
#include "support/bitmap_files.h"
#include "support/numbered_names.h"

namespace {

using namespace wallturn;

constexpr int FileCount = 100000;
constexpr int CurrentRow = 61803;

std::string NameOf(int number)
{
    return test::NumberedBitmapName(number, 6);
}

std::string Plain(std::uint32_t rgb)
{
    test::BitmapLayout layout;
    layout.width = 3;
    layout.height = 2;
    layout.colour = [rgb](int, int) { return rgb; };
    return test::MakeBitmap(layout);
}

constexpr std::uint32_t Grey = 0x808080;
constexpr std::uint32_t CurrentColour = 0x2040C0;
constexpr std::uint32_t LastColour = 0xC08020;

class LargeFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every other file is a link to a grey bitmap, so the folder costs a
        // few pictures of disk; the current and the last have colours of
        // their own. A file system allows some tens of thousands of links to
        // one file, so each grey file takes at most LinksPerFile.
        constexpr int LinksPerFile = 30000;
        std::filesystem::path grey;
        for (int i = 0; i < FileCount; ++i) {
            if (i % LinksPerFile == 0) grey = f.images.Write(".grey" + std::to_string(i), Plain(Grey));
            if (i == CurrentRow || i == FileCount - 1) continue;
            const std::filesystem::path link = f.images.Path() / NameOf(i);
            ASSERT_EQ(::link(grey.c_str(), link.c_str()), 0) << link;
        }
        f.images.Write(NameOf(CurrentRow), Plain(CurrentColour));
        f.images.Write(NameOf(FileCount - 1), Plain(LastColour));
        f.Wallpaper(NameOf(CurrentRow));
        f.Start();
        list = f.As<QListView>(f.Options().imageList);
        ASSERT_NE(list, nullptr);
    }

    std::string RowText(int row) const { return list->model()->index(row, 0).data().toString().toStdString(); }
    bool RowSelected(int row) const { return list->selectionModel()->isSelected(list->model()->index(row, 0)); }
    bool RowVisible(int row) const
    {
        return list->viewport()->rect().intersects(list->visualRect(list->model()->index(row, 0)));
    }
    // What the preview shows in its middle, once its picture is read.
    QColor PreviewColour()
    {
        EXPECT_TRUE(f.WaitForPreview());
        return f.WidgetOf(f.Options().preview)->grab().toImage().pixelColor(133, 100);
    }

    test::QtProgramFixture f;
    QListView* list = nullptr;
};

TEST_F(LargeFolder, ListShowsEveryNameInOrderWithTheCurrentOneSelectedAndInView)
{
    app::TWallturnOptions& o = f.Options();
    ASSERT_EQ(list->model()->rowCount(), FileCount);
    EXPECT_EQ(RowText(0), NameOf(0));
    EXPECT_EQ(RowText(CurrentRow), NameOf(CurrentRow));
    EXPECT_EQ(RowText(FileCount - 1), NameOf(FileCount - 1));

    EXPECT_EQ(o.rotation.CurrentFile(), NameOf(CurrentRow));
    EXPECT_EQ(o.rotation.Position(), CurrentRow + 1);
    EXPECT_EQ(o.imageList.ItemIndex(), CurrentRow);
    EXPECT_TRUE(RowSelected(CurrentRow));
    EXPECT_EQ(list->selectionModel()->selectedIndexes().size(), 1);
    EXPECT_TRUE(RowVisible(CurrentRow));
    EXPECT_FALSE(RowVisible(0));
    EXPECT_EQ(PreviewColour(), QColor(CurrentColour));
    EXPECT_EQ(o.rotation.Catalogue().size(), static_cast<std::size_t>(FileCount));
    EXPECT_EQ(o.rotation.Catalogue()[FileCount - 1], NameOf(FileCount - 1));
}

TEST_F(LargeFolder, ClickAndKeysOnFarRowsPreviewThemAndLeaveThePosition)
{
    app::TWallturnOptions& o = f.Options();
    list->scrollToBottom();
    const QRect last = list->visualRect(list->model()->index(FileCount - 1, 0));
    ASSERT_TRUE(list->viewport()->rect().contains(last.center()));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, last.center());
    EXPECT_EQ(o.rotation.CurrentFile(), NameOf(FileCount - 1));
    EXPECT_TRUE(RowSelected(FileCount - 1));
    EXPECT_FALSE(RowSelected(CurrentRow));
    EXPECT_EQ(PreviewColour(), QColor(LastColour));

    f.Press(Qt::Key_Home);
    EXPECT_EQ(o.rotation.CurrentFile(), NameOf(0));
    EXPECT_TRUE(RowVisible(0));
    EXPECT_EQ(PreviewColour(), QColor(Grey));

    f.Press(Qt::Key_End);
    EXPECT_EQ(o.rotation.CurrentFile(), NameOf(FileCount - 1));
    EXPECT_TRUE(RowVisible(FileCount - 1));
    EXPECT_EQ(PreviewColour(), QColor(LastColour));
    EXPECT_EQ(o.rotation.Position(), CurrentRow + 1) << "a pick in the list does not move the rotation";

    // The next change in order goes on after the old position.
    o.rotation.SetOrder(core::Order::InOrder);
    o.rotation.CountDownFrom(1);
    o.rotation.Tick();
    EXPECT_EQ(o.rotation.CurrentFile(), NameOf(CurrentRow + 1));
    EXPECT_TRUE(RowSelected(FileCount - 1)) << "the tick does not move the list";
}

} // namespace
