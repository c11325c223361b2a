#include "picture/detail/bitmap_decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <vector>

#include "picture/detail/byte_stream.h"
#include "picture/limits.h"

namespace wallturn::picture::detail {
namespace {

constexpr std::uint64_t FileHeaderSize = 14;
constexpr std::uint32_t CoreHeaderSize = 12;    // OS/2 1.x
constexpr std::uint32_t InfoHeaderSize = 40;    // Windows 3
constexpr std::uint32_t Os2FullHeaderSize = 64; // OS/2 2.x
constexpr std::array<std::uint32_t, 8> KnownHeaderSizes{12, 16, 40, 52, 56, 64, 108, 124};
constexpr std::size_t LargestHeader = 124;

enum Compression : std::uint32_t {
    Rgb = 0,
    Rle8 = 1,
    Rle4 = 2,
    BitFields = 3, // Huffman 1D under the full OS/2 header
    Jpeg = 4,      // 24-bit run lengths under the full OS/2 header
    Png = 5,
    AlphaBitFields = 6,
};


std::uint32_t U16(const unsigned char* at) { return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8; }
std::uint32_t U32(const unsigned char* at) { return U16(at) | U16(at + 2) << 16; }

// One colour channel held in the bits of a mask, widened to 8 bits so that
// its full value is 255 whatever its width.
class MaskedChannel {
public:
    MaskedChannel() = default;
    explicit MaskedChannel(std::uint32_t mask) : mask_(mask)
    {
        if (mask == 0) return;
        shift_ = std::countr_zero(mask);
        maximum_ = mask >> shift_;
        // Narrow channels (the common case) widen through a table.
        if (maximum_ < 4096) {
            table_.resize(maximum_ + 1);
            for (std::uint32_t v = 0; v <= maximum_; ++v) table_[v] = static_cast<std::uint8_t>(Widen(v));
        }
    }
    bool Present() const { return mask_ != 0; }
    std::uint32_t Of(std::uint32_t pixel) const
    {
        if (mask_ == 0) return 0;
        const std::uint32_t value = (pixel & mask_) >> shift_;
        return table_.empty() ? Widen(value) : table_[value];
    }

private:
    std::uint32_t Widen(std::uint32_t value) const
    {
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(value) * 255 + maximum_ / 2) / maximum_);
    }

    std::uint32_t mask_ = 0;
    int shift_ = 0;
    std::uint32_t maximum_ = 0;
    std::vector<std::uint8_t> table_;
};

// Where the next pixel of a run-length row goes. Every move along the row
// (a pixel drawn, a delta) goes through Advance, which stops at the row's
// end: nothing is drawn past it, so counting further would only let a file
// of deltas carry the count past what an int holds.
class RowPosition {
public:
    explicit RowPosition(int width) : width_(width) {}
    bool Inside() const { return x_ < width_; }
    std::size_t Index() const { return static_cast<std::size_t>(x_); }
    void Advance(int pixels) { x_ = pixels >= width_ - x_ ? width_ : x_ + pixels; } // pixels >= 0
    void Restart() { x_ = 0; }

private:
    int width_;
    int x_ = 0; // 0 to width_
};

struct Header {
    int width = 0;
    int height = 0;
    bool topDown = false;
    unsigned bitsPerPixel = 0;
    std::uint32_t compression = Rgb;
    std::array<std::uint32_t, 3> masks{}; // red, green, blue
    std::vector<std::uint32_t> palette;
    std::uint64_t pixelsAt = 0;
};

class BitmapDecoder final : public FormatDecoder {
public:
    BitmapDecoder(ByteSource& file, Header header) : file_(file), header_(std::move(header))
    {
        for (std::size_t c = 0; c < 3; ++c) channels_[c] = MaskedChannel(header_.masks[c]);
    }

    int Width() const override { return header_.width; }
    int Height() const override { return header_.height; }
    bool TopDown() const override { return header_.topDown; }

    bool Decode(RowSink& sink) override
    {
        if (RunLengths()) return DecodeRunLengths(sink);
        return DecodeRows(sink);
    }

    bool RowsReadApart() const override { return !RunLengths(); }

private:
    bool RunLengths() const { return header_.compression == Rle8 || header_.compression == Rle4; }

    int ImageRow(int fileRow) const { return header_.topDown ? fileRow : header_.height - 1 - fileRow; }

    std::uint32_t PaletteColour(std::uint32_t index) const
    {
        // An index the file's table leaves out is black.
        return index < header_.palette.size() ? header_.palette[index] : OpaqueAlpha;
    }

