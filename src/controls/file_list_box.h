#pragma once
// The image list: the files of one directory that match a mask, sorted, with
// at most one selected. It keeps the directory it lists; until it is given
// one, it lists the process's current directory.
#include <string>

#include "controls/control.h"
#include "controls/control_visitor.h"
#include "core/file_list.h"
#include "core/name_list.h"
#include "platform/common/mask.h"
#include "platform/directory_service.h"

namespace wallturn::controls {

class TFileListBox : public TControl, public core::FileList {
public:
    TFileListBox(std::string name, Bounds bounds, platform::DirectoryService& directories);
    void Accept(ControlVisitor& visitor) override { visitor.Visit(*this); }

    bool CanFocus() const override { return true; }

    // ';'-separated wildcard patterns; takes effect at the next Update.
    const std::string& Mask() const { return mask_; }
    void SetMask(std::string mask) override { mask_ = std::move(mask); }

    // The directory last entered through SetDirectory, as an absolute path;
    // empty until then, and the list then shows the current directory.
    const std::string& Directory() const { return directory_; }

    void SetDirectory(const std::string& directory) override;
    void Update() override;
    std::string PathOf(const std::string& path) const override;

    int Count() const override { return static_cast<int>(items_.size()); }
    // The entries of the last successful Update, shared: a new list object
    // each time the entries are read anew, the same one in between, so a view
    // learns from SameAs alone whether it has rows to reload.
    core::NameList Entries() const override { return items_; }
    // Raises core::Exception for an index outside the entries.
    const std::string& Item(int index) const override;
    int ItemIndex() const override { return itemIndex_; }
    // The program's selection: no OnClick. -1 clears; any other index outside
    // the entries is ignored.
    void SetItemIndex(int index) override;

    // The user moved the selection to `index` (mouse or keyboard). OnClick
    // follows when the selection changed. The user cannot clear the
    // selection, so an index outside the entries does nothing.
    void UserSelect(int index);

    TNotifyEvent OnClick;

private:
    platform::DirectoryService& directories_;
    std::string mask_{platform::BitmapMask};
    std::string directory_;
    core::NameList items_;
    int itemIndex_ = -1;
};

} // namespace wallturn::controls
