#include "picture/detail/jpeg_decoder.h"

#include <algorithm>
#include <array>
#include <csetjmp>
#include <utility>
#include <cstdio> // jpeglib.h needs FILE
#include <vector>

#include <jpeglib.h>

#include "picture/detail/orientation.h"
#include "picture/limits.h"

namespace wallturn::picture::detail {
namespace {


// libjpeg reports a fatal error by calling error_exit, which must not
// return. It jumps back to Guarded, across libjpeg's own C frames only:
// every call into libjpeg is made through Guarded, from a frame that holds
// nothing that needs destroying, and libjpeg's memory belongs to its
// decompressor, which jpeg_destroy_decompress frees whatever state it is in.
struct Session {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    jpeg_source_mgr source{};
    std::jmp_buf jump{};
    ByteSource* file = nullptr;
    std::uint64_t next = 0; // where the next piece of the file starts
    std::array<unsigned char, 64 * 1024> piece{};
    // Where the data ended, if it did before the end of the picture: the
    // scan being read and the row of blocks (iMCU row) within it.
    bool ended = false;
    int endScan = 0;
    JDIMENSION endRow = 0;
};

Session& SessionOf(j_common_ptr info) { return *static_cast<Session*>(info->client_data); }
Session& SessionOf(j_decompress_ptr info) { return *static_cast<Session*>(info->client_data); }

[[noreturn]] void ErrorExit(j_common_ptr info) { std::longjmp(SessionOf(info).jump, 1); }
// Nothing goes to standard error: warnings (corrupt data libjpeg can read
// past) leave the picture as libjpeg decodes it.
void OutputMessage(j_common_ptr) {}
void EmitMessage(j_common_ptr, int) {}

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr info)
{
    Session& session = SessionOf(info);
    const std::size_t got = session.file->ReadAt(session.next, session.piece);
    session.next += got;
    if (got == 0) {
        // Cut short: libjpeg is given the end-of-image marker, and reads the
        // rest as empty; where the data ended is kept, to show black there.
        if (!session.ended) {
            session.ended = true;
            session.endScan = info->input_scan_number;
            session.endRow = info->input_iMCU_row;
        }
        static constexpr JOCTET EndOfImage[2] = {0xFF, JPEG_EOI};
        info->src->next_input_byte = EndOfImage;
        info->src->bytes_in_buffer = 2;
        return TRUE;
    }
    info->src->next_input_byte = session.piece.data();
    info->src->bytes_in_buffer = got;
    return TRUE;
}

void SkipInputData(j_decompress_ptr info, long count)
{
    if (count <= 0) return;
    jpeg_source_mgr& source = *info->src;
    const auto skip = static_cast<std::size_t>(count);
    if (skip <= source.bytes_in_buffer) {
        source.next_input_byte += skip;
        source.bytes_in_buffer -= skip;
        return;
    }
    SessionOf(info).next += skip - source.bytes_in_buffer;
    source.bytes_in_buffer = 0;
}

template <typename Step>
bool Guarded(Session& session, Step&& step)
{
    if (setjmp(session.jump) != 0) return false;
    step();
    return true;
}

// The EXIF orientation in the first APP1 segment that holds one, among the
// markers before the first scan; writers put it next to the start.
Orientation ReadOrientation(ByteSource& file)
{
    constexpr int MostMarkers = 64;
    constexpr std::uint64_t Farthest = 1024 * 1024;
    std::uint64_t at = 2;
    for (int marker = 0; marker < MostMarkers && at < Farthest; ++marker) {
        std::array<unsigned char, 4> head{};
        if (file.ReadAt(at, head) != head.size() || head[0] != 0xFF) break;
        const unsigned code = head[1];
        if (code == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (code == JPEG_EOI || code == 0xDA) break; // the first scan
        const std::uint32_t length = head[2] << 8 | head[3];
        if (length < 2) break;
        if (code == JPEG_APP0 + 1 && length > 8) {
            std::vector<unsigned char> segment(length - 2);
            segment.resize(file.ReadAt(at + 4, segment));
            static constexpr unsigned char ExifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
            if (segment.size() > 6 && std::equal(std::begin(ExifHeader), std::end(ExifHeader), segment.begin()))
                return ExifOrientation(std::span(segment).subspan(6));
        }
        at += 2 + std::uint64_t{length};
    }
    return Orientation::Upright;
}

// The coefficients libjpeg keeps for the whole picture when it is stored in
// more than one scan (progressive, or one scan per component), in bytes.
std::uint64_t CoefficientBytes(const jpeg_decompress_struct& info)
{
    std::uint64_t bytes = 0;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        const auto roundUp = [](std::uint64_t value, std::uint64_t to) { return (value + to - 1) / to * to; };
        bytes += roundUp(component.width_in_blocks, static_cast<std::uint64_t>(component.h_samp_factor))
            * roundUp(component.height_in_blocks, static_cast<std::uint64_t>(component.v_samp_factor)) * sizeof(JBLOCK);
    }
    return bytes;
}

class JpegDecoder final : public FormatDecoder {
public:
    JpegDecoder(std::unique_ptr<Session> session, Orientation orientation)
        : session_(std::move(session)), orientation_(orientation)
    {
        const jpeg_decompress_struct& info = session_->info;
        stored_ = {static_cast<int>(info.image_width), static_cast<int>(info.image_height)};
        multiScan_ = jpeg_has_multiple_scans(&session_->info) != 0;
        // The components that the first scan (read with the headers) brings.
        NoteScan();
    }
    ~JpegDecoder() override { jpeg_destroy_decompress(&session_->info); }
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    int Width() const override { return Shown(stored_, orientation_).width; }
    int Height() const override { return Shown(stored_, orientation_).height; }
    bool Turned() const override { return orientation_ != Orientation::Upright; }
    bool TopDown() const override { return true; }

