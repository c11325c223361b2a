#pragma once
// Pictures decoded by Qt's image reader.
#include <utility>

#include <QImage>

#include "controls/picture_decoder.h"

namespace wallturn::ui {

class QtPicture final : public controls::ToolkitPicture {
public:
    explicit QtPicture(QImage image) : image_(std::move(image)) {}
    int Width() const override { return image_.width(); }
    int Height() const override { return image_.height(); }
    const QImage& Image() const { return image_; }

private:
    QImage image_;
};

// Most memory the reader may take for one decoded picture: enough for the
// largest bitmap the picture control accepts (MaxPicturePixels at 4 bytes a
// pixel), so that a header claiming more fails instead of allocating.
inline constexpr int DecodeAllocationLimitMB = 400;

class QtPictureDecoder final : public controls::PictureDecoder {
public:
    std::unique_ptr<controls::ToolkitPicture> DecodeBitmap(controls::PictureSource& file,
                                                           std::optional<controls::PictureSize> target) override;
};

// The image behind a picture this decoder made; null for an empty picture or
// one from elsewhere.
const QImage* QtImageOf(const controls::ToolkitPicture* picture);

} // namespace wallturn::ui
