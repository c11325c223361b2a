// KDE Plasma 5 and 6: the shell runs a desktop script sent over D-Bus, which
// switches every desktop to the picture plugin and sets its picture and fill
// mode.
#include <string>

#include "platform/posix/desktop/backend.h"
#include "platform/posix/desktop/desktop_error.h"
#include "platform/posix/desktop/escaping.h"
#include "platform/posix/desktop/session_bus.h"

namespace wallturn::platform::desktop {
namespace {

constexpr char Label[] = "Plasma shell (D-Bus org.kde.PlasmaShell.evaluateScript)";
constexpr char Shell[] = "org.kde.plasmashell";
constexpr char ShellObject[] = "/PlasmaShell";

// The placement as the picture plugin's FillMode numbers it.
const char* FillMode(Placement placement)
{
    switch (placement) {
    case Placement::Tiled: return "3";
    case Placement::Centred: return "6";
    case Placement::Stretched: return "0";
    case Placement::Fit: return "1";  // scaled, keeping proportions
    case Placement::Fill: return "2"; // scaled and cropped
    // Plasma has a picture per screen and no mode across them: the nearest
    // is each screen filled.
    case Placement::Span: return "2";
    }
    return "6";
}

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
    explicit PlasmaBackend(const ChangeContext& context) : context_(context) {}

    void Show(const Picture& picture, Placement placement) override
    {
        // The shell would take a name that is not UTF-8 (as a file URI) and
        // then show nothing, as it reads file names as UTF-8.
        if (!IsValidUtf8(picture.path))
            throw DesktopError(Label, "shows pictures by UTF-8 names only, and the file name is not");
        // The script is printable ASCII (the literal escapes the rest), so it
        // is always a valid D-Bus string.
        const std::string script = DesktopScript(FileUri(picture.path), placement);
        SessionBusConnection bus(context_.session, context_.budget);
        bus.Ping(Label, Shell, ShellObject);
        // The answer is not looked at: Plasma 5.27 answers with what the
        // script printed, which this one does not.
        bus.Call({Label, Shell, ShellObject, "org.kde.PlasmaShell", "evaluateScript"},
                 g_variant_new("(s)", script.c_str()), nullptr);
    }

private:
    ChangeContext context_;
};

} // namespace

std::unique_ptr<Backend> CreatePlasmaBackend(const ChangeContext& context)
{
    return std::make_unique<PlasmaBackend>(context);
}

} // namespace wallturn::platform::desktop
