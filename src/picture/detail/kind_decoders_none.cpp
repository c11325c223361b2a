// The decoders of a Windows program built without the picture libraries,
// made only to measure what those add to it (bench/windows_size.sh).
#include "picture/detail/kind_decoders.h"

namespace wallturn::picture::detail {

OpenedFormat OpenKind(Kind, ByteSource&, std::string& problem)
{
    problem = "this build of the program reads bitmaps only";
    return {nullptr, Verdict::NotAPicture};
}

} // namespace wallturn::picture::detail
