// The module's desktops linked into this program (the tests, the benchmarks).
#include "platform/posix/desktop/in_process_desktops.h"
#include "platform/posix/desktop/module_desktops.h"

namespace wallturn::platform::desktop {

void ShowOnModuleDesktop(Desktop desktop, const ChangeContext& context, const Picture& picture,
                         Placement placement)
{
    ShowInProcess(desktop, context, picture, placement);
}

} // namespace wallturn::platform::desktop
