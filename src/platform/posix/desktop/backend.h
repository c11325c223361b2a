#pragma once
// One way of changing the wallpaper of one kind of desktop.
#include <memory>
#include <string>

#include "platform/posix/desktop/session.h"

namespace wallturn::platform::desktop {

// An untiled picture is shown centred, as the classic desktop shows it.
enum class Placement { Tiled, Centred };

// A file the picture reader has read through and found a picture. A
// backend that draws it reads it again at the size it draws.
struct Picture {
    std::string path; // absolute
};

class Backend {
public:
    virtual ~Backend() = default;
    // Failures are not reported: the desktop then stays as it was.
    virtual void Show(const Picture& picture, Placement placement) = 0;
};

std::unique_ptr<Backend> CreateGnomeBackend();
std::unique_ptr<Backend> CreateCinnamonBackend();
std::unique_ptr<Backend> CreateMateBackend();
std::unique_ptr<Backend> CreateXfceBackend();
std::unique_ptr<Backend> CreatePlasmaBackend();
std::unique_ptr<Backend> CreateSwayBackend();
std::unique_ptr<Backend> CreateX11RootBackend();

// Null for Desktop::Unknown.
std::unique_ptr<Backend> CreateBackend(Desktop desktop);

} // namespace wallturn::platform::desktop
