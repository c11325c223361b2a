#include "platform/posix/desktop/picture_file.h"

#include <filesystem>
#include <system_error>

#include "picture/picture.h"

namespace wallturn::platform::desktop {

std::optional<Picture> LoadPicture(const std::string& path)
{
    if (path.empty()) return std::nullopt;
    std::error_code error;
    // Lexical only: the name stays the one the user gave, links and all.
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) return std::nullopt;
    // Read through without keeping a pixel: the verdict alone is wanted here.
    if (picture::Read(absolute.string(), "/", nullptr).verdict != picture::Verdict::Picture) return std::nullopt;
    return Picture{absolute.string()};
}

} // namespace wallturn::platform::desktop