    RowPlan Plan(const Request& request) override
    {
        const Request stored = Stored(request, orientation_);
        // The smallest scale M/8 whose rows still cover the size asked for.
        // Where a side is no whole number of blocks at M/8, the last scaled
        // row or column stands for less of the picture than the others: that
        // side is stretched back to the picture's own, each scaled pixel (or
        // row) over the 8/M it stands for (so only M = 1, 2 or 4 then), and
        // the area average sees each where it is.
        eighths_ = 8;
        for (int m = 1; m < 8; ++m) {
            const Size scaled = ScaledBy(m);
            const bool whole = WholeBlocks(stored_.width, m) && WholeBlocks(stored_.height, m);
            if ((whole || 8 % m == 0) && scaled.width >= stored.scaledTo.width && scaled.height >= stored.scaledTo.height) {
                eighths_ = m;
                break;
            }
        }
        const Size scaled = ScaledBy(eighths_);
        across_ = WholeBlocks(stored_.width, eighths_) ? 1 : 8 / eighths_;
        down_ = WholeBlocks(stored_.height, eighths_) ? 1 : 8 / eighths_;
        return {{across_ == 1 ? scaled.width : stored_.width, down_ == 1 ? scaled.height : stored_.height}, stored,
                orientation_};
    }

    bool Decode(RowSink& sink) override
    {
        Session& session = *session_;
        jpeg_decompress_struct& info = session.info;
        info.scale_num = static_cast<unsigned>(eighths_);
        info.scale_denom = 8;
        const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
        info.out_color_space = info.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_EXT_BGR;
        info.buffered_image = multiScan_ ? TRUE : FALSE;
        if (!Guarded(session, [&info] { jpeg_start_decompress(&info); })) return false;
        if (multiScan_ && !ReadAllScans()) return false;

        const int height = static_cast<int>(info.output_height);
        row_.resize(static_cast<std::size_t>(info.output_width) * static_cast<std::size_t>(info.output_components));
        argb_.resize(static_cast<std::size_t>(info.output_width));
        if (across_ > 1) wide_.resize(static_cast<std::size_t>(stored_.width));
        int y = 0;
        while (y < height) {
            if (!Wanted(sink, y)) {
                int run = 1;
                while (y + run < height && !Wanted(sink, y + run)) ++run;
                if (!Skip(run)) return session.ended && RestBlack(sink, y);
                y += run;
                continue;
            }
            JSAMPROW rows[1] = {row_.data()};
            if (!Guarded(session, [&info, &rows] { jpeg_read_scanlines(&info, rows, 1); }))
                return session.ended && RestBlack(sink, y);
            if (y >= ShownRows())
                BlackRow(sink, y);
            else
                Hand(sink, y);
            ++y;
        }
        jpeg_abort_decompress(&info);
        return true;
    }

private:
    // Whether a side is a whole number of blocks at M/8.
    static bool WholeBlocks(int side, int eighths) { return side * eighths % 8 == 0; }

