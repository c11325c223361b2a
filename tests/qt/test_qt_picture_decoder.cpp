// Qt's side of the preview: the picture reader's rows as the QImage the
// preview draws, without a copy and in the format that keeps their alpha.
#include <gtest/gtest.h>

#include <QImage>

#include "ui/qt/qt_picture_decoder.h"

namespace wallturn {
namespace {

picture::Pixels TwoByTwo(bool alpha)
{
    return {2, 2, alpha, {0xFF102030u, 0x80405060u, 0x00FFFFFFu, 0xFF000000u}};
}

TEST(QtPictureDecoder, ShowsTheReadersPixelsAsTheyAre)
{
    for (const bool alpha : {false, true}) {
        SCOPED_TRACE(alpha ? "with alpha" : "opaque");
        ui::QtPictureDecoder decoder;
        const picture::Pixels pixels = TwoByTwo(alpha);
        const auto picture = decoder.FromPixels(pixels);
        const QImage* image = ui::QtImageOf(picture.get());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->size(), QSize(2, 2));
        EXPECT_EQ(image->format(), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) {
                const QRgb expected = pixels.argb[static_cast<std::size_t>(y * 2 + x)];
                EXPECT_EQ(image->pixel(x, y), alpha ? expected : (expected | 0xFF000000u)) << x << "," << y;
            }
    }
}

// The image outlives the decoder and the pixels it was given.
TEST(QtPictureDecoder, ImageKeepsItsRows)
{
    std::unique_ptr<controls::ToolkitPicture> picture;
    {
        ui::QtPictureDecoder decoder;
        picture = decoder.FromPixels(TwoByTwo(false));
    }
    const QImage copy = ui::QtImageOf(picture.get())->copy();
    picture.reset();
    EXPECT_EQ(copy.pixel(0, 0), 0xFF102030u);
}

} // namespace
} // namespace wallturn