    // 24 bits a pixel are not converted here: they go to the sink as the
    // file stores them (RowSink::RowBgr).
    void ConvertRow(const unsigned char* in, std::uint32_t* out) const
    {
        const int width = header_.width;
        switch (header_.bitsPerPixel) {
        case 1:
        case 2:
        case 4:
        case 8: {
            const unsigned bits = header_.bitsPerPixel;
            const unsigned perByte = 8 / bits;
            const unsigned mask = (1u << bits) - 1;
            for (int x = 0; x < width; ++x) {
                const unsigned byte = in[static_cast<unsigned>(x) / perByte];
                const unsigned shift = 8 - bits * (static_cast<unsigned>(x) % perByte + 1);
                out[x] = PaletteColour(byte >> shift & mask);
            }
            break;
        }
        case 16:
            for (int x = 0; x < width; ++x) out[x] = Masked(U16(in + 2 * x));
            break;
        case 32:
            if (Plain32()) {
                for (int x = 0; x < width; ++x) out[x] = OpaqueAlpha | (U32(in + 4 * x) & 0xFFFFFF);
            } else {
                for (int x = 0; x < width; ++x) out[x] = Masked(U32(in + 4 * x));
            }
            break;
        }
    }

    bool Plain32() const
    {
        return header_.masks == std::array<std::uint32_t, 3>{0xFF0000, 0xFF00, 0xFF};
    }

    std::uint32_t Masked(std::uint32_t pixel) const
    {
        return OpaqueAlpha | channels_[0].Of(pixel) << 16 | channels_[1].Of(pixel) << 8 | channels_[2].Of(pixel);
    }

    bool DecodeRows(RowSink& sink)
    {
        std::vector<unsigned char> bytes(static_cast<std::size_t>(Stride())); // at most 4 x 65535
        ByteStream stream(file_, header_.pixelsAt, bytes.size());
        std::vector<std::uint32_t> row(static_cast<std::size_t>(header_.width));
        for (int fileRow = 0; fileRow < header_.height;) {
            // The rows from here on that the sink wants, or else those it
            // does not.
            const bool wanted = sink.Wants(ImageRow(fileRow));
            int count = 1;
            while (fileRow + count < header_.height && sink.Wants(ImageRow(fileRow + count)) == wanted) ++count;
            if (!wanted)
                stream.Skip(Stride() * static_cast<std::uint64_t>(count));
            else if (!DecodeWantedRows(stream, sink, fileRow, count, bytes, row))
                return false;
            fileRow += count;
        }
        return true;
    }

    std::uint64_t Stride() const
    {
        const std::uint64_t rowBits = static_cast<std::uint64_t>(header_.width) * header_.bitsPerPixel;
        return (rowBits + 31) / 32 * 4;
    }