    // The sink's rows that scaled row `y` stands for.
    std::pair<int, int> RowsOf(int y) const { return {y * down_, std::min((y + 1) * down_, Rows())}; }
    int Rows() const { return down_ == 1 ? static_cast<int>(session_->info.output_height) : stored_.height; }

    bool Wanted(const RowSink& sink, int y) const
    {
        const auto [first, end] = RowsOf(y);
        for (int row = first; row < end; ++row)
            if (sink.Wants(row)) return true;
        return false;
    }

    void BlackRow(RowSink& sink, int y)
    {
        const auto [first, end] = RowsOf(y);
        for (int row = first; row < end; ++row) sink.ConstantRow(row, OpaqueAlpha);
    }

    // Hands scaled row `y`, just read into row_, to the sink.
    void Hand(RowSink& sink, int y)
    {
        const jpeg_decompress_struct& info = session_->info;
        const int width = static_cast<int>(info.output_width);
        const auto [first, end] = RowsOf(y);
        if (info.output_components == 3 && across_ == 1) {
            for (int row = first; row < end; ++row)
                if (sink.Wants(row)) sink.RowBgr(row, row_.data(), argb_.data(), width);
            return;
        }
        const unsigned char* in = row_.data();
        if (info.output_components == 3) {
            for (int x = 0; x < width; ++x, in += 3)
                argb_[static_cast<std::size_t>(x)] = OpaqueAlpha | static_cast<std::uint32_t>(in[2]) << 16 | static_cast<std::uint32_t>(in[1]) << 8 | in[0];
        } else if (info.output_components == 1) {
            for (int x = 0; x < width; ++x) argb_[static_cast<std::size_t>(x)] = OpaqueAlpha | 0x010101u * in[x];
        } else {
            // Adobe's CMYK is stored inverted (255 is no ink), which is what
            // most CMYK files are; the plain form holds the inks themselves.
            ConvertCmyk(info.saw_Adobe_marker != 0, width);
        }
        const std::uint32_t* out = argb_.data();
        if (across_ > 1) {
            for (int x = 0; x < stored_.width; ++x) wide_[static_cast<std::size_t>(x)] = argb_[static_cast<std::size_t>(x / across_)];
            out = wide_.data();
        }
        for (int row = first; row < end; ++row)
            if (sink.Wants(row)) sink.Row(row, out);
    }

    Size ScaledBy(int eighths) const
    {
        const auto scaled = [eighths](int side) { return static_cast<int>((std::int64_t{side} * eighths + 7) / 8); };
        return {scaled(stored_.width), scaled(stored_.height)};
    }

    // Skips `count` rows: libjpeg still reads their data, and judges it, but
    // neither transforms nor converts it.
    bool Skip(int count)
    {
        jpeg_decompress_struct& info = session_->info;
        return Guarded(*session_, [&info, count] { jpeg_skip_scanlines(&info, static_cast<JDIMENSION>(count)); });
    }

    bool RestBlack(RowSink& sink, int from)
    {
        for (int y = from; y < static_cast<int>(session_->info.output_height); ++y) BlackRow(sink, y);
        jpeg_abort_decompress(&session_->info);
        return true;
    }

    // Records the first scan that brings each component of the scan just
    // started: for a progressive file the first of its DC scans, otherwise
    // its only one.
    void NoteScan()
    {
        const jpeg_decompress_struct& info = session_->info;
        if (info.progressive_mode && (info.Ss != 0 || info.Ah != 0)) return;
        for (int i = 0; i < info.comps_in_scan; ++i) {
            int& first = firstScan_[static_cast<std::size_t>(info.cur_comp_info[i]->component_index)];
            if (first == 0) first = info.input_scan_number;
        }
    }

    // Reads every scan of a picture stored in several (their coefficients
    // are kept), then readies the output of the last.
    bool ReadAllScans()
    {
        Session& session = *session_;
        jpeg_decompress_struct& info = session.info;
        for (;;) {
            int status = JPEG_SUSPENDED;
            if (!Guarded(session, [&info, &status] { status = jpeg_consume_input(&info); })) return false;
            if (status == JPEG_REACHED_EOI || status == JPEG_SUSPENDED) break;
            if (status == JPEG_REACHED_SOS) NoteScan();
        }
        return Guarded(session, [&info] { jpeg_start_output(&info, info.input_scan_number); });
    }

