/*
 * Both halves of a path are cut at the same last delimiter, so directory and name together restore
 * any path whose name isn't shortened.
 */
#include "core/path_split.h"

namespace wallturn::core {

namespace {
std::size_t LastDelimiter(std::string_view path, std::string_view delimiters)
{
    return path.find_last_of(delimiters);
}
} // namespace

std::string DirectoryPart(std::string_view path, std::string_view delimiters)
{
    const std::size_t at = LastDelimiter(path, delimiters);
    return at == std::string_view::npos ? std::string() : std::string(path.substr(0, at + 1));
}

std::string NamePart(std::string_view path, std::string_view delimiters)
{
    const std::size_t at = LastDelimiter(path, delimiters);
    // A path ending in a delimiter gives an empty name: substr accepts a start equal to the
    // length.
    const std::string_view name = at == std::string_view::npos ? path : path.substr(at + 1);
    return std::string(name.substr(0, MaxNameLength));
}

std::string JoinPath(std::string_view directory, std::string_view name, std::string_view delimiters)
{
    std::string path(directory);
    // back() needs a non-empty directory, hence the order; with "\\:", "C:" gains no delimiter and
    // gives "C:sea.bmp".
    if (!directory.empty() && !name.empty() && delimiters.find(directory.back()) == std::string_view::npos)
        path += delimiters.front();
    path.append(name);
    return path;
}

} // namespace wallturn::core
