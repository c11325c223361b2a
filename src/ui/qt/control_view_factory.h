#pragma once
// The Qt view of each kind of control.
#include <memory>

#include "controls/application.h"
#include "controls/control.h"
#include "ui/qt/control_view.h"

class QWidget;

namespace wallturn::ui {

// The view for `model`, by its kind, as a child of `parent`. Nothing of the
// model is drawn yet: the caller gives the widget its parent and font, then
// calls Sync.
std::unique_ptr<ControlView> MakeControlView(controls::TControl& model, controls::TApplication& application,
                                             QWidget* parent);

} // namespace wallturn::ui
