#include "controls/file_list_box.h"

#include <utility>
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
    // Kept absolute, as the system names it: a relative value is taken from
    // the directory listed before, and only once.
    std::string resolved;
    if (const int code = directories_.ResolveDirectory(directory_, directory, resolved))
        throw core::EInOutError(code);
    directory_ = std::move(resolved);
}

void TFileListBox::Update()
{
    // The directory must still be one to enter, or its code is the one
    // reported, as when it was first given.
    std::string resolved;
    if (const int code = directories_.ResolveDirectory("", directory_, resolved)) throw core::EInOutError(code);
    std::vector<std::string> names;
    if (const int code = directories_.ListFiles(directory_, mask_, names)) throw core::EInOutError(code);
    items_ = core::NameList(std::move(names));
    itemIndex_ = -1;
    NotifyChanged();
}

std::string TFileListBox::PathOf(const std::string& path) const
{
    return directories_.PathInFolder(directory_, path);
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
