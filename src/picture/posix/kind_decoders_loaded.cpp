// The decoders in the program: the picture module is loaded when a file of
// its kinds is first to be decoded, where the program's modules are found
// (program_module.h), and kept.
#include <stdexcept>

#include "picture/detail/kind_decoders.h"
#include "picture/posix/picture_module_entry.h"
#include "picture/posix/program_module.h"

namespace wallturn::picture::detail {
namespace {

constexpr char Label[] = "picture module (JPEG, PNG and WebP)";

const ProgramModule& Module()
{
    static const ProgramModule loaded = [] {
        ProgramModule module = LoadProgramModule(PictureModuleFile, PictureModuleEntryName);
        if (!module.entry) module.problem = std::string(Label) + ": " + module.problem;
        return module;
    }();
    return loaded;
}

} // namespace

OpenedFormat OpenKind(Kind kind, ByteSource& file, std::string& problem)
{
    const ProgramModule& module = Module();
    if (!module.entry) {
        problem = module.problem;
        return {nullptr, Verdict::NotAPicture};
    }
    OpenedFormat opened;
    std::string error;
    // What a linked decoder would have thrown, thrown on this side.
    if (!reinterpret_cast<PictureModuleEntry>(module.entry)(kind, file, opened, error)) throw std::runtime_error(error);
    return opened;
}

} // namespace wallturn::picture::detail
