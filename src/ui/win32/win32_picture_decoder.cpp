#include "ui/win32/win32_picture_decoder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace wallturn::ui {

namespace {

constexpr std::size_t FileHeaderSize = 14;
constexpr std::size_t InfoHeaderAt = FileHeaderSize;
constexpr std::size_t PixelOffsetAt = 10;
constexpr std::uint32_t CoreHeaderSize = 12;
constexpr std::uint32_t Os2ShortHeaderSize = 16;
constexpr std::uint32_t InfoHeaderSize = 40;
constexpr std::uint32_t Os2FullHeaderSize = 64;
constexpr std::uint32_t V4HeaderSize = 108;
constexpr std::uint32_t V5HeaderSize = 124;
constexpr std::uint32_t AlphaBitFields = 6;

std::uint32_t U16(const std::vector<unsigned char>& bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8;
}

std::uint32_t U32(const std::vector<unsigned char>& bytes, std::size_t at)
{
    return U16(bytes, at) | U16(bytes, at + 2) << 16;
}

bool ReadExactly(controls::PictureSource& file, std::uint64_t offset, std::vector<unsigned char>& into)
{
    return file.ReadAt(offset, into) == into.size();
}

// What StretchDIBits is given: a BITMAPINFO (a header GDI knows, with the
// colour masks or a colour table that covers every index the pixels can
// hold) and the pixels.
struct GdiBitmap {
    std::vector<unsigned char> info;
    std::vector<unsigned char> bits;
    int width = 0;
    int height = 0; // of the picture, always positive
};

BITMAPINFOHEADER& Header(GdiBitmap& bitmap)
{
    return *reinterpret_cast<BITMAPINFOHEADER*>(bitmap.info.data());
}

// The file's information header as one GDI reads: the OS/2 1.x header
// becomes a Windows 3 one, the short OS/2 2.x header is widened to it, the
// headers followed or ended by colour masks become a version 4 header.
// False for kinds GDI does not draw.
bool TranslateHeader(const std::vector<unsigned char>& file, std::uint32_t size, GdiBitmap& out)
{
    if (size == CoreHeaderSize) {
        out.info.assign(InfoHeaderSize, 0);
        BITMAPINFOHEADER& header = Header(out);
        header.biSize = InfoHeaderSize;
        header.biWidth = static_cast<LONG>(U16(file, InfoHeaderAt + 4));
        header.biHeight = static_cast<LONG>(U16(file, InfoHeaderAt + 6));
        header.biPlanes = 1;
        header.biBitCount = static_cast<WORD>(U16(file, InfoHeaderAt + 10));
        header.biCompression = BI_RGB;
        return true;
    }
    const std::uint32_t compression = size >= 20 ? U32(file, InfoHeaderAt + 16) : BI_RGB;
    // The full OS/2 header numbers its compressions otherwise from 3 on
    // (Huffman, 24-bit run lengths), which GDI does not draw.
    if (size == Os2FullHeaderSize && compression >= BI_BITFIELDS) return false;
    const bool masks = compression == BI_BITFIELDS || compression == AlphaBitFields;
    const std::uint32_t kept = size == Os2FullHeaderSize ? InfoHeaderSize : size;
    std::uint32_t widened = kept;
    if (kept == Os2ShortHeaderSize) widened = InfoHeaderSize;
    if (kept == 52 || kept == 56 || (kept == InfoHeaderSize && masks)) widened = V4HeaderSize;
    out.info.assign(widened, 0);
    std::memcpy(out.info.data(), file.data() + InfoHeaderAt, std::min(kept, widened));
    BITMAPINFOHEADER& header = Header(out);
    header.biSize = widened;
    if (compression == AlphaBitFields) header.biCompression = BI_BITFIELDS;
    return header.biPlanes == 1 || header.biPlanes == 0;
}

// Where the colour masks of a Windows 3 header are: right after it, in the
// place of a colour table.
bool ReadTrailingMasks(controls::PictureSource& source, std::uint32_t headerSize, std::uint32_t compression,
                       GdiBitmap& out)
{
    if (headerSize != InfoHeaderSize || (compression != BI_BITFIELDS && compression != AlphaBitFields)) return true;
    std::vector<unsigned char> masks(compression == AlphaBitFields ? 16 : 12);
    if (!ReadExactly(source, FileHeaderSize + InfoHeaderSize, masks)) return false;
    std::memcpy(out.info.data() + InfoHeaderSize, masks.data(), masks.size());
    return true;
}

// Appends a colour table of 2^bits entries: the file's own entries (as many
// as it holds), black for the indices it leaves out.
bool AppendColourTable(controls::PictureSource& source, std::uint64_t at, std::uint32_t headerSize, GdiBitmap& out)
{
    BITMAPINFOHEADER& header = Header(out);
    const unsigned bits = header.biBitCount;
    if (bits > 8) {
        // An optional table of a true-colour picture is never used for drawing.
        header.biClrUsed = 0;
        return true;
    }
    const std::uint32_t full = 1u << bits;
    const std::uint32_t given = header.biClrUsed == 0 || header.biClrUsed > full ? full : header.biClrUsed;
    const std::size_t entrySize = headerSize == CoreHeaderSize ? 3 : 4;
    std::vector<unsigned char> table(given * entrySize);
    table.resize(source.ReadAt(at, table) / entrySize * entrySize);

    const std::size_t start = out.info.size();
    out.info.resize(start + full * 4, 0);
    for (std::size_t i = 0; i < table.size() / entrySize; ++i)
        std::memcpy(out.info.data() + start + i * 4, table.data() + i * entrySize, 3);
    Header(out).biClrUsed = 0;
    return true;
}

// The bytes a picture's colour table takes in the file, to find the pixels
// when the file does not say where they are.
std::uint64_t ColourTableBytes(std::uint32_t headerSize, const BITMAPINFOHEADER& header, std::uint32_t fileClrUsed)
{
    if (header.biBitCount > 8) return 0;
    const std::uint32_t full = 1u << header.biBitCount;
    const std::uint32_t given = fileClrUsed == 0 || fileClrUsed > full ? full : fileClrUsed;
    return static_cast<std::uint64_t>(given) * (headerSize == CoreHeaderSize ? 3 : 4);
}

bool ReadPixels(controls::PictureSource& source, std::uint64_t at, GdiBitmap& out)
{
    BITMAPINFOHEADER& header = Header(out);
    if (at >= source.Size()) return false;
    const std::uint64_t available = source.Size() - at;
    std::uint64_t wanted = available;
    if (header.biCompression == BI_RGB || header.biCompression == BI_BITFIELDS) {
        const std::uint64_t stride = (static_cast<std::uint64_t>(out.width) * header.biBitCount + 31) / 32 * 4;
        wanted = stride * static_cast<std::uint64_t>(out.height);
        // A missing padding of the last row reads as zeros.
    } else {
        header.biSizeImage = static_cast<DWORD>(available);
    }
    out.bits.assign(static_cast<std::size_t>(wanted), 0);
    const std::size_t got = source.ReadAt(at, {out.bits.data(), static_cast<std::size_t>(std::min(wanted, available))});
    return got > 0;
}

std::optional<GdiBitmap> ReadBitmap(controls::PictureSource& source)
{
    std::vector<unsigned char> head(FileHeaderSize + 4);
    if (!ReadExactly(source, 0, head) || head[0] != 'B' || head[1] != 'M') return std::nullopt;
    const std::uint32_t headerSize = U32(head, InfoHeaderAt);
    if (headerSize != CoreHeaderSize && headerSize != Os2ShortHeaderSize && headerSize != InfoHeaderSize &&
        headerSize != 52 && headerSize != 56 && headerSize != Os2FullHeaderSize && headerSize != V4HeaderSize &&
        headerSize != V5HeaderSize)
        return std::nullopt;
    head.resize(FileHeaderSize + headerSize);
    if (!ReadExactly(source, 0, head)) return std::nullopt;

    GdiBitmap bitmap;
    if (!TranslateHeader(head, headerSize, bitmap)) return std::nullopt;
    const std::uint32_t fileCompression = headerSize >= 20 ? U32(head, InfoHeaderAt + 16) : BI_RGB;
    const std::uint32_t fileClrUsed = headerSize >= 36 ? U32(head, InfoHeaderAt + 32) : 0;
    if (!ReadTrailingMasks(source, headerSize, fileCompression, bitmap)) return std::nullopt;
    BITMAPINFOHEADER& header = Header(bitmap);
    if (header.biWidth < 1 || header.biHeight == 0 || header.biHeight == LONG_MIN) return std::nullopt;
    bitmap.width = header.biWidth;
    bitmap.height = header.biHeight < 0 ? -header.biHeight : header.biHeight;

    const std::uint64_t masksBytes =
        headerSize == InfoHeaderSize && (fileCompression == BI_BITFIELDS || fileCompression == AlphaBitFields)
            ? (fileCompression == AlphaBitFields ? 16 : 12)
            : 0;
    const std::uint64_t tableAt = FileHeaderSize + headerSize + masksBytes;
    const std::uint64_t tableBytes = ColourTableBytes(headerSize, header, fileClrUsed);
    if (!AppendColourTable(source, tableAt, headerSize, bitmap)) return std::nullopt;

    const std::uint64_t stated = U32(head, PixelOffsetAt);
    const std::uint64_t pixelsAt = stated >= FileHeaderSize + headerSize ? stated : tableAt + tableBytes;
    if (!ReadPixels(source, pixelsAt, bitmap)) return std::nullopt;
    return bitmap;
}

class MemoryDc {
public:
    MemoryDc() : dc_(CreateCompatibleDC(nullptr)) {}
    ~MemoryDc()
    {
        if (dc_) DeleteDC(dc_);
    }
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;
    HDC Get() const { return dc_; }

private:
    HDC dc_;
};

HBITMAP MakeSection(int width, int height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
}

} // namespace