    // Rows `first` to `first + count - 1` of the file. `bytes` holds one
    // row as the file stores it, `row` one as pixels.
    bool DecodeWantedRows(ByteStream& stream, RowSink& sink, int first, int count, std::vector<unsigned char>& bytes,
                          std::vector<std::uint32_t>& row)
    {
        const std::size_t stride = bytes.size();
        const auto used = static_cast<std::size_t>((static_cast<std::uint64_t>(header_.width) * header_.bitsPerPixel + 7) / 8);
        const int step = header_.topDown ? 1 : -1;
        for (int fileRow = first; fileRow < first + count;) {
            if (header_.bitsPerPixel == 24) {
                // The rows that lie whole in the stream's buffer, handed on
                // together where they lie.
                const std::span<const unsigned char> rows =
                    stream.NextWhole(stride, static_cast<std::size_t>(first + count - fileRow));
                if (!rows.empty()) {
                    const auto together = static_cast<int>(rows.size() / stride);
                    sink.RowsBgr(ImageRow(fileRow), step, together, rows.data(), stride, row.data(), header_.width);
                    fileRow += together;
                    continue;
                }
            }
            // The padding of the last row is often left out: it reads as
            // zeros. Less than that, the file shrank or failed since it was
            // checked.
            const std::span<const unsigned char> got = stream.Next(bytes);
            if (got.size() < used) return false;
            const unsigned char* in = got.data();
            if (got.size() < bytes.size()) {
                std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(got.size()), bytes.end(), 0);
                in = bytes.data();
            }
            const int y = ImageRow(fileRow++);
            if (header_.bitsPerPixel == 24) {
                sink.RowBgr(y, in, row.data(), header_.width);
                continue;
            }
            ConvertRow(in, row.data());
            sink.Row(y, row.data());
        }
        return true;
    }

    // Run-length coded rows: pixels no run reaches (skipped by a delta, or
    // after the data ends) are black, as on a cleared screen. The data may
    // end anywhere; the picture then ends there too.
    bool DecodeRunLengths(RowSink& sink)
    {
        const bool four = header_.compression == Rle4;
        const std::uint32_t background = OpaqueAlpha;
        const int height = header_.height;
        ByteStream stream(file_, header_.pixelsAt);
        std::vector<std::uint32_t> row(static_cast<std::size_t>(header_.width), background);
        RowPosition x(header_.width);
        bool touched = false;
        int fileRow = 0;

        const auto endRow = [&] {
            if (touched) {
                sink.Row(ImageRow(fileRow), row.data());
                std::fill(row.begin(), row.end(), background);
                touched = false;
            } else {
                sink.ConstantRow(ImageRow(fileRow), background);
            }
            ++fileRow;
        };
        const auto put = [&](std::uint32_t index) {
            if (x.Inside()) {
                row[x.Index()] = PaletteColour(index);
                touched = true;
            }
            x.Advance(1);
        };

        while (fileRow < height) {
            int count = stream.Byte();
            int value = stream.Byte();
            if (count < 0 || value < 0) break;
            if (count > 0) {
                // A run of one index, or of two alternating ones.
                for (int i = 0; i < count && x.Inside(); ++i)
                    put(four ? static_cast<std::uint32_t>(i % 2 == 0 ? value >> 4 : value & 0xF) : static_cast<std::uint32_t>(value));
                continue;
            }
            if (value == 0) { // end of the row
                endRow();
                x.Restart();
            } else if (value == 1) { // end of the picture
                break;
            } else if (value == 2) { // move right and down
                const int right = stream.Byte();
                const int down = stream.Byte();
                if (right < 0 || down < 0) break;
                x.Advance(right);
                for (int i = 0; i < down && fileRow < height; ++i) endRow();
            } else { // `value` indices as they are, padded to a 16-bit boundary
                const int bytes = four ? (value + 1) / 2 : value;
                for (int i = 0; i < bytes; ++i) {
                    const int byte = stream.Byte();
                    if (byte < 0) break;
                    if (four) {
                        put(static_cast<std::uint32_t>(byte >> 4));
                        if (2 * i + 1 < value) put(static_cast<std::uint32_t>(byte & 0xF));
                    } else {
                        put(static_cast<std::uint32_t>(byte));
                    }
                }
                if (bytes % 2 == 1) stream.Byte();
            }
        }
        while (fileRow < height) endRow();
        return true;
    }

    ByteSource& file_;
    Header header_;
    std::array<MaskedChannel, 3> channels_;
};

bool KnownHeaderSize(std::uint32_t size)
{
    return std::find(KnownHeaderSizes.begin(), KnownHeaderSizes.end(), size) != KnownHeaderSizes.end();
}

// The colour table: as many entries as the header says (all an index can
// reach when it says 0), as many of them as fit before the pixels where the
// file says where those are, and of those as many as it holds at all.
std::vector<std::uint32_t> ReadPalette(ByteSource& file, std::uint64_t at, std::size_t entrySize, std::uint32_t declared,
                                       unsigned bitsPerPixel, std::optional<std::uint64_t> pixelsAt)
{
    const std::uint32_t full = 1u << bitsPerPixel;
    std::uint64_t count = declared == 0 || declared > full ? full : declared;
    if (pixelsAt) count = std::min<std::uint64_t>(count, (*pixelsAt - at) / entrySize);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(count) * entrySize);
    const std::size_t got = file.ReadAt(at, bytes);
    std::vector<std::uint32_t> palette(got / entrySize);
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const unsigned char* entry = bytes.data() + i * entrySize;
        palette[i] = OpaqueAlpha | static_cast<std::uint32_t>(entry[2]) << 16 | static_cast<std::uint32_t>(entry[1]) << 8 | entry[0];
    }
    return palette;
}

OpenedFormat Refuse() { return {nullptr, Verdict::NotAPicture}; }

} // namespace

