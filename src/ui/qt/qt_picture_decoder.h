#pragma once
// The picture reader's pixels as a QImage, for drawing with Qt.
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

class QtPictureDecoder final : public controls::PictureDecoder {
public:
    std::unique_ptr<controls::ToolkitPicture> FromPixels(picture::Pixels pixels) override;
};

// The image behind a picture this decoder made; null for an empty picture or
// one from elsewhere.
const QImage* QtImageOf(const controls::ToolkitPicture* picture);

} // namespace wallturn::ui
