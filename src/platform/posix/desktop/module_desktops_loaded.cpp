// The module's desktops in the program: the desktop module is loaded at the
// first change that needs it, from beside the program (the build folder) or
// from the folder it is installed in, found from the program's own place, so
// that no other file of that name is ever loaded. Loaded once and kept: its
// objects (GLib's types, Xlib's connections) outlive a change.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/posix/desktop/desktop_error.h"
#include "platform/posix/desktop/desktop_module_entry.h"
#include "platform/posix/desktop/module_desktops.h"

namespace wallturn::platform::desktop {
namespace {

constexpr char Label[] = "desktop module";

// The program's folder, with a slash at its end.
std::string ProgramFolder()
{
    std::vector<char> path(4096);
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size())
        throw DesktopModuleError(Label, std::string("the program's own file cannot be found (/proc/self/exe: ")
                                            + (length < 0 ? std::strerror(errno) : "too long") + ")");
    std::string program(path.data(), static_cast<std::size_t>(length));
    return program.substr(0, program.rfind('/') + 1);
}

DesktopModuleEntry Load()
{
    const std::string folder = ProgramFolder();
    // Beside the program in the build folder; where the install put it
    // otherwise (WALLTURN_DESKTOP_MODULE_DIR: relative to the program's folder).
    const std::string places[] = {folder + DesktopModuleFile,
                                  folder + WALLTURN_DESKTOP_MODULE_DIR "/" + DesktopModuleFile};
    for (const std::string& place : places) {
        if (::access(place.c_str(), F_OK) != 0) continue;
        // Its libraries stay out of the program's global symbol scope, and a
        // missing one is found now, not at the first call that needs it.
        void* module = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            const char* why = ::dlerror();
            throw DesktopModuleError(Label, place + " cannot be loaded: " + (why ? why : "no reason given"));
        }
        void* entry = ::dlsym(module, DesktopModuleEntryName);
        if (!entry)
            throw DesktopModuleError(Label, place + " lacks " + DesktopModuleEntryName
                                                + " (a module of another build of Wallturn)");
        return reinterpret_cast<DesktopModuleEntry>(entry);
    }
    throw DesktopModuleError(Label, std::string(DesktopModuleFile) + " is not installed (looked for " + places[0]
                                        + " and " + places[1] + ")");
}

// The one attempt's result: the entry, or why there is none.
struct LoadedModule {
    DesktopModuleEntry entry = nullptr;
    std::string problem;
};

const LoadedModule& Module()
{
    static const LoadedModule loaded = [] {
        LoadedModule result;
        try {
            result.entry = Load();
        } catch (const DesktopModuleError& error) {
            result.problem = error.what();
        }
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
