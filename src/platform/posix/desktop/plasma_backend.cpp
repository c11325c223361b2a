// KDE Plasma 5 and 6: the shell runs a desktop script sent over D-Bus, which
// switches every desktop to the picture plugin and sets its picture and fill
// mode. The call goes through gdbus (GLib's command-line D-Bus client),
// which parses its argument as GVariant text.
#include <string>

#include "platform/posix/desktop/backend.h"
#include "platform/posix/desktop/child_process.h"
#include "platform/posix/desktop/escaping.h"

namespace wallturn::platform::desktop {
namespace {

// FillMode of the picture plugin: 3 tiled, 6 centred.
const char* FillMode(Placement placement) { return placement == Placement::Tiled ? "3" : "6"; }

std::string DesktopScript(const std::string& fileUri, Placement placement)
{
    return "var image = " + JavaScriptString(fileUri) + ";\n"
           "var fillMode = " + FillMode(placement) + ";\n"
           "var all = desktops();\n"
           "for (var i = 0; i < all.length; ++i) {\n"
           "    var desktop = all[i];\n"
           "    desktop.wallpaperPlugin = \"org.kde.image\";\n"
           "    desktop.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];\n"
           "    desktop.writeConfig(\"Image\", image);\n"
           "    desktop.writeConfig(\"FillMode\", fillMode);\n"
           "}\n";
}

class PlasmaBackend final : public Backend {
public:
    void Show(const Picture& picture, Placement placement) override
    {
        // The script is printable ASCII (the literal escapes the rest), so it
        // always makes a GVariant string.
        const std::string script = *GVariantString(DesktopScript(FileUri(picture.path), placement));
        RunProgram({"gdbus", "call", "--session", "--dest", "org.kde.plasmashell", "--object-path", "/PlasmaShell",
                    "--method", "org.kde.PlasmaShell.evaluateScript", script});
    }
};

} // namespace

std::unique_ptr<Backend> CreatePlasmaBackend() { return std::make_unique<PlasmaBackend>(); }

} // namespace wallturn::platform::desktop
