#pragma once
// Splitting a path into its directory part and its name part, and joining
// them again, for a given set of delimiter characters (the platform's:
// "\\:" on Windows, "/" elsewhere).
#include <string>
#include <string_view>

namespace wallturn::core {

// Longest name part kept by NamePart.
inline constexpr std::size_t MaxNameLength = 255;

// The beginning of `path` up to and including its last delimiter; empty when
// it holds none.
std::string DirectoryPart(std::string_view path, std::string_view delimiters);

// What follows the last delimiter (all of `path` when there is none), cut to
// its first MaxNameLength characters.
std::string NamePart(std::string_view path, std::string_view delimiters);

// `directory` followed by `name`. Where the directory is not empty, does not
// end in a delimiter and a name follows, the first delimiter of the set is put
// between them, so that "C:\Pictures" and "sea.bmp" do not run together.
std::string JoinPath(std::string_view directory, std::string_view name, std::string_view delimiters);

} // namespace wallturn::core
