#include "ui/qt/file_list_view.h"

#include <QAbstractListModel>
#include <QItemSelectionModel>
#include <QListView>
#include <QScopedValueRollback>
#include <QSize>

#include "core/name_list.h"
#include "ui/qt/qt_text.h"

namespace wallturn::ui {

// The names of one listing as rows. It keeps the list it was given until the
// next reset, so the rows it has announced stay valid whatever the control
// does meanwhile.
class FileListModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    bool Shows(const core::NameList& names) const { return names_.SameAs(names); }

    void Show(core::NameList names)
    {
        beginResetModel();
        names_ = std::move(names);
        endResetModel();
    }

    int rowCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(names_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount({})) return {};
        switch (role) {
        case Qt::DisplayRole: return PathToQt(names_[static_cast<std::size_t>(index.row())]);
        case Qt::SizeHintRole: return QSize(0, FileListView::ItemHeight);
        default: return {};
        }
    }

private:
    core::NameList names_;
};

FileListView::FileListView(controls::TFileListBox& model, controls::TApplication& application, QWidget* parent)
    : ControlView(model, application), list_(model), widget_(new QListView(parent)), rows_(new FileListModel(widget_))
{
    widget_->setFocusPolicy(Qt::StrongFocus);
    widget_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Every row the height of the first: the view never measures the others.
    widget_->setUniformItemSizes(true);
    widget_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    widget_->setModel(rows_);
    // Selection, not the current row: the view moves its current row by
    // itself when it gets the focus, which is no choice of the user's.
    QObject::connect(widget_->selectionModel(), &QItemSelectionModel::selectionChanged, widget_, [this] {
        if (!syncing_) UserSelectionChanged();
    });
    Attach();
}

QWidget* FileListView::Widget() const
{
    return widget_;
}

void FileListView::UserSelectionChanged()
{
    const QModelIndexList selected = widget_->selectionModel()->selectedIndexes();
    if (!selected.isEmpty()) {
        const int row = selected.front().row();
        Run([this, row] { list_.UserSelect(row); });
    }
    // The user cannot clear the selection, and a handler may have changed it.
    SyncContent();
}

void FileListView::SyncContent()
{
    const QScopedValueRollback quiet(syncing_, true);
    const core::NameList names = list_.Entries();
    if (!rows_->Shows(names)) rows_->Show(names);
    QItemSelectionModel* selection = widget_->selectionModel();
    const int index = list_.ItemIndex();
    if (index < 0 || index >= rows_->rowCount({})) {
        selection->clearSelection();
    } else {
        const QModelIndex row = rows_->index(index);
        if (selection->currentIndex() != row || !selection->isSelected(row))
            selection->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
        widget_->scrollTo(row);
    }
}

} // namespace wallturn::ui
