/*
 * Has the style paint the row with its focus state removed, then draws the dotted rectangle last,
 * over the row's background and text.
 */
#include "ui/qt/focus_mark_delegate.h"

#include <QPainter>
#include <QPen>

namespace wallturn::ui {

void FocusMarkDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem row(option);
    const bool focused = (row.state & QStyle::State_HasFocus) != 0;
    // One mark, this one: the style's own would come and go with the keyboard.
    row.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, row, index);
    if (!focused) return;
    painter->save();
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    QPen pen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    pen.setStyle(Qt::DotLine);
    pen.setWidth(0);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // The outline reaches one pixel past the given width and height: a 100 by 13 row passes 99 by
    // 12 to stay inside itself.
    painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

} // namespace wallturn::ui
