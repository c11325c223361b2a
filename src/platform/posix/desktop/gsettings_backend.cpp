// GNOME, Cinnamon and MATE keep the wallpaper in GSettings; the keys are
// written in the process through GIO, on whatever settings store the
// session uses (dconf on a desktop).
#include <string>
#include <vector>

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include "platform/posix/desktop/backend.h"
#include "platform/posix/desktop/desktop_error.h"
#include "platform/posix/desktop/escaping.h"
#include "platform/posix/desktop/gio_handles.h"
#include "platform/posix/desktop/session_bus.h"

namespace wallturn::platform::desktop {
namespace {

constexpr char Label[] = "GSettings";
constexpr char DconfLabel[] = "GSettings (dconf)";

struct BackgroundSchema {
    const char* id;
    // Keys taking the picture as a file URI; GNOME has one per colour scheme,
    // and a dark desktop would keep its old picture if only one changed.
    std::vector<const char*> uriKeys;
    // Key taking the picture as a plain path, or null.
    const char* pathKey;
};

constexpr char OptionsKey[] = "picture-options";

// The placement as picture-options names it; GNOME's, Cinnamon's and
// MATE's schemas all know these names.
const char* PictureOptions(Placement placement)
{
    switch (placement) {
    case Placement::Tiled: return "wallpaper";
    case Placement::Centred: return "centered";
    case Placement::Stretched: return "stretched";
    case Placement::Fit: return "scaled";
    case Placement::Fill: return "zoom";
    case Placement::Span: return "spanned";
    }
    return "centered";
}

struct SchemaRelease {
    void operator()(GSettingsSchema* schema) const { g_settings_schema_unref(schema); }
};

bool StoredByDconf()
{
    GSettingsBackend* store = g_settings_backend_get_default();
    const bool dconf = std::string(G_OBJECT_TYPE_NAME(store)) == "DConfSettingsBackend";
    g_object_unref(store);
    return dconf;
}

// dconf reaches its service over the session bus, from the moment a
// settings object watches its keys; GLib, finding no bus address, would
// start dbus-launch from PATH to make one. The service is asked whether it
// answers at all before it is given the change: waiting for its answer to
// the change itself has no time limit. Other stores (a key file) need no
// bus.
void RequireDconfService(const ChangeContext& context)
{
    if (SessionBusAddress(context.session).empty())
        throw DesktopError(Label, "dconf needs the D-Bus session bus, and this session names none");
    SessionBusConnection bus(context.session, context.budget);
    bus.Ping(DconfLabel, "ca.desrt.dconf", "/ca/desrt/dconf/Writer/user");
}

std::string StoredString(GSettings* settings, const char* key)
{
    gchar* value = g_settings_get_string(settings, key);
    std::string text = value ? value : "";
    g_free(value);
    return text;
}

class GSettingsBackend final : public Backend {
public:
    GSettingsBackend(BackgroundSchema schema, const ChangeContext& context)
        : schema_(std::move(schema)), context_(context)
    {
        // GLib makes its settings store once and keeps it for the program's
        // life, and the store's watch on its file (a key file's) stays on
        // the main context it is made under. Made here, before the change's
        // private context, the watch is on the program's own, whose loop
        // keeps the store up to date with what other programs write: on the
        // private one it would outlive that context, see no change again,
        // and the next change would write the file back without them.
        g_object_unref(g_settings_backend_get_default());
    }

    void Show(const Picture& picture, Placement placement) override
    {
        std::vector<std::pair<const char*, std::string>> values;
        values.emplace_back(OptionsKey, PictureOptions(placement));
        const std::string uri = FileUri(picture.path);
        for (const char* key : schema_.uriKeys) values.emplace_back(key, uri);
        if (schema_.pathKey) {
            // GSettings strings are UTF-8; a name that is not cannot be held.
            if (!IsValidUtf8(picture.path))
                throw DesktopError(Label, std::string(schema_.id) + " " + schema_.pathKey
                                              + " holds UTF-8 only, and the file name is not");
            values.emplace_back(schema_.pathKey, picture.path);
        }

        GSettingsSchemaSource* source = g_settings_schema_source_get_default();
        const std::unique_ptr<GSettingsSchema, SchemaRelease> schema(
            source ? g_settings_schema_source_lookup(source, schema_.id, TRUE) : nullptr);
        if (!schema) throw DesktopError(Label, std::string("the schema ") + schema_.id + " is not installed");
        for (const auto& [key, value] : values) {
            if (!g_settings_schema_has_key(schema.get(), key))
                throw DesktopError(Label, std::string("the schema ") + schema_.id + " has no key " + key);
        }

        const bool dconf = StoredByDconf();
        if (dconf) RequireDconfService(context_);
        const GObjectHandle<GSettings> settings(g_settings_new_full(schema.get(), nullptr, nullptr));
        for (const auto& [key, value] : values) {
            if (!g_settings_is_writable(settings.get(), key))
                throw DesktopError(Label, std::string(schema_.id) + " " + key + " is locked");
        }
        // Every key at once, so that a refusal leaves the desktop as it was
        // rather than half changed.
        g_settings_delay(settings.get());
        for (const auto& [key, value] : values) {
            if (!g_settings_set_string(settings.get(), key, value.c_str()))
                throw DesktopError(Label, std::string(schema_.id) + " " + key + " refused the value");
        }
        g_settings_apply(settings.get());
        // The store writes on its own time, and a store that cannot keep
        // the values (dconf's file in a folder that is not there) drops
        // them again and only warns. Once it is done, the values read back
        // are the ones it kept.
        g_settings_sync();
        for (const auto& [key, value] : values) {
            if (StoredString(settings.get(), key) != value)
                throw DesktopError(dconf ? DconfLabel : Label,
                                   std::string(schema_.id) + " was not stored");
        }
    }

private:
    BackgroundSchema schema_;
    ChangeContext context_;
};

} // namespace

std::unique_ptr<Backend> CreateGnomeBackend(const ChangeContext& context)
{
    return std::make_unique<GSettingsBackend>(
        BackgroundSchema{"org.gnome.desktop.background", {"picture-uri", "picture-uri-dark"}, nullptr}, context);
}

std::unique_ptr<Backend> CreateCinnamonBackend(const ChangeContext& context)
{
    return std::make_unique<GSettingsBackend>(
        BackgroundSchema{"org.cinnamon.desktop.background", {"picture-uri"}, nullptr}, context);
}

std::unique_ptr<Backend> CreateMateBackend(const ChangeContext& context)
{
    return std::make_unique<GSettingsBackend>(BackgroundSchema{"org.mate.background", {}, "picture-filename"},
                                              context);
}

} // namespace wallturn::platform::desktop
