#include "controls/open_dialog.h"

#include <optional>
#include <string_view>

namespace wallturn::controls {

namespace {

// The part of `path` after its last delimiter.
std::string_view NameOf(std::string_view path, std::string_view delimiters)
{
    const auto cut = path.find_last_of(delimiters);
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

} // namespace

bool TOpenDialog::Execute()
{
    OpenDialogRequest request;
    const std::string_view filter = Filter;
    const auto bar = filter.find('|');
    request.filterName = std::string(filter.substr(0, bar));
    if (bar != std::string_view::npos) {
        const std::string_view rest = filter.substr(bar + 1);
        request.filterPattern = std::string(rest.substr(0, rest.find('|')));
    }
    request.initialFileName = FileName;
    request.initialFolder = InitialDir;

    const std::optional<std::string> answer = toolkit_.RunOpenDialog(request);
    if (!answer || answer->empty()) return false;
    std::string path = *answer;
    if (!DefaultExt.empty() && NameOf(path, PathDelimiters).find('.') == std::string_view::npos)
        path += "." + DefaultExt;
    FileName = std::move(path);
    return true;
}

} // namespace wallturn::controls
