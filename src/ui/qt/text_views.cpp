#include "ui/qt/text_views.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include "controls/form.h"
#include "ui/qt/qt_text.h"

namespace wallturn::ui {

namespace {

void ShowTextOf(QLineEdit& widget, const std::string& text)
{
    // Only a different text is put in, so the cursor stays where the user
    // left it when the model merely confirms what the box shows.
    const QString shown = ToQt(text);
    if (widget.text() != shown) widget.setText(shown);
}

} // namespace

// ---- EditView --------------------------------------------------------------

EditView::EditView(controls::TEdit& model, controls::TApplication& application, QWidget* parent)
    : ControlView(model, application), edit_(model), widget_(new QLineEdit(parent))
{
    widget_->setFocusPolicy(Qt::StrongFocus);
    // textEdited comes for the user's changes only (typing, deleting, cutting,
    // pasting), never for setText.
    QObject::connect(widget_, &QLineEdit::textEdited, widget_,
                     [this](const QString& text) { Run([this, text] { edit_.UserEdit(FromQt(text)); }); });
    Attach();
}

QWidget* EditView::Widget() const
{
    return widget_;
}

void EditView::SyncContent()
{
    ShowTextOf(*widget_, edit_.Text());
}

// ---- SpinEditView ----------------------------------------------------------

SpinEditView::SpinEditView(controls::TSpinEdit& model, controls::TApplication& application, QWidget* parent)
    : ControlView(model, application), spin_(model), widget_(new QLineEdit(parent)),
      up_(new QToolButton(widget_)), down_(new QToolButton(widget_))
{
    widget_->setFocusPolicy(Qt::StrongFocus);
    widget_->setTextMargins(0, 0, ArrowWidth, 0);
    QObject::connect(widget_, &QLineEdit::textEdited, widget_,
                     [this](const QString& text) { Run([this, text] { spin_.UserEdit(FromQt(text)); }); });
    for (QToolButton* arrow : {up_, down_}) {
        const bool up = arrow == up_;
        arrow->setObjectName(QString::fromStdString(model.Name()) + (up ? ".up" : ".down"));
        arrow->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
        arrow->setFocusPolicy(Qt::NoFocus);
        arrow->setCursor(Qt::ArrowCursor);
        // The model repeats the step; the button must not repeat its clicks.
        arrow->setAutoRepeat(false);
        QObject::connect(arrow, &QToolButton::pressed, widget_, [this, up] { Pressed(up); });
        QObject::connect(arrow, &QToolButton::released, widget_, [this] { Run([this] { spin_.ArrowReleased(); }); });
    }
    Attach();
}

QWidget* SpinEditView::Widget() const
{
    return widget_;
}

void SpinEditView::SyncContent()
{
    ShowTextOf(*widget_, spin_.Text());
}

void SpinEditView::SyncGeometry()
{
    ControlView::SyncGeometry();
    // The arrows sit inside the box's frame, one above the other.
    const int frame = 2;
    const int inner = widget_->height() - 2 * frame;
    const int left = widget_->width() - frame - ArrowWidth;
    up_->setGeometry(left, frame, ArrowWidth, inner / 2);
    down_->setGeometry(left, frame + inner / 2, ArrowWidth, inner - inner / 2);
}

void SpinEditView::Pressed(bool up)
{
    bool pressed = false;
    Run([&] {
        pressed = spin_.ArrowMouseDown(up, [] { return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0; });
    });
    if (!pressed) (up ? up_ : down_)->setDown(false);
}

void SpinEditView::WindowBlocked()
{
    // A box that opens while an arrow is held takes the mouse release with it.
    for (QToolButton* arrow : {up_, down_}) {
        if (!arrow->isDown()) continue;
        arrow->setDown(false);
        Run([this] { spin_.ArrowReleased(); });
    }
}

bool SpinEditView::Accepts(const QString& text)
{
    for (const char32_t ch : text.toUcs4()) {
        bool accepted = false;
        Run([&] { accepted = spin_.KeyPress(ch); });
        if (!accepted) return false;
    }
    return true;
}

bool SpinEditView::FilterKey(QKeyEvent& event)
{
    if (event.key() == Qt::Key_Up || event.key() == Qt::Key_Down) {
        const bool up = event.key() == Qt::Key_Up;
        Run([this, up] { up ? spin_.StepUp() : spin_.StepDown(); });
        return true;
    }
    // Shortcuts (Ctrl+V, Alt+letter) are not typing.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    // Delete types nothing, though X11 gives it a text of its own.
    const QString text = event.text();
    if (text.isEmpty() || event.key() == Qt::Key_Delete || text.front() == QChar(0x7F)) return false;
    return !Accepts(text);
}

bool SpinEditView::FilterInputMethod(QInputMethodEvent& event)
{
    if (event.commitString().isEmpty()) return false;
    return !Accepts(event.commitString());
}

} // namespace wallturn::ui
