// The options window's preview at the scale the run gives (QT_SCALE_FACTOR
// 1, 1.5 and 2): the picture is read at the size the preview takes on the
// screen and drawn one picture pixel to one screen pixel, not read at its
// laid-out size and enlarged.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QTest>

#include "qt_program_fixture.h"
#include "support/bitmap_files.h"
#include "ui/qt/qt_picture_decoder.h"

namespace {

using namespace wallturn;

TEST(ScaledPreview, ThePictureIsReadAndDrawnInTheScreensPixels)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs Xvfb and openbox: " << qgetenv("WALLTURN_TEST_NO_X11").toStdString();
    test::QtProgramFixture f;
    // Larger than the preview at every scale, with detail in every pixel,
    // so that a picture read smaller and enlarged differs from it.
    test::BitmapLayout large;
    large.width = 1200;
    large.height = 900;
    large.colour = [](int x, int y) {
        return static_cast<std::uint32_t>((x * 37) & 0xFF) << 16 | static_cast<std::uint32_t>((y * 53) & 0xFF) << 8 |
               static_cast<std::uint32_t>(((x ^ y) * 11) & 0xFF);
    };
    f.images.Write("large.bmp", test::MakeBitmap(large));
    f.Wallpaper("large.bmp");
    f.Start();

    QWidget* preview = f.WidgetOf(f.Options().preview);
    ASSERT_NE(preview, nullptr);
    const qreal ratio = preview->devicePixelRatioF();
    EXPECT_DOUBLE_EQ(ratio, qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble());
    const controls::Bounds& laidOut = f.Options().preview.BoundsRect();
    const int width = qRound(laidOut.width * ratio);
    const int height = qRound(laidOut.height * ratio);
    ASSERT_EQ(f.Options().preview.Picture().Width(), width);
    ASSERT_EQ(f.Options().preview.Picture().Height(), height);

    const QImage* read = ui::QtImageOf(f.Options().preview.Picture().Graphic());
    ASSERT_NE(read, nullptr);
    const QImage drawn = preview->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_GE(drawn.width(), width - 1);
    ASSERT_GE(drawn.height(), height - 1);
    // The last column and row of a fractional scale may be cut by the
    // widget's whole pixels.
    int differing = 0;
    for (int y = 0; y < height - 1; y += 3)
        for (int x = 0; x < width - 1; x += 3)
            if (drawn.pixel(x, y) != (read->pixel(x, y) | 0xFF000000u)) ++differing;
    EXPECT_EQ(differing, 0) << "of the preview's pixels drawn other than read, at scale " << ratio;
}

} // namespace
