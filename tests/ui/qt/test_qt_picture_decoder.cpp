// Qt's side of the preview: the picture reader's rows as the QImage the
// preview draws, without a copy and as the opaque pixels they are.
#include <gtest/gtest.h>

#include <QImage>

#include "ui/qt/qt_picture_decoder.h"

namespace wallturn {
namespace {

picture::Pixels TwoByTwo()
{
    return {2, 2, {0xFF102030u, 0xFF405060u, 0xFFFFFFFFu, 0xFF000000u}};
}

TEST(QtPictureDecoder, ShowsTheReadersPixelsAsTheyAre)
{
    ui::QtPictureDecoder decoder;
    const picture::Pixels pixels = TwoByTwo();
    const auto picture = decoder.FromPixels(pixels);
    const QImage* image = ui::QtImageOf(picture.get());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), QSize(2, 2));
    // No alpha channel, so nothing is blended when it is drawn.
    EXPECT_EQ(image->format(), QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(image->pixel(x, y), pixels.argb[static_cast<std::size_t>(y * 2 + x)]) << x << "," << y;
}

// The image outlives the decoder and the pixels it was given.
TEST(QtPictureDecoder, ImageKeepsItsRows)
{
    std::unique_ptr<controls::ToolkitPicture> picture;
    {
        ui::QtPictureDecoder decoder;
        picture = decoder.FromPixels(TwoByTwo());
    }
    const QImage copy = ui::QtImageOf(picture.get())->copy();
    picture.reset();
    EXPECT_EQ(copy.pixel(0, 0), 0xFF102030u);
}

} // namespace
} // namespace wallturn