    // The output rows that the data reached, all of them unless it was cut
    // short: rows whose blocks it ended before are black. A component that
    // had no scan of its own at all leaves the whole picture black.
    int ShownRows() const
    {
        const Session& session = *session_;
        const jpeg_decompress_struct& info = session.info;
        const int height = static_cast<int>(info.output_height);
        if (!session.ended) return height;
        JDIMENSION rows = info.total_iMCU_rows;
        if (!multiScan_) {
            rows = session.endRow;
        } else {
            for (int c = 0; c < info.num_components; ++c) {
                const int first = firstScan_[static_cast<std::size_t>(c)];
                if (first == 0) return 0;
                if (first == session.endScan) rows = std::min(rows, session.endRow);
            }
        }
        const std::int64_t perRow = std::int64_t{info.max_v_samp_factor} * info.min_DCT_scaled_size;
        return static_cast<int>(std::min<std::int64_t>(rows * perRow, height));
    }

    void ConvertCmyk(bool inverted, int width)
    {
        const unsigned char* in = row_.data();
        for (int x = 0; x < width; ++x, in += 4) {
            // What is left of each light after its ink and the black ink.
            const auto left = [inverted](unsigned ink, unsigned black) {
                const unsigned a = inverted ? ink : 255 - ink;
                const unsigned b = inverted ? black : 255 - black;
                return (a * b + 127) / 255;
            };
            argb_[static_cast<std::size_t>(x)] = OpaqueAlpha | left(in[0], in[3]) << 16 | left(in[1], in[3]) << 8 | left(in[2], in[3]);
        }
    }

    std::unique_ptr<Session> session_;
    Orientation orientation_;
    Size stored_;
    bool multiScan_ = false;
    int eighths_ = 1; // unplanned: only the verdict is wanted, at the least cost
    // Each scaled pixel and row stands for this many of the sink's.
    int across_ = 1;
    int down_ = 1;
    std::array<int, MAX_COMPONENTS> firstScan_{};
    std::vector<unsigned char> row_;
    std::vector<std::uint32_t> argb_;
    std::vector<std::uint32_t> wide_;
};

} // namespace

OpenedFormat OpenJpeg(ByteSource& file)
{
    auto session = std::make_unique<Session>();
    Session& s = *session;
    jpeg_decompress_struct& info = s.info;
    info.err = jpeg_std_error(&s.errors);
    s.errors.error_exit = ErrorExit;
    s.errors.output_message = OutputMessage;
    s.errors.emit_message = EmitMessage;
    info.client_data = &s;
    s.file = &file;
    if (!Guarded(s, [&info] { jpeg_create_decompress(&info); })) return {nullptr, Verdict::NotAPicture};
    // Behind the check below: libjpeg refuses whole-picture buffers beyond it.
    info.mem->max_memory_to_use = static_cast<long>(MaxDecoderBytes);
    s.source.init_source = InitSource;
    s.source.fill_input_buffer = FillInputBuffer;
    s.source.skip_input_data = SkipInputData;
    s.source.resync_to_restart = jpeg_resync_to_restart;
    s.source.term_source = TermSource;
    info.src = &s.source;

    int header = JPEG_SUSPENDED;
    const bool read = Guarded(s, [&info, &header] { header = jpeg_read_header(&info, FALSE); });
    const auto refuse = [&](Verdict verdict) {
        jpeg_destroy_decompress(&info);
        return OpenedFormat{nullptr, verdict};
    };
    // Data that ends before the first scan has ended inside the headers.
    if (!read || header != JPEG_HEADER_OK) return refuse(s.ended ? Verdict::TooShort : Verdict::NotAPicture);
    const std::int64_t width = info.image_width;
    const std::int64_t height = info.image_height;
    if (width < 1 || height < 1 || width > MaxSide || height > MaxSide || width * height > MaxPixels)
        return refuse(Verdict::NotAPicture);
    switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
    case JCS_CMYK:
    case JCS_YCCK: break;
    default: return refuse(Verdict::NotAPicture);
    }
    if (jpeg_has_multiple_scans(&info) && CoefficientBytes(info) > MaxDecoderBytes) return refuse(Verdict::NotAPicture);
    const Orientation orientation = ReadOrientation(file);
    return {std::make_unique<JpegDecoder>(std::move(session), orientation), Verdict::Picture};
}

} // namespace wallturn::picture::detail
