// sway (and compositors speaking its IPC): one command for every output.
// swaymsg joins its arguments into a command line that sway parses again, so
// the path goes as a word quoted for that parser.
#include <optional>
#include <string>

#include "platform/posix/desktop/backend.h"
#include "platform/posix/desktop/child_process.h"
#include "platform/posix/desktop/escaping.h"

namespace wallturn::platform::desktop {
namespace {

class SwayBackend final : public Backend {
public:
    void Show(const Picture& picture, Placement placement) override
    {
        const std::optional<std::string> word = SwayCommandWord(picture.path);
        if (!word) return;
        RunProgram({"swaymsg", "output", "*", "bg", *word, placement == Placement::Tiled ? "tile" : "center"});
    }
};

} // namespace

std::unique_ptr<Backend> CreateSwayBackend() { return std::make_unique<SwayBackend>(); }

} // namespace wallturn::platform::desktop
