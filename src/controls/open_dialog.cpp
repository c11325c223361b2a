/*
 * Turns the dialog's fields into one toolkit request and writes the confirmed path back to
 * FileName, which stays untouched until an answer is accepted.
 */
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
    std::string_view rest = Filter;
    // The next text up to a "|", or the rest.
    const auto next = [&rest] {
        const auto bar = rest.find('|');
        const std::string_view part = rest.substr(0, bar);
        // At npos, bar + 1 would wrap to 0 and keep the whole text, so the loop below would never
        // end.
        rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
        return std::string(part);
    };
    request.filterName = next();
    request.filterPattern = next();
    while (!rest.empty()) {
        std::string name = next();
        // A trailing name without a pattern gets an empty one: "A|*.a|B" ends with {"B", ""}.
        request.moreFilters.push_back({std::move(name), next()});
    }
    request.initialFileName = FileName;
    request.initialFolder = InitialDir;

    const std::optional<std::string> answer = toolkit_.RunOpenDialog(request);
    if (!answer || answer->empty()) return false;
    std::string path = *answer;
    // Dots in folders don't count: with "bmp", "/a.b/pic" becomes "/a.b/pic.bmp", while "/a/pic."
    // stays.
    if (!DefaultExt.empty() && NameOf(path, PathDelimiters).find('.') == std::string_view::npos)
        path += "." + DefaultExt;
    FileName = std::move(path);
    return true;
}

} // namespace wallturn::controls
