// The desktop wallpaper call on Linux: there is no single system call, so
// the session tells which desktop runs and that desktop's own way is used.
#include <exception>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/posix/desktop/backend.h"
#include "platform/posix/desktop/picture_file.h"
#include "platform/posix/desktop/session.h"

namespace wallturn::platform {
namespace desktop {
namespace {

std::string_view TrimBlanks(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// The caller has just written the tiling next to the path; only "1" tiles,
// as the classic desktop reads the key.
Placement ReadPlacement(ProfileService& profiles)
{
    const std::string tile = profiles.ReadString("WIN.INI", "Desktop", "TileWallpaper", "0");
    return TrimBlanks(tile) == "1" ? Placement::Tiled : Placement::Centred;
}

class DesktopWallpaperSetter final : public WallpaperSetter {
public:
    explicit DesktopWallpaperSetter(ProfileService& profiles) : profiles_(profiles) {}

    void SetDesktopWallpaper(const std::string& path) override
    {
        // Like the system call it stands in for, this reports nothing: a
        // failure anywhere leaves the desktop as it was.
        try {
            // The session is read at each call: it is what the desktop
            // started the program with, and tests give each call its own.
            std::unique_ptr<Backend> backend = CreateBackend(ChooseDesktop(ReadSessionEnvironment()));
            if (!backend) return;
            const Placement placement = ReadPlacement(profiles_);
            const std::optional<Picture> picture = LoadPicture(path);
            if (!picture) return;
            backend->Show(*picture, placement);
        } catch (const std::exception&) {
        }
    }

private:
    ProfileService& profiles_;
};

} // namespace

std::unique_ptr<Backend> CreateBackend(Desktop desktop)
{
    switch (desktop) {
    case Desktop::Unknown: return nullptr;
    case Desktop::Gnome: return CreateGnomeBackend();
    case Desktop::Cinnamon: return CreateCinnamonBackend();
    case Desktop::Mate: return CreateMateBackend();
    case Desktop::Xfce: return CreateXfceBackend();
    case Desktop::Plasma: return CreatePlasmaBackend();
    case Desktop::Sway: return CreateSwayBackend();
    case Desktop::X11Root: return CreateX11RootBackend();
    }
    return nullptr;
}

} // namespace desktop

std::unique_ptr<WallpaperSetter> CreateWallpaperSetter(ProfileService& profiles)
{
    return std::make_unique<desktop::DesktopWallpaperSetter>(profiles);
}

} // namespace wallturn::platform
