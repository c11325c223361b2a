// The path split and join over any path a profile value or the path box may
// hold, with either platform's delimiters.
//
// Input: one byte that picks the delimiters (even: "/", odd: "\\:"), then the
// path. The invariants:
// - the directory part is a prefix of the path and is empty or ends in a
//   delimiter; the name part holds no delimiter and at most 255 characters;
// - the name part is the beginning of what follows the directory part, and
//   directory + name == path whenever that rest is not over 255 characters;
// - splitting is stable: the directory part of the directory part is itself,
//   and its name part is empty;
// - joining a directory with a name that holds no delimiter splits back into
//   that directory (with a delimiter added where it had none) and that name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/path_split.h"

namespace {

using wallturn::core::DirectoryPart;
using wallturn::core::JoinPath;
using wallturn::core::MaxNameLength;
using wallturn::core::NamePart;

void Require(bool condition)
{
    if (!condition) std::abort();
}

bool EndsInDelimiter(std::string_view text, std::string_view delimiters)
{
    return !text.empty() && delimiters.find(text.back()) != std::string_view::npos;
}

void CheckSplit(std::string_view path, std::string_view delimiters)
{
    const std::string directory = DirectoryPart(path, delimiters);
    const std::string name = NamePart(path, delimiters);

    Require(path.starts_with(directory));
    Require(directory.empty() || EndsInDelimiter(directory, delimiters));
    Require(name.find_first_of(delimiters) == std::string::npos);
    Require(name.size() <= MaxNameLength);

    const std::string_view rest = path.substr(directory.size());
    Require(rest.starts_with(name));
    Require(rest.find_first_of(delimiters) == std::string_view::npos);
    if (rest.size() <= MaxNameLength) {
        Require(directory + name == path);
        Require(JoinPath(directory, name, delimiters) == path);
    } else {
        Require(name.size() == MaxNameLength);
    }

    Require(DirectoryPart(directory, delimiters) == directory);
    Require(NamePart(directory, delimiters).empty());
}

void CheckJoin(std::string_view directory, std::string_view name, std::string_view delimiters)
{
    const std::string joined = JoinPath(directory, name, delimiters);
    Require(joined.starts_with(directory));
    Require(std::string_view(joined).ends_with(name));
    if (name.empty()) {
        Require(joined == directory);
        return;
    }
    if (name.find_first_of(delimiters) != std::string_view::npos || name.size() > MaxNameLength) return;
    const std::string expectedDirectory =
        directory.empty() || EndsInDelimiter(directory, delimiters) ? std::string(directory)
                                                                     : std::string(directory) + delimiters.front();
    Require(DirectoryPart(joined, delimiters) == expectedDirectory);
    Require(NamePart(joined, delimiters) == name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::string_view delimiters = data[0] % 2 == 0 ? std::string_view("/") : std::string_view("\\:");
    const std::string_view path(reinterpret_cast<const char*>(data) + 1, size - 1);
    CheckSplit(path, delimiters);

    // The same bytes as a directory and a name, cut where the path's first
    // NUL is (or in the middle when there is none).
    std::size_t cut = path.find('\0');
    if (cut == std::string_view::npos) cut = path.size() / 2;
    CheckJoin(path.substr(0, cut), path.substr(std::min(cut + 1, path.size())), delimiters);
    return 0;
}
