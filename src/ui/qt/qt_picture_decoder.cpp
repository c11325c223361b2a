#include "ui/qt/qt_picture_decoder.h"

#include <new>

namespace wallturn::ui {

std::unique_ptr<controls::ToolkitPicture> QtPictureDecoder::FromPixels(picture::Pixels pixels)
{
    // The image takes the rows where the reader wrote them: the reader's
    // opaque 0xFFRRGGBB words are Qt's RGB32, so nothing is copied.
    auto* rows = new std::vector<std::uint32_t>(std::move(pixels.argb));
    QImage image(reinterpret_cast<uchar*>(rows->data()), pixels.width, pixels.height,
                 static_cast<qsizetype>(pixels.width) * 4,
                 QImage::Format_RGB32,
                 [](void* held) { delete static_cast<std::vector<std::uint32_t>*>(held); }, rows);
    if (image.isNull()) {
        delete rows;
        throw std::bad_alloc();
    }
    return std::make_unique<QtPicture>(std::move(image));
}

const QImage* QtImageOf(const controls::ToolkitPicture* picture)
{
    const auto* qtPicture = dynamic_cast<const QtPicture*>(picture);
    return qtPicture ? &qtPicture->Image() : nullptr;
}

} // namespace wallturn::ui
