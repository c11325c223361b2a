/*
 * Lists the files that match a mask through the directory service and keeps one selection over
 * them. SetDirectory enters and remembers a directory but leaves the entries alone until Update,
 * which enters it again, reads the names and clears the selection. Selections by program and by
 * user both redraw, but only the user's raises OnClick.
 */
#include "controls/file_list_box.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "core/errors.h"

namespace wallturn::controls {

TFileListBox::TFileListBox(std::string name, Bounds bounds, platform::DirectoryService& directories)
    : TControl(std::move(name), bounds), directories_(directories)
{
}

void TFileListBox::SetDirectory(const std::string& directory)
{
    if (directory.empty()) return;
    if (const int code = directories_.ChangeDirectory(directory)) throw core::EInOutError(code);
    // Kept absolute: a relative value would be taken against the directory it
    // names when Update enters it again.
    std::error_code ec;
    const std::filesystem::path entered = std::filesystem::current_path(ec);
    // When the current path cannot be read, the directory is kept as it was given.
    directory_ = ec ? directory : entered.string();
}

void TFileListBox::Update()
{
    if (!directory_.empty()) {
        if (const int code = directories_.ChangeDirectory(directory_)) throw core::EInOutError(code);
    }
    // Read into a local first: a failed listing throws before items_ and the selection are
    // touched, so the old list stays whole.
    std::vector<std::string> names;
    if (const int code = directories_.ListFiles(mask_, names)) throw core::EInOutError(code);
    items_ = core::NameList(std::move(names));
    itemIndex_ = -1;
    NotifyChanged();
}

const std::string& TFileListBox::Item(int index) const
{
    if (index < 0 || index >= Count())
        throw core::Exception("List index out of bounds (" + std::to_string(index) + ")");
    return items_[static_cast<std::size_t>(index)];
}

void TFileListBox::SetItemIndex(int index)
{
    if (index < -1 || index >= Count() || index == itemIndex_) return;
    itemIndex_ = index;
    NotifyChanged();
}

void TFileListBox::UserSelect(int index)
{
    if (index < 0 || index >= Count() || index == itemIndex_) return;
    itemIndex_ = index;
    NotifyChanged();
    if (OnClick) OnClick(this);
}

} // namespace wallturn::controls
