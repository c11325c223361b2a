// The module's desktops in the program: the desktop module is loaded at the
// first change that needs it, where the program's modules are found
// (picture/posix/program_module.h). Loaded once and kept: its objects
// (GLib's types, Xlib's connections) outlive a change.
#include <stdexcept>
#include <string>

#include "picture/posix/program_module.h"
#include "platform/posix/desktop/desktop_error.h"
#include "platform/posix/desktop/desktop_module_entry.h"
#include "platform/posix/desktop/module_desktops.h"

namespace wallturn::platform::desktop {
namespace {

constexpr char Label[] = "desktop module";

// The one attempt's result: the entry, or why there is none.
struct LoadedModule {
    DesktopModuleEntry entry = nullptr;
    std::string problem;
};

const LoadedModule& Module()
{
    static const LoadedModule loaded = [] {
        const picture::ProgramModule module = picture::LoadProgramModule(DesktopModuleFile, DesktopModuleEntryName);
        LoadedModule result;
        result.entry = reinterpret_cast<DesktopModuleEntry>(module.entry);
        if (!result.entry) result.problem = DesktopModuleError(Label, module.problem).what();
        return result;
    }();
    return loaded;
}

} // namespace

void ShowOnModuleDesktop(Desktop desktop, const ChangeContext& context, const Picture& picture,
                         Placement placement)
{
    const LoadedModule& module = Module();
    if (!module.entry) throw DesktopModuleError(module.problem);
    std::string error;
    switch (module.entry(desktop, context, picture, placement, error)) {
    case ModuleOutcome::Shown: return;
    case ModuleOutcome::DesktopFailed: throw DesktopError(error);
    case ModuleOutcome::Failed: break;
    }
    throw std::runtime_error(error);
}

} // namespace wallturn::platform::desktop
