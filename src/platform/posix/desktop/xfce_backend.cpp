// XFCE: the desktop keeps one picture per monitor and workspace in the
// xfce4-desktop channel of xfconf; every one of them is changed, so that the
// picture shows on all monitors and workspaces alike.
#include <sstream>
#include <string>
#include <vector>

#include "platform/posix/desktop/backend.h"
#include "platform/posix/desktop/child_process.h"
#include "platform/posix/desktop/escaping.h"
#include "platform/posix/desktop/x11_outputs.h"

namespace wallturn::platform::desktop {
namespace {

constexpr char Channel[] = "xfce4-desktop";
constexpr std::string_view ImageSuffix = "/last-image";

// image-style of the desktop: 1 centred, 2 tiled.
const char* ImageStyle(Placement placement) { return placement == Placement::Tiled ? "2" : "1"; }

std::vector<std::string> PictureProperties(const std::string& listing)
{
    std::vector<std::string> properties;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("/backdrop/") && line.ends_with(ImageSuffix)) properties.push_back(line);
    }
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

void SetProperty(const std::string& property, const char* type, const std::string& value)
{
    // "-n" creates the property where it is missing; the value is taken as
    // it is (an absolute path never looks like an option).
    RunProgram({"xfconf-query", "-c", Channel, "-p", property, "-n", "-t", type, "-s", value});
}

class XfceBackend final : public Backend {
public:
    void Show(const Picture& picture, Placement placement) override
    {
        // xfconf carries its values over D-Bus, which takes UTF-8 only.
        if (!IsValidUtf8(picture.path)) return;
        const ProgramRun listing = RunProgram({"xfconf-query", "-c", Channel, "-l"}, {.captureOutput = true});
        if (!listing.Succeeded()) return;
        std::vector<std::string> properties = PictureProperties(listing.output);
        if (properties.empty()) properties = FirstStartProperties();
        for (const std::string& property : properties) {
            const std::string folder = property.substr(0, property.size() - ImageSuffix.size());
            SetProperty(folder + "/image-style", "int", ImageStyle(placement));
            SetProperty(property, "string", picture.path);
        }
    }
};

} // namespace

std::unique_ptr<Backend> CreateXfceBackend() { return std::make_unique<XfceBackend>(); }

} // namespace wallturn::platform::desktop