OpenedFormat OpenBitmap(ByteSource& file)
{
    std::array<unsigned char, FileHeaderSize + LargestHeader> head{};
    const std::size_t headSize = file.ReadAt(0, head);
    if (headSize < FileHeaderSize) return {nullptr, Verdict::TooShort};
    if (head[0] != 'B' || head[1] != 'M' || headSize < FileHeaderSize + 4) return Refuse();
    const std::uint32_t headerSize = U32(&head[14]);
    if (!KnownHeaderSize(headerSize) || headSize < FileHeaderSize + headerSize) return Refuse();
    const unsigned char* info = &head[14];

    Header header;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t planes = 0;
    std::uint32_t declaredColours = 0;
    if (headerSize == CoreHeaderSize) {
        width = U16(info + 4);
        height = U16(info + 6);
        planes = U16(info + 8);
        header.bitsPerPixel = U16(info + 10);
    } else {
        width = static_cast<std::int32_t>(U32(info + 4));
        height = static_cast<std::int32_t>(U32(info + 8));
        planes = U16(info + 12);
        header.bitsPerPixel = U16(info + 14);
        if (headerSize >= 20) header.compression = U32(info + 16);
        if (headerSize >= 36) declaredColours = U32(info + 32);
    }
    header.topDown = height < 0;
    height = height < 0 ? -height : height;
    if (planes != 1 || width < 1 || width > MaxSide || height < 1 || height > MaxSide || width * height > MaxPixels)
        return Refuse();
    header.width = static_cast<int>(width);
    header.height = static_cast<int>(height);

    const unsigned bits = header.bitsPerPixel;
    const bool indexed = bits == 1 || bits == 2 || bits == 4 || bits == 8;
    if (!indexed && bits != 16 && bits != 24 && bits != 32) return Refuse();

    // The full OS/2 header numbers its compressions otherwise from 3 on
    // (Huffman, 24-bit run lengths): neither is read here.
    const bool os2Full = headerSize == Os2FullHeaderSize;
    std::size_t masksBytes = 0;
    switch (header.compression) {
    case Rgb:
        if (bits == 16) header.masks = {0x7C00, 0x3E0, 0x1F};
        if (bits == 32) header.masks = {0xFF0000, 0xFF00, 0xFF};
        break;
    case Rle8:
    case Rle4:
        // Run lengths build their rows bottom-up only.
        if (bits != (header.compression == Rle8 ? 8u : 4u) || header.topDown) return Refuse();
        break;
    case BitFields:
    case AlphaBitFields: {
        if (os2Full || (bits != 16 && bits != 32)) return Refuse();
        const bool alpha = header.compression == AlphaBitFields;
        const unsigned char* masks = info + InfoHeaderSize;
        std::array<unsigned char, 16> following{};
        if (headerSize == InfoHeaderSize) {
            // The masks follow the header, in the colour table's place.
            masksBytes = alpha ? 16 : 12;
            if (file.ReadAt(FileHeaderSize + InfoHeaderSize, {following.data(), masksBytes}) != masksBytes)
                return Refuse();
            masks = following.data();
        }
        // A bitmap's alpha is not shown: the alpha mask (after the three
        // colour masks, where the header or the compression has one) is
        // passed over, so every pixel the reader gives is opaque, its colour
        // as the file stores it. The preview on both builds and the X11 root
        // window all draw those pixels, so one file looks the same in each,
        // and the same as on the Windows desktop, which the Windows build
        // hands the file itself and which shows a bitmap wallpaper without
        // its alpha. Laid over black instead, the many 32-bit bitmaps whose
        // writer left the alpha byte 0 would show all black.
        header.masks = {U32(masks), U32(masks + 4), U32(masks + 8)};
        if (bits == 16)
            for (std::uint32_t& mask : header.masks) mask &= 0xFFFF;
        if ((header.masks[0] | header.masks[1] | header.masks[2]) == 0) return Refuse();
        break;
    }
    default:
        return Refuse();
    }

    const std::uint64_t tableAt = FileHeaderSize + headerSize + masksBytes;
    const std::size_t entrySize = headerSize == CoreHeaderSize ? 3 : 4;
    const std::uint64_t stated = U32(&head[10]);
    const std::uint64_t fullTable = indexed ? (std::uint64_t{1} << bits) * entrySize : 0;
    if (indexed) {
        header.palette = ReadPalette(file, tableAt, entrySize, declaredColours, bits,
                                     stated >= tableAt ? std::optional(stated) : std::nullopt);
        if (header.palette.empty()) return Refuse();
    }
    // Where the file does not say where its pixels are, they follow the table.
    header.pixelsAt = stated >= FileHeaderSize + headerSize
        ? stated
        : tableAt + std::min<std::uint64_t>(fullTable, header.palette.size() * entrySize);
    if (header.pixelsAt >= file.Size()) return Refuse();

    if (header.compression != Rle8 && header.compression != Rle4) {
        // Uncompressed rows must all be there: a tiny file could otherwise
        // claim a huge picture and show made-up rows. The padding of the
        // last row is often left out.
        const std::uint64_t rowBits = static_cast<std::uint64_t>(header.width) * bits;
        const std::uint64_t stride = (rowBits + 31) / 32 * 4;
        const std::uint64_t needed = header.pixelsAt + stride * static_cast<std::uint64_t>(header.height - 1) + (rowBits + 7) / 8;
        if (needed > file.Size()) return Refuse();
    }
    return {std::make_unique<BitmapDecoder>(file, std::move(header)), Verdict::Picture};
}

} // namespace wallturn::picture::detail
