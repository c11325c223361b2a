#pragma once
// One way of changing the wallpaper of one kind of desktop.
#include <memory>
#include <string>
#include <vector>

#include "platform/common/wallpaper_layout.h"
#include "platform/posix/desktop/change_budget.h"
#include "platform/posix/desktop/session.h"
#include "platform/wallpaper_setter.h"

namespace wallturn::platform::desktop {

using platform::Placement;

// A file the picture reader has read through and found a picture. A
// backend that draws it reads it again at the size it draws.
struct Picture {
    std::string path;     // absolute
    picture::Kinds shown; // the kinds it was read as, and is read as again
    picture::Kind kind = picture::Kind::Bitmap; // what its content is
    bool turned = false; // its EXIF orientation turns what the file stores
};

class Backend {
public:
    virtual ~Backend() = default;
    // A desktop that refuses the picture, is not there or does not answer
    // in time throws DesktopError; it then stays as it was.
    virtual void Show(const Picture& picture, Placement placement) = 0;
};

// What a desktop reached through its own interface needs for one change:
// the session it runs in, and the time the change may take.
struct ChangeContext {
    const SessionEnvironment& session;
    ChangeBudget& budget;
};

// The desktops reached through libraries that only some sessions use (GIO,
// Xlib and its extensions): in the desktop module (module_desktops.h).
std::unique_ptr<Backend> CreateGnomeBackend(const ChangeContext& context);
std::unique_ptr<Backend> CreateCinnamonBackend(const ChangeContext& context);
std::unique_ptr<Backend> CreateMateBackend(const ChangeContext& context);
std::unique_ptr<Backend> CreateXfceBackend(const ChangeContext& context);
std::unique_ptr<Backend> CreatePlasmaBackend(const ChangeContext& context);
// Xlib on the display DISPLAY names; a failure leaves the root as it was.
std::unique_ptr<Backend> CreateX11RootBackend();
// A socket alone: in the program itself.
std::unique_ptr<Backend> CreateSwayBackend(const ChangeContext& context);
// The outputs sway shows, where they lie; throws DesktopError.
std::vector<Box> SwayOutputs(const ChangeContext& context);

} // namespace wallturn::platform::desktop
