#pragma once
// The image list: one row per entry of the model, at most one selected. The
// user's selection goes to the model; the program's selection is only shown.
#include "controls/file_list_box.h"
#include "ui/qt/control_view.h"

class QListWidget;

namespace wallturn::ui {

class FileListView final : public ControlView {
public:
    FileListView(controls::TFileListBox& model, controls::TApplication& application, QWidget* parent);
    QWidget* Widget() const override;

    static constexpr int ItemHeight = 13;

private:
    void SyncContent() override;
    void UserSelectionChanged();
    controls::TFileListBox& list_;
    QListWidget* widget_;
};

} // namespace wallturn::ui
