/*
 * Shows model controls as Qt widgets: a button with a glyph, a check box and a group of radio
 * buttons. What the user does goes to the model through Run, and SyncContent copies the model's
 * state back into the widget, so the model and not Qt has the last word. In the radio group, a
 * button's place in radios_, its id in buttons_ and the model's item index are one and the same
 * number; clicks, arrow keys and focus all rely on that.
 */
#include "ui/qt/choice_views.h"

#include <algorithm>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "ui/qt/qt_text.h"
#include "ui/qt/resource_pictures.h"

namespace wallturn::ui {

// ---- BitBtnView ------------------------------------------------------------

namespace {

// A push button that places its glyph and caption as the model says; Qt's
// own centres the two together, which is the model's default.
class GlyphButton final : public QPushButton {
public:
    using QPushButton::QPushButton;
    // Pixels handed to PlaceGlyphAndCaption; a negative value leaves the placing to Qt.
    int margin = -1;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (margin < 0 || icon().isNull()) {
            QPushButton::paintEvent(event);
            return;
        }
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        const QString caption = option.text;
        // The bevel, the default button's frame and the focus mark, as the
        // style draws them; glyph and caption on top.
        option.text.clear();
        // With text and icon both emptied, the style draws the bare button; otherwise glyph and
        // caption would appear twice.
        option.icon = QIcon();
        painter.drawControl(QStyle::CE_PushButton, option);

        const QSize glyph = iconSize();
        // The "&" that marks the access key is not drawn, so it must not count: "&OK" is measured
        // as "OK".
        const int captionWidth = fontMetrics().horizontalAdvance(QString(caption).remove(QLatin1Char('&')));
        const controls::GlyphPlacement place =
            controls::PlaceGlyphAndCaption(width(), glyph.width(), captionWidth, margin);
        // A pressed button's contents move by the style's own shift, so that they follow the bevel
        // as they do on other buttons.
        const bool down = isDown() || isChecked();
        const int dx = down ? style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this) : 0;
        const int dy = down ? style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this) : 0;
        // Centred vertically with whole pixels: a 16-pixel glyph in a button 25 high starts at (25
        // - 16) / 2 = 4.
        painter.drawPixmap(place.glyphLeft + dx, (height() - glyph.height()) / 2 + dy,
                           icon().pixmap(glyph, isEnabled() ? QIcon::Normal : QIcon::Disabled));
        // The rectangle runs from the caption's left edge to the button's right edge; its full
        // height lets AlignVCenter do the vertical centring.
        painter.drawItemText(QRect(place.captionLeft + dx, dy, width() - place.captionLeft, height()),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, palette(), isEnabled(),
                             caption, QPalette::ButtonText);
    }
};

} // namespace

BitBtnView::BitBtnView(controls::TBitBtn& model, controls::TApplication& application, QWidget* parent)
    : ControlView(model, application), button_(model), widget_(new GlyphButton(parent))
{
    widget_->setFocusPolicy(Qt::StrongFocus);
    // Enter is routed by the window, not by the button.
    widget_->setAutoDefault(false);
    // paintEvent reads this size back through iconSize(), so the glyph's place follows a change
    // made here.
    widget_->setIconSize(QSize(16, 16));
    QObject::connect(widget_, &QPushButton::clicked, widget_, [this] { Run([this] { button_.Click(); }); });
    Attach();
}

QWidget* BitBtnView::Widget() const
{
    return widget_;
}

void BitBtnView::SyncContent()
{
    widget_->setText(ToQt(button_.Caption()));
    widget_->setIcon(GlyphIcon(button_.Glyph()));
    // The cast holds because the constructor makes widget_ a GlyphButton; a different widget there
    // would break it.
    static_cast<GlyphButton*>(widget_)->margin = button_.Margin();
    widget_->setDefault(button_.Default());
    // No tooltip unless the model asks for hints (it never does).
    widget_->setToolTip(QString());
}

// ---- CheckBoxView ----------------------------------------------------------

CheckBoxView::CheckBoxView(controls::TCheckBox& model, controls::TApplication& application, QWidget* parent)
    : ControlView(model, application), box_(model), widget_(new QCheckBox(parent))
{
    widget_->setFocusPolicy(Qt::StrongFocus);
    // Qt has already flipped the box when clicked arrives. The signal comes from clicks and not
    // from setChecked, so the SyncContent below does not set off another toggle.
    QObject::connect(widget_, &QCheckBox::clicked, widget_, [this] {
        Run([this] { box_.UserToggle(); });
        // The model decides what the box shows.
        SyncContent();
    });
    Attach();
}

QWidget* CheckBoxView::Widget() const
{
    return widget_;
}

void CheckBoxView::SyncContent()
{
    // Keeps setChecked from announcing the model's own state as a change.
    const QSignalBlocker quiet(widget_);
    widget_->setText(ToQt(box_.Caption()));
    widget_->setChecked(box_.Checked());
}

// ---- RadioGroupView --------------------------------------------------------

