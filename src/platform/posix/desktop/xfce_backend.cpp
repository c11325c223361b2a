// XFCE: the desktop keeps one picture per monitor and workspace in the
// xfce4-desktop channel of xfconf; every one of them is changed, so that the
// picture shows on all monitors and workspaces alike. xfconf is its settings
// daemon's D-Bus interface, which the bus starts when it is not running.
#include <string>
#include <vector>

#include "platform/posix/desktop/backend.h"
#include "platform/posix/desktop/desktop_error.h"
#include "platform/posix/desktop/escaping.h"
#include "platform/posix/desktop/session_bus.h"
#include "platform/posix/desktop/x11_outputs.h"

namespace wallturn::platform::desktop {
namespace {

constexpr char Label[] = "xfconf (D-Bus org.xfce.Xfconf)";
constexpr char Channel[] = "xfce4-desktop";
constexpr std::string_view ImageSuffix = "/last-image";
// The most pictures a change sets, two calls each: every workspace (xfwm4
// has at most 32) of every monitor the desktop ever saw, with room to spare,
// and well within a change's budget.
constexpr std::size_t MaxPictures = 512;

MethodCall Xfconf(const char* method) { return {Label, "org.xfce.Xfconf", "/org/xfce/Xfconf", "org.xfce.Xfconf", method}; }

// The placement as the desktop's image-style numbers it.
gint32 ImageStyle(Placement placement)
{
    switch (placement) {
    case Placement::Tiled: return 2;
    case Placement::Centred: return 1;
    case Placement::Stretched: return 3;
    case Placement::Fit: return 4;   // scaled
    case Placement::Fill: return 5;  // zoomed
    case Placement::Span: return 6;  // spanning screens
    }
    return 1;
}

std::vector<std::string> PictureProperties(SessionBusConnection& bus)
{
    std::vector<std::string> properties;
    // Before the desktop's first start there is no such channel or folder.
    const GVariantHandle reply =
        bus.Call(Xfconf("GetAllProperties"), g_variant_new("(ss)", Channel, "/backdrop"), "(a{sv})",
                 {"org.xfce.Xfconf.Error.ChannelNotFound", "org.xfce.Xfconf.Error.PropertyNotFound"});
    if (!reply) return properties;
    GVariantIter* entries = nullptr;
    g_variant_get(reply.get(), "(a{sv})", &entries);
    const gchar* name = nullptr;
    GVariant* value = nullptr;
    std::size_t pictures = 0;
    while (g_variant_iter_loop(entries, "{&sv}", &name, &value)) {
        const std::string_view property(name);
        if (!property.starts_with("/backdrop/") || !property.ends_with(ImageSuffix)) continue;
        if (++pictures <= MaxPictures) properties.emplace_back(property);
    }
    g_variant_iter_free(entries);
    if (pictures > MaxPictures)
        throw DesktopError(Label, "the " + std::string(Channel) + " channel holds " + std::to_string(pictures)
                                      + " pictures, more than the " + std::to_string(MaxPictures)
                                      + " of any desktop's monitors and workspaces");
    return properties;
}

// Where the desktop will look on its first start, before it has written any
// picture property: one per connected monitor (named as RandR names it), or
// the old single-monitor name when the monitors cannot be told.
std::vector<std::string> FirstStartProperties()
{
    std::vector<std::string> monitors = ConnectedOutputNames();
    if (monitors.empty()) monitors.emplace_back("0");
    std::vector<std::string> properties;
    for (const std::string& monitor : monitors)
        properties.push_back("/backdrop/screen0/monitor" + monitor + "/workspace0" + std::string(ImageSuffix));
    return properties;
}

void SetProperty(SessionBusConnection& bus, const std::string& property, GVariant* value)
{
    bus.Call(Xfconf("SetProperty"), g_variant_new("(ssv)", Channel, property.c_str(), value), "()");
}

class XfceBackend final : public Backend {
public:
    explicit XfceBackend(const ChangeContext& context) : context_(context) {}

    void Show(const Picture& picture, Placement placement) override
    {
        // xfconf carries its values over D-Bus, which takes UTF-8 only.
        if (!IsValidUtf8(picture.path)) throw DesktopError(Label, "holds UTF-8 only, and the file name is not");
        SessionBusConnection bus(context_.session, context_.budget);
        std::vector<std::string> properties = PictureProperties(bus);
        if (properties.empty()) properties = FirstStartProperties();
        for (const std::string& property : properties) {
            const std::string folder = property.substr(0, property.size() - ImageSuffix.size());
            SetProperty(bus, folder + "/image-style", g_variant_new_int32(ImageStyle(placement)));
            SetProperty(bus, property, g_variant_new_string(picture.path.c_str()));
        }
    }

private:
    ChangeContext context_;
};

} // namespace

std::unique_ptr<Backend> CreateXfceBackend(const ChangeContext& context)
{
    return std::make_unique<XfceBackend>(context);
}

} // namespace wallturn::platform::desktop
