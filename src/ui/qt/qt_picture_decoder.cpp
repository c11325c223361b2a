#include "ui/qt/qt_picture_decoder.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include <QByteArray>
#include <QIODevice>
#include <QImageReader>

namespace wallturn::ui {

namespace {

constexpr qsizetype FileHeaderSize = 14;
constexpr qsizetype PixelOffsetAt = 10;
constexpr qsizetype InfoHeaderSizeAt = 14;
constexpr std::uint32_t Version4HeaderSize = 108;

std::uint32_t ReadU32(const QByteArray& bytes, qsizetype at)
{
    std::uint32_t value = 0;
    for (qsizetype i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

void WriteU32(QByteArray& bytes, qsizetype at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

// Qt's reader does not know three information header sizes that bitmaps use:
// the short OS/2 2.x header (16 bytes) and the Windows 3 headers followed by
// colour masks (52 and 56 bytes). For such a file this gives the headers
// widened to the next size Qt reads (40 or 108 bytes): every field kept, the
// missing ones zero, as the shorter versions define them, and the pixel
// offset moved along. Nothing for every other file, which Qt is given as it is.
struct WidenedHeaders {
    QByteArray bytes;
    qsizetype replacedLength = 0; // of the file's own headers
};

// Fills all of `bytes` from the start of the file.
bool ReadStart(controls::PictureSource& file, QByteArray& bytes)
{
    const auto length = static_cast<std::size_t>(bytes.size());
    return file.ReadAt(0, {reinterpret_cast<unsigned char*>(bytes.data()), length}) == length;
}

WidenedHeaders HeadersWidenedForQt(controls::PictureSource& file)
{
    QByteArray head(FileHeaderSize + 4, '\0');
    if (!ReadStart(file, head))
        return {};
    const std::uint32_t size = ReadU32(head, InfoHeaderSizeAt);
    const std::uint32_t widened = size == 16 ? 40 : (size == 52 || size == 56) ? Version4HeaderSize : 0;
    if (widened == 0)
        return {};

    const qsizetype originalEnd = FileHeaderSize + static_cast<qsizetype>(size);
    head.resize(originalEnd);
    if (!ReadStart(file, head))
        return {};
    head.resize(FileHeaderSize + static_cast<qsizetype>(widened), '\0');
    WriteU32(head, InfoHeaderSizeAt, widened);
    const std::uint32_t pixelOffset = ReadU32(head, PixelOffsetAt);
    if (pixelOffset >= static_cast<std::uint32_t>(originalEnd))
        WriteU32(head, PixelOffsetAt, pixelOffset + (widened - size));
    return {head, originalEnd};
}

// The file as Qt's reader sees it: the widened headers, if any, in place of
// the file's own, then the rest of the file, read from it as Qt asks.
class SourceDevice final : public QIODevice {
public:
    SourceDevice(controls::PictureSource& file, WidenedHeaders headers)
        : file_(file), head_(std::move(headers.bytes)), growth_(head_.size() - headers.replacedLength)
    {
    }

    qint64 size() const override { return static_cast<qint64>(file_.Size()) + growth_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        qint64 copied = 0;
        const qint64 at = pos();
        if (at < head_.size()) {
            copied = std::min(maxSize, head_.size() - at);
            std::copy_n(head_.constData() + at, copied, data);
        }
        if (copied < maxSize) {
            const auto fileOffset = static_cast<std::uint64_t>(at + copied - growth_);
            copied += static_cast<qint64>(file_.ReadAt(
                fileOffset, {reinterpret_cast<unsigned char*>(data + copied), static_cast<std::size_t>(maxSize - copied)}));
        }
        return copied;
    }

    qint64 writeData(const char*, qint64) override { return -1; }

private:
    controls::PictureSource& file_;
    QByteArray head_;
    qint64 growth_;
};

// Qt's reader gives an indexed picture the colour table the file holds, as
// short as the file makes it, while the pixels may use any index their bits
// can hold; drawing or scaling a pixel beyond the table reads past its end.
// The indices the file's table leaves out are black.
void CoverEveryIndex(QImage& image)
{
    int indices = 0;
    if (image.format() == QImage::Format_Indexed8)
        indices = 256;
    else if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB)
        indices = 2;
    const int given = image.colorCount();
    if (given >= indices)
        return;
    image.setColorCount(indices);
    for (int i = given; i < indices; ++i)
        image.setColor(i, qRgb(0, 0, 0));
}

} // namespace

std::unique_ptr<controls::ToolkitPicture> QtPictureDecoder::DecodeBitmap(controls::PictureSource& file,
                                                                          std::optional<controls::PictureSize> target)
{
    SourceDevice device(file, HeadersWidenedForQt(file));
    if (!device.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return nullptr;
    QImageReader reader(&device, "bmp");
    // Qt's own bitmap reader, found by the format's name alone: the guessing
    // would load every image format plugin first, to ask each one.
    reader.setAutoDetectImageFormat(false);
    reader.setAllocationLimit(DecodeAllocationLimitMB);
    QImage image = reader.read();
    if (image.isNull())
        return nullptr;
    CoverEveryIndex(image);

    if (target && target->width > 0 && target->height > 0 && image.size() != QSize(target->width, target->height)) {
        // Assigning the scaled copy frees the full-size image at once.
        image = image.scaled(target->width, target->height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (image.isNull())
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
