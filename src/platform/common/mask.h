#pragma once
// A file mask as the image list takes it: patterns separated by ';'
// ("*.bmp;*.dib"), empty ones dropped. Each system matches the patterns its
// own way; the split is the same everywhere.
#include <string>
#include <string_view>
#include <vector>

namespace wallturn::platform {

std::vector<std::string> SplitMask(std::string_view mask);

} // namespace wallturn::platform
