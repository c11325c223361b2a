// Qt's side of the preview: how much it may allocate for one picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include <QImage>

#include "support/bitmap_files.h"
#include "ui/qt/qt_picture_decoder.h"

namespace wallturn {
namespace {

// A bitmap file held in memory.
class MemorySource final : public controls::PictureSource {
public:
    explicit MemorySource(std::string bytes) : bytes_(std::move(bytes)) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    std::size_t ReadAt(std::uint64_t offset, std::span<unsigned char> into) override
    {
        if (offset >= bytes_.size())
            return 0;
        const std::size_t count = std::min<std::size_t>(into.size(), bytes_.size() - offset);
        std::memcpy(into.data(), bytes_.data() + offset, count);
        return count;
    }

private:
    std::string bytes_;
};

TEST(QtPictureDecoder, LargePhotoSizedBitmapDecodesAtFullSize)
{
    MemorySource file(test::MakeBitmap({.width = 6000, .height = 4000}));
    ui::QtPictureDecoder decoder;
    const auto picture = decoder.DecodeBitmap(file, std::nullopt);
    ASSERT_NE(picture, nullptr);
    const QImage* image = ui::QtImageOf(picture.get());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), QSize(6000, 4000));
    EXPECT_EQ(image->pixel(5999, 3999) & 0xFFFFFFu, test::FixtureColour(5999, 3999));
}

// 12000 x 12000 pixels would take 576 MB decoded, yet a file of a few bytes
// can claim them: Qt's reader would allocate them and show the missing rows
// blank. The limit makes it refuse before allocating.
TEST(QtPictureDecoder, HeaderBeyondTheAllocationLimitIsRefused)
{
    MemorySource file(test::MakeBitmap({.width = 12000, .height = 12000, .withPixels = false}) + "row");
    ui::QtPictureDecoder decoder;
    EXPECT_EQ(decoder.DecodeBitmap(file, controls::PictureSize{267, 200}), nullptr);
}

} // namespace
} // namespace wallturn
