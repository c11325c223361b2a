#include "ui/qt/file_list_view.h"

#include <QListWidget>
#include <QSignalBlocker>

#include "ui/qt/focus_mark_delegate.h"
#include "ui/qt/qt_text.h"

namespace wallturn::ui {

FileListView::FileListView(controls::TFileListBox& model, controls::TApplication& application, QWidget* parent)
    : ControlView(model, application), list_(model), widget_(new QListWidget(parent))
{
    widget_->setFocusPolicy(Qt::StrongFocus);
    widget_->setItemDelegate(new FocusMarkDelegate(widget_));
    widget_->setSelectionMode(QAbstractItemView::SingleSelection);
    widget_->setUniformItemSizes(true);
    widget_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Selection, not the current row: the view moves its current row by
    // itself when it gets the focus, which is no choice of the user's.
    QObject::connect(widget_, &QListWidget::itemSelectionChanged, widget_, [this] { UserSelectionChanged(); });
    Attach();
}

QWidget* FileListView::Widget() const
{
    return widget_;
}

void FileListView::UserSelectionChanged()
{
    const QList<QListWidgetItem*> selected = widget_->selectedItems();
    if (!selected.isEmpty()) {
        const int row = widget_->row(selected.front());
        Run([this, row] { list_.UserSelect(row); });
    }
    // The user cannot clear the selection, and a handler may have changed it.
    SyncContent();
}

void FileListView::SyncContent()
{
    const QSignalBlocker quiet(widget_);
    bool same = widget_->count() == list_.Count();
    for (int i = 0; same && i < list_.Count(); ++i) same = widget_->item(i)->text() == PathToQt(list_.Item(i));
    if (!same) {
        widget_->clear();
        for (int i = 0; i < list_.Count(); ++i) {
            auto* item = new QListWidgetItem(PathToQt(list_.Item(i)), widget_);
            item->setSizeHint(QSize(0, ItemHeight));
        }
    }
    const int index = list_.ItemIndex();
    if (index < 0 || index >= widget_->count()) {
        widget_->clearSelection();
        return;
    }
    if (widget_->currentRow() != index || !widget_->item(index)->isSelected())
        widget_->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    widget_->scrollToItem(widget_->item(index));
}

} // namespace wallturn::ui
