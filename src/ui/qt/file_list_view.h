#pragma once
// The image list: one row per entry of the model, at most one selected. The
// user's selection goes to the model; the program's selection is only shown.
//
// The rows are a Qt model over the control's own shared names, so that a
// folder of a million pictures costs no widget item and no second copy of
// its names: a row's text is made only when the row is drawn.
#include "controls/file_list_box.h"
#include "ui/qt/control_view.h"

class QListView;

namespace wallturn::ui {

class FileListModel;

class FileListView final : public ControlView {
public:
    FileListView(controls::TFileListBox& model, controls::TApplication& application, QWidget* parent);
    QWidget* Widget() const override;

    static constexpr int ItemHeight = 13;

private:
    void SyncContent() override;
    void UserSelectionChanged();
    controls::TFileListBox& list_;
    QListView* widget_;
    FileListModel* rows_;
    // Set while the view shows the model's state, whose selection changes
    // are the program's, not the user's.
    bool syncing_ = false;
};

} // namespace wallturn::ui