RadioGroupView::RadioGroupView(controls::TRadioGroup& model, controls::TApplication& application, QWidget* parent)
    : ControlView(model, application), group_(model), widget_(new QGroupBox(parent)),
      buttons_(new QButtonGroup(widget_))
{
    buttons_->setExclusive(true);
    // The id is the item index given to addButton in SyncContent.
    QObject::connect(buttons_, &QButtonGroup::idClicked, widget_, [this](int index) {
        Run([this, index] { group_.UserSelect(index); });
        SyncContent();
    });
    Attach();
}

QWidget* RadioGroupView::Widget() const
{
    return widget_;
}

QRadioButton* RadioGroupView::Button(int index) const
{
    // An index outside the list, such as -1 or any index while there are no buttons, gives null,
    // which callers must test for.
    return index >= 0 && index < static_cast<int>(radios_.size()) ? radios_[static_cast<std::size_t>(index)] : nullptr;
}

QWidget* RadioGroupView::FocusTarget() const
{
    if (QRadioButton* button = Button(group_.FocusItem())) return button;
    // Without a button for the model's focus item, the group box itself stands in, so the result
    // is not null.
    return widget_;
}

std::vector<QWidget*> RadioGroupView::FocusWidgets() const
{
    return {radios_.begin(), radios_.end()};
}

// Handles an arrow key while one of this group's buttons has the focus and returns true even if
// the model stays on the same item; other keys, or focus elsewhere, give false.
bool RadioGroupView::FilterKey(QKeyEvent& event)
{
    controls::TArrowKey arrow{};
    switch (event.key()) {
    case Qt::Key_Up: arrow = controls::TArrowKey::Up; break;
    case Qt::Key_Down: arrow = controls::TArrowKey::Down; break;
    case Qt::Key_Left: arrow = controls::TArrowKey::Left; break;
    case Qt::Key_Right: arrow = controls::TArrowKey::Right; break;
    default: return false;
    }
    const auto found = std::find(radios_.begin(), radios_.end(), QApplication::focusWidget());
    if (found == radios_.end()) return false;
    // Kept as an index because SyncContent below may delete and rebuild the buttons, which would
    // leave the iterator dangling.
    const int focused = static_cast<int>(found - radios_.begin());
    // Starting at the focused item means that the focus stays put unless the model names another
    // one.
    int target = focused;
    Run([&] { target = group_.KeyArrow(focused, arrow); });
    SyncContent();
    if (target != focused) {
        // Looked up only after SyncContent, so the pointer belongs to the current set of buttons.
        if (QRadioButton* next = Button(target)) next->setFocus(Qt::OtherFocusReason);
    }
    return true;
}

void RadioGroupView::SyncContent()
{
    widget_->setTitle(ToQt(group_.Caption()));
    const std::vector<std::string>& items = group_.Items();
    // Buttons are rebuilt only when the number of items changes; otherwise the existing ones, and
    // the focus one of them may have, are kept and just get new captions.
    if (radios_.size() != items.size()) {
        // A deleted button takes itself out of buttons_ and of the group box, so the ids can start
        // from 0 again.
        for (QRadioButton* radio : radios_) delete radio;
        radios_.clear();
        for (std::size_t i = 0; i < items.size(); ++i) {
            auto* radio = new QRadioButton(widget_);
            radio->setObjectName(widget_->objectName() + QStringLiteral(".") + QString::number(i));
            radio->setFocusPolicy(Qt::StrongFocus);
            buttons_->addButton(radio, static_cast<int>(i));
            // A child added to a parent that is already visible stays hidden until it is shown.
            radio->show();
            radios_.push_back(radio);
        }
    }
    for (std::size_t i = 0; i < radios_.size(); ++i) radios_[i]->setText(ToQt(items[i]));

    // An exclusive group cannot be left without a checked button, so the
    // exclusion is lifted while nothing or the new item is checked.
    buttons_->setExclusive(false);
    // With three items and ItemIndex() 1, the buttons are set to off, on, off; an index of -1
    // matches none and clears them all.
    for (std::size_t i = 0; i < radios_.size(); ++i) {
        const QSignalBlocker quiet(radios_[i]);
        radios_[i]->setChecked(static_cast<int>(i) == group_.ItemIndex());
    }
    buttons_->setExclusive(true);
    Arrange();
}

void RadioGroupView::Arrange()
{
    // The room is the one the group box keeps for its contents: the style
    // draws the frame below the caption as high as the caption's font makes
    // it. The rows in it are the model's.
    const QRect inside = widget_->contentsRect();
    // The indent is a minimum: a style whose frame reaches further in pushes the buttons right.
    const int left = std::max(inside.left(), controls::TRadioGroup::ItemIndent);
    const std::vector<controls::TRadioGroup::ItemRow> rows = group_.ItemRows(inside.top(), inside.height());
    // QRect::right() is the last pixel inside, hence the + 1: with right() 198 and left 8 the
    // width is 191, covering pixels 8 to 198. The loop stops at the shorter list, so a row without
    // a button is skipped.
    for (std::size_t i = 0; i < rows.size() && i < radios_.size(); ++i)
        radios_[i]->setGeometry(left, rows[i].top, inside.right() + 1 - left, rows[i].height);
}

} // namespace wallturn::ui
