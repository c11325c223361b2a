// GNOME, Cinnamon and MATE keep their background in GSettings keys, which
// `gsettings set` changes (it parses its value as GVariant text).
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/desktop/backend.h"
#include "platform/posix/desktop/child_process.h"
#include "platform/posix/desktop/escaping.h"

namespace wallturn::platform::desktop {
namespace {

struct BackgroundSchema {
    const char* id;
    // Keys taking the picture as a file URI; GNOME has one per colour scheme,
    // and a dark desktop would keep its old picture if only one changed.
    std::vector<const char*> uriKeys;
    // Key taking the picture as a plain path, or null.
    const char* pathKey;
};

class GSettingsBackend final : public Backend {
public:
    explicit GSettingsBackend(BackgroundSchema schema) : schema_(std::move(schema)) {}

    void Show(const Picture& picture, Placement placement) override
    {
        // Every value is made before anything is set, so that a name one key
        // cannot hold leaves the desktop untouched rather than half changed.
        std::vector<std::pair<const char*, std::string>> values;
        values.emplace_back("picture-options", *GVariantString(placement == Placement::Tiled ? "wallpaper" : "centered"));
        const std::string uri = *GVariantString(FileUri(picture.path));
        for (const char* key : schema_.uriKeys) values.emplace_back(key, uri);
        if (schema_.pathKey) {
            std::optional<std::string> path = GVariantString(picture.path);
            if (!path) return;
            values.emplace_back(schema_.pathKey, std::move(*path));
        }
        for (const auto& [key, value] : values) RunProgram({"gsettings", "set", schema_.id, key, value});
    }

private:
    BackgroundSchema schema_;
};

} // namespace

std::unique_ptr<Backend> CreateGnomeBackend()
{
    return std::make_unique<GSettingsBackend>(
        BackgroundSchema{"org.gnome.desktop.background", {"picture-uri", "picture-uri-dark"}, nullptr});
}

std::unique_ptr<Backend> CreateCinnamonBackend()
{
    return std::make_unique<GSettingsBackend>(
        BackgroundSchema{"org.cinnamon.desktop.background", {"picture-uri"}, nullptr});
}

std::unique_ptr<Backend> CreateMateBackend()
{
    return std::make_unique<GSettingsBackend>(BackgroundSchema{"org.mate.background", {}, "picture-filename"});
}

} // namespace wallturn::platform::desktop
