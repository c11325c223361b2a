#pragma once
// Draws a list's rows with the focus mark of the classic list boxes: a
// dotted rectangle round the current row whenever the list has the focus.
// Qt's styles draw theirs only after the keyboard has moved the focus, so a
// list clicked into or focused by the program would show none.
#include <QStyledItemDelegate>

namespace wallturn::ui {

class FocusMarkDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace wallturn::ui
