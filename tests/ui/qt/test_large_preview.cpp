// The window stays live while a 400 MB picture (10000 x 10000, 32 bits a
// pixel with colour masks, in a sparse file) is read for its preview: at
// start with it current, and after a click on its row. The event loop never
// stalls for long, a click made meanwhile is answered at once, and a click
// on another row shows that row's picture and never the large one.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEvent>
#include <QListView>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "qt_program_fixture.h"
#include "support/bitmap_files.h"
#include "support/sparse_bitmap.h"
#include "ui/qt/qt_picture_decoder.h"

namespace {

using namespace wallturn;

// What no click may wait for the window, on a loaded machine too.
constexpr qint64 AnswerMs = 250;
// How long the large picture may take to be read and shown.
constexpr int ReadMs = 30000;

// The longest the event loop went without running a 5 ms timer, counted
// from Count on.
class StallMeter {
public:
    StallMeter()
    {
        clock_.start();
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.elapsed();
            if (from_ >= 0) longest_ = std::max(longest_, now - std::max(last_, from_));
            last_ = now;
        });
        timer_.start(5);
    }
    void Count()
    {
        if (from_ < 0) from_ = clock_.elapsed();
    }
    qint64 LongestMs() const { return longest_; }
    qint64 NowMs() const { return clock_.elapsed(); }

private:
    QElapsedTimer clock_;
    QTimer timer_;
    qint64 last_ = 0;
    qint64 from_ = -1;
    qint64 longest_ = 0;
};

// Calls `seen` at the first drawing of a widget.
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget& widget, std::function<void()> seen) : seen_(std::move(seen)) { widget.installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && seen_) std::exchange(seen_, nullptr)();
        return false;
    }

private:
    std::function<void()> seen_;
};

std::string Plain(std::uint32_t rgb)
{
    return test::MakeBitmap({.width = 3, .height = 2, .colour = [rgb](int, int) { return rgb; }});
}

constexpr QRgb SmallColour = 0xFF2040C0u;
constexpr QRgb OtherColour = 0xFFC08020u;

class LargePreview : public ::testing::Test {
protected:
    void SetUp() override
    {
        f.images.Write("a.bmp", Plain(SmallColour & 0xFFFFFF));
        f.images.Write("b.bmp", Plain(OtherColour & 0xFFFFFF));
        test::WriteSparseBitmap(f.images.Path() / "big.bmp");
    }

    app::TWallturnOptions& o() { return f.Options(); }
    // The middle pixel of the preview's picture, 0 without one.
    QRgb Shown()
    {
        const QImage* image = ui::QtImageOf(o().preview.Picture().Graphic());
        return image ? image->pixel(133, 100) : 0u;
    }
    // Started with a small picture current and its preview in place; the
    // middle pixel of every picture the preview is given from here on is
    // recorded.
    void StartOnASmallPicture()
    {
        f.Wallpaper("a.bmp");
        f.Start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Shown() == SmallColour; }, ReadMs));
        recording = o().preview.Picture().Changed.Connect([this] { pictures.push_back(Shown()); });
    }
    void ClickRow(int row)
    {
        auto* list = f.As<QListView>(o().imageList);
        ASSERT_NE(list, nullptr);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
    }
    // A click on the check box `afterMs` from now, as the user's next
    // click: returns how long after that moment it was answered, or -1
    // when it never was.
    qint64 LaterClickWait(StallMeter& meter, int afterMs)
    {
        const qint64 due = meter.NowMs() + afterMs;
        const bool checked = o().tileCheckBox.Checked();
        // Shared with the click, which may come after a failed wait.
        const auto answered = std::make_shared<qint64>(-1);
        QTimer::singleShot(afterMs, &f.Window(), [this, &meter, checked, answered] {
            f.Click(o().tileCheckBox);
            if (o().tileCheckBox.Checked() != checked) *answered = meter.NowMs();
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return *answered >= 0; }, ReadMs));
        return *answered < 0 ? -1 : *answered - due;
    }

    test::QtProgramFixture f;
    std::vector<QRgb> pictures;
    controls::Signal<>::Connection recording;
};

