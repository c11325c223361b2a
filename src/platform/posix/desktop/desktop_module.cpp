// The desktop module (wallturn-desktops.so): the desktops reached through
// GIO and Xlib, loaded by the program at the first change that needs them
// (module_desktops_loaded.cpp). Its entry point is the only symbol it exports.
#include <exception>

#include "platform/posix/desktop/desktop_error.h"
#include "platform/posix/desktop/desktop_module_entry.h"
#include "platform/posix/desktop/in_process_desktops.h"

using namespace wallturn::platform::desktop;

extern "C" __attribute__((visibility("default"))) ModuleOutcome wallturn_desktop_module_show_3(
    Desktop desktop, const ChangeContext& context, const Picture& picture, Placement placement, std::string& error)
{
    // The entry's type, checked against what the program calls it as.
    [[maybe_unused]] const DesktopModuleEntry self = &wallturn_desktop_module_show_3;
    try {
        ShowInProcess(desktop, context, picture, placement);
        return ModuleOutcome::Shown;
    } catch (const DesktopError& failure) {
        error = failure.what();
        return ModuleOutcome::DesktopFailed;
    } catch (const std::exception& failure) {
        error = failure.what();
        return ModuleOutcome::Failed;
    } catch (...) {
        error = "an unknown error";
        return ModuleOutcome::Failed;
    }
}
