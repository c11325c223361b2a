#pragma once
// What the program and its desktop module agree on: the module's file name
// and its one entry point. Built from the same sources at the same time, the
// two share the types; the entry's name carries a number that changes with
// its signature, so that a module of another build is refused by name.
#include <string>

#include "platform/posix/desktop/backend.h"

namespace wallturn::platform::desktop {

inline constexpr char DesktopModuleFile[] = "wallturn-desktops.so";
inline constexpr char DesktopModuleEntryName[] = "wallturn_desktop_module_show_3";

enum class ModuleOutcome : int {
    Shown,
    DesktopFailed, // `error`: the DesktopError's line
    Failed,        // `error`: any other error's text
};

// No exception leaves the module: what it throws comes back as text.
using DesktopModuleEntry = ModuleOutcome (*)(Desktop desktop, const ChangeContext& context, const Picture& picture,
                                             Placement placement, std::string& error);

} // namespace wallturn::platform::desktop
