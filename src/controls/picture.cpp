#include "controls/picture.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

#include "core/errors.h"

namespace wallturn::controls {

namespace {

constexpr std::size_t FileHeaderSize = 14;
constexpr std::size_t InfoHeaderSizeAt = FileHeaderSize;
constexpr std::size_t PixelOffsetAt = 10;

// The information header sizes the bitmap versions define: OS/2 1.x (12),
// OS/2 2.x short and full (16, 64), Windows 3 (40), its variants with colour
// masks (52, 56), and the version 4 and 5 headers (108, 124).
constexpr std::array<std::uint32_t, 8> KnownInfoHeaderSizes{12, 16, 40, 52, 56, 64, 108, 124};
constexpr std::size_t LargestInfoHeader = 124;

constexpr std::uint32_t CompressionNone = 0;
constexpr std::uint32_t CompressionBitFields = 3;
constexpr std::uint32_t CompressionAlphaBitFields = 6;
constexpr std::uint32_t Os2FullHeaderSize = 64;
constexpr unsigned MaxBitsPerPixel = 64;

[[noreturn]] void ThrowInvalidBitmap()
{
    throw core::EInvalidGraphic("Bitmap image is not valid");
}

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// What follows the last "." of the path, unless a delimiter comes after it.
std::string LowerExtension(const std::string& path, const std::string& delimiters)
{
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.find_first_of(delimiters, dot + 1) != std::string::npos)
        return {};
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(), LowerAscii);
    return extension;
}

std::uint32_t ReadU16(std::span<const unsigned char> bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8;
}

std::uint32_t ReadU32(std::span<const unsigned char> bytes, std::size_t at)
{
    return ReadU16(bytes, at) | ReadU16(bytes, at + 2) << 16;
}

std::int64_t ReadI32(std::span<const unsigned char> bytes, std::size_t at)
{
    return static_cast<std::int32_t>(ReadU32(bytes, at));
}

// The opened file, read where the decoder asks and never past the size it
// had when it was opened.
class FileSource final : public PictureSource {
public:
    explicit FileSource(const std::string& path)
    {
        // Only regular files are opened, so a directory, a pipe or a device
        // cannot block the reader or feed it endlessly.
        const std::filesystem::path file(path);
        std::error_code error;
        const auto status = std::filesystem::status(file, error);
        if (!error && std::filesystem::is_regular_file(status))
            in_.open(file, std::ios::binary);
        if (!in_.is_open())
            throw core::EFOpenError("Cannot open file " + path);

        in_.seekg(0, std::ios::end);
        const std::streamoff end = in_.tellg();
        in_.seekg(0, std::ios::beg);
        if (end < 0 || !in_)
            throw core::EReadError("Stream read error");
        size_ = static_cast<std::uint64_t>(end);
    }

    std::uint64_t Size() const override { return size_; }

    std::size_t ReadAt(std::uint64_t offset, std::span<unsigned char> into) override
    {
        if (offset >= size_)
            return 0;
        const auto wanted = static_cast<std::streamsize>(std::min<std::uint64_t>(into.size(), size_ - offset));
        if (offset != position_) {
            in_.clear();
            in_.seekg(static_cast<std::streamoff>(offset));
        }
        in_.read(reinterpret_cast<char*>(into.data()), wanted);
        const std::streamsize got = in_.gcount();
        // A short read leaves the stream failed; the next read seeks afresh.
        position_ = in_ ? offset + static_cast<std::uint64_t>(got) : size_ + 1;
        return static_cast<std::size_t>(got);
    }

private:
    std::ifstream in_;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;
};

// Rejects, before any decoding, a file that is no bitmap or whose header
// claims more than the file or a sane amount of memory can hold. `head`
// holds the file's first bytes, up to the largest header there is.
void CheckBitmapHeader(std::span<const unsigned char> head, std::uint64_t fileSize)
{
    if (fileSize > MaxPictureFileBytes)
        ThrowInvalidBitmap();
    if (head[0] != 'B' || head[1] != 'M' || head.size() < InfoHeaderSizeAt + 4)
        ThrowInvalidBitmap();
    const std::uint32_t headerSize = ReadU32(head, InfoHeaderSizeAt);
    if (std::find(KnownInfoHeaderSizes.begin(), KnownInfoHeaderSizes.end(), headerSize) == KnownInfoHeaderSizes.end()
        || head.size() < FileHeaderSize + headerSize)
        ThrowInvalidBitmap();

    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t bitsPerPixel = 0;
    std::uint32_t compression = CompressionNone;
    if (headerSize == 12) {
        width = ReadU16(head, 18);
        height = ReadU16(head, 20);
        bitsPerPixel = ReadU16(head, 24);
    } else {
        width = ReadI32(head, 18);
        height = ReadI32(head, 22); // negative for rows stored top-down
        bitsPerPixel = ReadU16(head, 28);
        if (headerSize >= 20)
            compression = ReadU32(head, 30);
    }
    height = height < 0 ? -height : height;
    if (width < 1 || width > MaxPictureSide || height < 1 || height > MaxPictureSide
        || width * height > MaxPicturePixels || bitsPerPixel > MaxBitsPerPixel)
        ThrowInvalidBitmap();

    // Uncompressed rows must all be there: a decoder would otherwise show a
    // picture with made-up rows, and a tiny file could claim a huge one.
    // (The full OS/2 header gives the mask value another meaning.)
    const bool uncompressed = compression == CompressionNone
        || ((compression == CompressionBitFields || compression == CompressionAlphaBitFields)
            && headerSize != Os2FullHeaderSize);
    if (uncompressed) {
        const std::int64_t rowBits = width * bitsPerPixel;
        const std::int64_t stride = (rowBits + 31) / 32 * 4;
        const std::int64_t pixelOffset =
            std::max<std::int64_t>(ReadU32(head, PixelOffsetAt), static_cast<std::int64_t>(FileHeaderSize + headerSize));
        // The padding of the last row is often left out.
        const std::int64_t needed = pixelOffset + stride * (height - 1) + (rowBits + 7) / 8;
        if (bitsPerPixel == 0 || needed > static_cast<std::int64_t>(fileSize))
            ThrowInvalidBitmap();
    }
}

} // namespace

TPicture::TPicture(PictureDecoder& decoder, std::string pathDelimiters)
    : decoder_(decoder), delimiters_(std::move(pathDelimiters))
{
}

void TPicture::LoadFromFile(const std::string& path)
{
    const std::string extension = LowerExtension(path, delimiters_);
    if (extension != "bmp")
        throw core::EInvalidGraphic("Unknown picture file extension (." + extension + ")");

    FileSource file(path);
    if (file.Size() == 0) {
        Assign(nullptr);
        return;
    }
    std::array<unsigned char, FileHeaderSize + LargestInfoHeader> headBuffer{};
    const std::size_t headSize = file.ReadAt(0, headBuffer);
    if (headSize < FileHeaderSize)
        throw core::EReadError("Stream read error");
    CheckBitmapHeader(std::span<const unsigned char>(headBuffer.data(), headSize), file.Size());

    std::unique_ptr<ToolkitPicture> decoded = decoder_.DecodeBitmap(file, TargetSize ? TargetSize() : std::nullopt);
    if (!decoded)
        ThrowInvalidBitmap();
    Assign(std::move(decoded));
}

void TPicture::Assign(std::unique_ptr<ToolkitPicture> graphic)
{
    graphic_ = std::move(graphic);
    if (Changed)
        Changed();
}

} // namespace wallturn::controls
