// The Win32 window stays live while a 400 MB picture (10000 x 10000, 32 bits
// a pixel with colour masks, in a sparse file) is read for its preview: at
// start with it current, and after a click on its row. The message loop
// never stalls for long, a click made meanwhile is answered at once, and a
// click on another row shows that row's picture and never the large one
// (real windows; Wine's display-less driver when cross-built).
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "support/sparse_bitmap.h"
#include "ui/win32/win32_program_fixture.h"

namespace {

using wallturn::test::MakeBitmap;
using wallturn::test::win32::Backslashed;
using wallturn::test::win32::SavedDesktopKeys;
using wallturn::test::win32::Win32ProgramTest;
using Clock = std::chrono::steady_clock;

// What no click may wait for the window, on a loaded machine too.
constexpr long long AnswerMs = 250;
// How long the large picture may take to be read and shown.
constexpr std::chrono::milliseconds ReadTime{30000};

long long Since(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The longest the message loop went without running a 5 ms timer, while
// it runs.
class StallMeter {
public:
    StallMeter() : start_(Clock::now())
    {
        running = this;
        timer_ = SetTimer(nullptr, 0, 5, &Tick);
    }
    ~StallMeter()
    {
        KillTimer(nullptr, timer_);
        running = nullptr;
    }
    StallMeter(const StallMeter&) = delete;
    StallMeter& operator=(const StallMeter&) = delete;

    long long LongestMs() const { return std::max(longest_, NowMs() - last_); }
    long long NowMs() const { return Since(start_); }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        if (running == nullptr) return;
        const long long now = running->NowMs();
        running->longest_ = std::max(running->longest_, now - running->last_);
        running->last_ = now;
    }

    inline static StallMeter* running = nullptr;
    Clock::time_point start_;
    UINT_PTR timer_ = 0;
    long long last_ = 0;
    long long longest_ = 0;
};

class Win32LargePreview : public Win32ProgramTest {
protected:
    Win32LargePreview()
    {
        // The fixture's a.bmp and b.bmp, then big.bmp, in the list.
        images.Write("b.bmp", MakeBitmap({.width = 3, .height = 2, .colour = [](int, int) { return 0xC08020u; }}));
        wallturn::test::WriteSparseBitmap(images.Path() / "big.bmp");
    }

    // Runs the message loop until `atMs` on the meter's clock, then clicks
    // the check box, as the user's next click: how long after `atMs` it
    // was answered.
    long long ClickCheckBoxAt(const StallMeter& meter, long long atMs)
    {
        PumpUntil([&] { return meter.NowMs() >= atMs; }, ReadTime);
        const bool checked = Options().tileCheckBox.Checked();
        SendMessageA(Window(Options().tileCheckBox), BM_CLICK, 0, 0);
        EXPECT_NE(Options().tileCheckBox.Checked(), checked) << "the click was not taken";
        return meter.NowMs() - atMs;
    }
    void ClickRow(int row)
    {
        HWND list = Window(Options().imageList);
        RECT item;
        ASSERT_NE(SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)), LB_ERR);
        const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
        SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(list, WM_LBUTTONUP, 0, at);
    }
    // Started with a small picture current and its preview in place.
    void StartOnASmallPicture()
    {
        SavedDesktopKeys::Set("wallpaper", Backslashed(images) + "a.bmp");
        Start();
        ASSERT_TRUE(PumpUntil([&] { return Options().preview.Picture().Graphic() != nullptr; }, ReadTime));
        changes = Options().preview.Picture().Changed.Connect([this] { ++shownPictures; });
    }

    int shownPictures = 0;
    wallturn::controls::Signal<>::Connection changes;
};

TEST_F(Win32LargePreview, CurrentAtStartItHoldsUpNoClick)
{
    SavedDesktopKeys::Set("wallpaper", Backslashed(images) + "big.bmp");
    program = std::make_unique<wallturn::ui::Win32Program>(
        toolkit, "Wallturn",
        wallturn::app::ProgramServices{*profiles, *directories, desktop, clock, pictures,
                                       wallturn::platform::PathDelimiters()});
    program->Show();
    const StallMeter meter;
    const long long clickWait = ClickCheckBoxAt(meter, 20);
    ASSERT_TRUE(PumpUntil([&] { return Options().preview.Picture().Graphic() != nullptr; }, ReadTime));
    std::printf("start: a click waited %lld ms; the longest stall of the message loop: %lld ms\n", clickWait,
                meter.LongestMs());
    EXPECT_LT(clickWait, AnswerMs);
    EXPECT_LT(meter.LongestMs(), AnswerMs);
    EXPECT_EQ(Options().rotation.CurrentFile(), "big.bmp");
    EXPECT_EQ(Options().preview.Picture().Width(), 267);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Win32LargePreview, AClickOnItsRowHoldsUpNoClick)
{
    StartOnASmallPicture();
    const StallMeter meter;
    ClickRow(2); // big.bmp
    EXPECT_EQ(Options().rotation.CurrentFile(), "big.bmp");
    const long long clickWait = ClickCheckBoxAt(meter, meter.NowMs() + 30);
    ASSERT_TRUE(PumpUntil([&] { return shownPictures > 0; }, ReadTime));
    std::printf("row click: the next click waited %lld ms; the longest stall of the message loop: %lld ms\n",
                clickWait, meter.LongestMs());
    EXPECT_LT(clickWait, AnswerMs);
    EXPECT_LT(meter.LongestMs(), AnswerMs);
    EXPECT_EQ(shownPictures, 1);
    EXPECT_TRUE(boxes.empty());
}

// The large row, then soon another: the other's click is answered at once,
// its picture shows soon after, and the large picture never shows.
TEST_F(Win32LargePreview, AClickOnAnotherRowSupersedesIt)
{
    StartOnASmallPicture();
    const StallMeter meter;
    ClickRow(2); // big.bmp
    const long long due = meter.NowMs() + 30;
    PumpUntil([&] { return meter.NowMs() >= due; }, ReadTime);
    ClickRow(1); // b.bmp
    const long long clickWait = meter.NowMs() - due;
    EXPECT_EQ(Options().rotation.CurrentFile(), "b.bmp");
    ASSERT_TRUE(PumpUntil([&] { return shownPictures > 0; }, ReadTime));
    const long long shownAfter = meter.NowMs() - due;
    // The large one's result, had it been handed back, would have come
    // first; a little more of the loop shows nothing else comes.
    PumpUntil([] { return false; }, std::chrono::milliseconds(100));
    std::printf("another row: its click waited %lld ms, its picture came %lld ms after it was due\n", clickWait,
                shownAfter);
    EXPECT_LT(clickWait, AnswerMs);
    EXPECT_LT(shownAfter, AnswerMs);
    EXPECT_LT(meter.LongestMs(), AnswerMs);
    EXPECT_EQ(shownPictures, 1) << "only b.bmp's picture was shown";
    EXPECT_EQ(Options().preview.Picture().Width(), 267);
    EXPECT_TRUE(boxes.empty());
}

} // namespace