Win32Picture::~Win32Picture()
{
    if (bitmap_) DeleteObject(bitmap_);
}

std::unique_ptr<controls::ToolkitPicture> Win32PictureDecoder::DecodeBitmap(
    controls::PictureSource& file, std::optional<controls::PictureSize> target)
{
    std::optional<GdiBitmap> bitmap = ReadBitmap(file);
    if (!bitmap) return nullptr;
    const bool scaled = target && target->width > 0 && target->height > 0;
    const int width = scaled ? target->width : bitmap->width;
    const int height = scaled ? target->height : bitmap->height;

    const MemoryDc dc;
    if (dc.Get() == nullptr) throw std::bad_alloc();
    HBITMAP section = MakeSection(width, height);
    if (section == nullptr) throw std::bad_alloc();
    auto picture = std::make_unique<Win32Picture>(section, width, height);
    const HGDIOBJ old = SelectObject(dc.Get(), section);
    SetStretchBltMode(dc.Get(), HALFTONE);
    SetBrushOrgEx(dc.Get(), 0, 0, nullptr);
    const int lines = StretchDIBits(dc.Get(), 0, 0, width, height, 0, 0, bitmap->width, bitmap->height,
                                    bitmap->bits.data(), reinterpret_cast<const BITMAPINFO*>(bitmap->info.data()),
                                    DIB_RGB_COLORS, SRCCOPY);
    SelectObject(dc.Get(), old);
    if (lines == 0 || lines == static_cast<int>(GDI_ERROR)) return nullptr;
    return picture;
}

HBITMAP Win32BitmapOf(const controls::ToolkitPicture* picture)
{
    const auto* own = dynamic_cast<const Win32Picture*>(picture);
    return own ? own->Bitmap() : nullptr;
}

} // namespace wallturn::ui
