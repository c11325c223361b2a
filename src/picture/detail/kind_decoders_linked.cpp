// The decoders linked into this program (the tests, the benchmarks, the
// Windows program).
#include "picture/detail/jpeg_decoder.h"
#include "picture/detail/kind_decoders.h"
#include "picture/detail/png_decoder.h"
#include "picture/detail/webp_decoder.h"

namespace wallturn::picture::detail {

OpenedFormat OpenKind(Kind kind, ByteSource& file, std::string&)
{
    switch (kind) {
    case Kind::Jpeg: return OpenJpeg(file);
    case Kind::Png: return OpenPng(file);
    case Kind::WebP: return OpenWebP(file);
    case Kind::Bitmap: break;
    }
    return {nullptr, Verdict::NotAPicture};
}

} // namespace wallturn::picture::detail
