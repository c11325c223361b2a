#include "ui/qt/control_view.h"

#include <QWidget>

namespace wallturn::ui {

ControlView::ControlView(controls::TControl& model, controls::TApplication& application)
    : application_(application), model_(model)
{
}

ControlView::~ControlView() = default;

std::vector<QWidget*> ControlView::FocusWidgets() const
{
    // Enough for a control with one widget; a group of several overrides it.
    return {Widget()};
}

// Calls the virtual Widget(), so it belongs in the subclass constructor, after the widget exists;
// in the base constructor the override could not be reached yet.
void ControlView::Attach()
{
    Widget()->setObjectName(QString::fromStdString(model_.Name()));
    changed_ = model_.Changed.Connect([this] { Sync(); });
    // No Sync here: the window places the widget in its parent and font
    // first, so that a label is measured once, in the font it shows.
}

// Geometry goes first, so content that depends on the widget's size, such as the radio group's
// rows, is laid out in the new size.
void ControlView::Sync()
{
    SyncGeometry();
    SyncContent();
}

void ControlView::SyncGeometry()
{
    const controls::Bounds& b = model_.BoundsRect();
    Widget()->setGeometry(b.left, b.top, b.width, b.height);
}

void ControlView::Run(const std::function<void()>& input) const
{
    application_.Dispatch(input);
}

} // namespace wallturn::ui