TEST_F(LargePreview, CurrentAtStartItHoldsUpNoClick)
{
    f.Wallpaper("big.bmp");
    f.program = std::make_unique<ui::QtProgram>(
        f.toolkit, "Wallturn", app::ProgramServices{*f.profiles, *f.directories, f.desktop, f.clock, f.decoder, "/"});
    StallMeter meter;
    const FirstPaint drawn(f.Window(), [&] { meter.Count(); });
    f.program->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.Window()));
    const qint64 clickWait = LaterClickWait(meter, 20);
    ASSERT_TRUE(QTest::qWaitFor([&] { return o().preview.Picture().Graphic() != nullptr; }, ReadMs));
    std::printf("start: a click waited %lld ms; the longest stall of the event loop after the window was drawn: "
                "%lld ms\n",
                static_cast<long long>(clickWait), static_cast<long long>(meter.LongestMs()));
    EXPECT_GE(clickWait, 0);
    EXPECT_LT(clickWait, AnswerMs);
    EXPECT_LT(meter.LongestMs(), AnswerMs);
    EXPECT_EQ(o().preview.Picture().Width(), 267);
    EXPECT_EQ(o().rotation.CurrentFile(), "big.bmp");
    EXPECT_TRUE(f.boxes.empty());
}

TEST_F(LargePreview, AClickOnItsRowHoldsUpNoClick)
{
    StartOnASmallPicture();
    StallMeter meter;
    meter.Count();
    ClickRow(2); // big.bmp
    EXPECT_EQ(o().rotation.CurrentFile(), "big.bmp");
    const qint64 clickWait = LaterClickWait(meter, 30);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pictures.empty(); }, ReadMs));
    std::printf("row click: the next click waited %lld ms; the longest stall of the event loop: %lld ms\n",
                static_cast<long long>(clickWait), static_cast<long long>(meter.LongestMs()));
    EXPECT_GE(clickWait, 0);
    EXPECT_LT(clickWait, AnswerMs);
    EXPECT_LT(meter.LongestMs(), AnswerMs);
    EXPECT_EQ(pictures.size(), 1u);
    EXPECT_NE(Shown(), SmallColour) << "the large picture is shown once read";
    EXPECT_TRUE(f.boxes.empty());
}

// The large row, then soon another: the other's click is answered at once,
// its picture shows soon after, and the large picture never shows.
TEST_F(LargePreview, AClickOnAnotherRowSupersedesIt)
{
    StartOnASmallPicture();
    StallMeter meter;
    meter.Count();
    ClickRow(2); // big.bmp
    const qint64 due = meter.NowMs() + 30;
    const auto clicked = std::make_shared<qint64>(-1);
    qint64 shown = -1;
    const auto shownConnection = o().preview.Picture().Changed.Connect([&] {
        if (Shown() == OtherColour) shown = meter.NowMs();
    });
    QTimer::singleShot(30, &f.Window(), [this, &meter, clicked] {
        ClickRow(1); // b.bmp
        *clicked = meter.NowMs();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown >= 0; }, ReadMs));
    std::printf("another row: its click waited %lld ms, its picture came %lld ms after the click\n",
                static_cast<long long>(*clicked - due), static_cast<long long>(shown - *clicked));
    EXPECT_EQ(o().rotation.CurrentFile(), "b.bmp");
    EXPECT_LT(*clicked - due, AnswerMs);
    EXPECT_LT(shown - due, AnswerMs);
    EXPECT_LT(meter.LongestMs(), AnswerMs);
    // The large one's result, had it been handed back, would have come first.
    EXPECT_EQ(pictures, std::vector<QRgb>{OtherColour});
    EXPECT_EQ(f.WidgetOf(o().preview)->grab().toImage().pixelColor(133, 100), QColor(OtherColour));
    EXPECT_TRUE(f.boxes.empty());
}

} // namespace
