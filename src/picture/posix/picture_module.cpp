// The picture module (wallturn-pictures.so): the JPEG, PNG and WebP
// decoders with their libraries, loaded by the program when such a file is
// first to be decoded (kind_decoders_loaded.cpp). Its entry point is the
// only symbol it exports.
#include <exception>
#include <memory>

#include "picture/detail/kind_decoders.h"
#include "picture/posix/picture_module_entry.h"

using namespace wallturn::picture;
using namespace wallturn::picture::detail;

namespace {

// A decoder whose calls throw nothing out of the module: a decoding that
// throws is a file that turned out no picture, as a library's own failure is.
class FencedDecoder final : public FormatDecoder {
public:
    explicit FencedDecoder(std::unique_ptr<FormatDecoder> decoder) : decoder_(std::move(decoder)) {}
    int Width() const override { return decoder_->Width(); }
    int Height() const override { return decoder_->Height(); }
    bool TopDown() const override { return decoder_->TopDown(); }
    RowPlan Plan(const Request& request) override
    {
        try {
            return decoder_->Plan(request);
        } catch (...) {
            failed_ = true;
            return FormatDecoder::Plan(request);
        }
    }
    bool Decode(RowSink& sink) override
    {
        if (failed_) return false;
        try {
            return decoder_->Decode(sink);
        } catch (...) {
            return false;
        }
    }
    bool RowsReadApart() const override { return decoder_->RowsReadApart(); }

private:
    std::unique_ptr<FormatDecoder> decoder_;
    bool failed_ = false;
};

} // namespace

extern "C" __attribute__((visibility("default"))) bool wallturn_picture_module_open_2(Kind kind, ByteSource& file,
                                                                                      OpenedFormat& opened,
                                                                                      std::string& error)
{
    // The entry's type, checked against what the program calls it as.
    [[maybe_unused]] const PictureModuleEntry self = &wallturn_picture_module_open_2;
    try {
        std::string problem;
        opened = OpenKind(kind, file, problem);
        if (opened.decoder) opened.decoder = std::make_unique<FencedDecoder>(std::move(opened.decoder));
        return true;
    } catch (const std::exception& failure) {
        error = failure.what();
    } catch (...) {
        error = "an unknown error";
    }
    return false;
}
