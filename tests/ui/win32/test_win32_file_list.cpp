// The options window's image list on Win32 with a folder of 2,000 bitmaps:
// every row counted, the current one selected and in view, and the far rows
// reached by a mouse click and by typed letters (real windows; Wine's
// display-less driver when cross-built). Wine takes longer to create each
// file the more the folder holds, so larger folders are left to
// bench/startup_large.py --wine.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "support/numbered_names.h"
#include "ui/win32/win32_program_fixture.h"

namespace {

using wallturn::test::MakeBitmap;
using wallturn::test::win32::Backslashed;
using wallturn::test::win32::SavedDesktopKeys;
using wallturn::test::win32::Win32ProgramTest;

constexpr int FileCount = 2000;
constexpr int CurrentNumber = 1234;
// The fixture's a.bmp and b.bmp come first in the list.
constexpr int FirstNumberedRow = 2;

std::string NameOf(int number)
{
    return wallturn::test::NumberedBitmapName(number, 4);
}

class Win32LargeFolder : public Win32ProgramTest {
protected:
    void SetUp() override
    {
        // Empty files list as any other; the two that are shown are bitmaps.
        for (int i = 0; i < FileCount; ++i) {
            const bool shown = i == CurrentNumber || i == FileCount - 1;
            images.Write(NameOf(i), shown ? MakeBitmap() : std::string());
        }
        SavedDesktopKeys::Set("wallpaper", Backslashed(images) + NameOf(CurrentNumber));
        Start();
        list = Window(Options().imageList);
        ASSERT_NE(list, nullptr);
    }

    int Selected() const { return static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0)); }
    bool InView(int row) const
    {
        RECT client;
        GetClientRect(list, &client);
        RECT item;
        if (SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)) == LB_ERR)
            return false;
        return item.top >= client.top && item.bottom <= client.bottom;
    }
    void Type(char letter) const
    {
        SendMessageA(list, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(letter)), 1);
        Pump();
    }

    HWND list = nullptr;
};

TEST_F(Win32LargeFolder, ListCountsEveryFileAndSelectsTheCurrentOneInView)
{
    const int current = FirstNumberedRow + CurrentNumber;
    ASSERT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), FileCount + 2);
    EXPECT_EQ(Options().imageList.Item(0), "a.bmp");
    EXPECT_EQ(Options().imageList.Item(current), NameOf(CurrentNumber));
    EXPECT_EQ(Options().imageList.Item(FileCount + 1), NameOf(FileCount - 1));
    EXPECT_EQ(Selected(), current);
    EXPECT_TRUE(InView(current));
    EXPECT_FALSE(InView(0));
    EXPECT_EQ(Options().rotation.CurrentFile(), NameOf(CurrentNumber));
    EXPECT_EQ(Options().rotation.Position(), current + 1);
    EXPECT_FALSE(Options().preview.Picture().Empty()) << "the preview shows the current bitmap";
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Win32LargeFolder, ClickOnTheLastRowAndTypedLettersPickFarRows)
{
    const int position = Options().rotation.Position();
    const int last = FileCount + 1;
    SendMessageA(list, LB_SETTOPINDEX, static_cast<WPARAM>(last), 0);
    ASSERT_TRUE(InView(last));
    RECT item;
    SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(last), reinterpret_cast<LPARAM>(&item));
    const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(list, WM_LBUTTONUP, 0, at);
    Pump();
    EXPECT_EQ(Selected(), last);
    EXPECT_EQ(Options().rotation.CurrentFile(), NameOf(FileCount - 1));

    // A letter goes to the next name that begins with it, round past the end.
    Type('A');
    EXPECT_EQ(Selected(), 0);
    EXPECT_EQ(Options().rotation.CurrentFile(), "a.bmp");
    Type('i');
    EXPECT_EQ(Selected(), FirstNumberedRow);
    EXPECT_EQ(Options().rotation.CurrentFile(), NameOf(0));
    Type('I');
    EXPECT_EQ(Selected(), FirstNumberedRow + 1);
    EXPECT_EQ(Options().rotation.CurrentFile(), NameOf(1));
    Type('z');
    EXPECT_EQ(Selected(), FirstNumberedRow + 1) << "no name begins with z";
    EXPECT_EQ(Options().rotation.Position(), position) << "picking an image does not move the rotation";
    EXPECT_TRUE(boxes.empty());
}

} // namespace
