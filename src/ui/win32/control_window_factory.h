#pragma once
// The Win32 window of each kind of control.
#include <windows.h>

#include <memory>

#include "controls/application.h"
#include "controls/control.h"
#include "ui/win32/control_window_base.h"

namespace wallturn::ui {

// The window for `model`, by its kind, as a child of `parent`, drawn at `scale`.
std::unique_ptr<Win32ControlWindow> MakeControlWindow(controls::TControl& model, controls::TApplication& application,
                                                      HWND parent, HFONT font, DpiScale scale);

// Registers the window classes the control windows draw themselves with.
void RegisterControlWindowClasses();

} // namespace wallturn::ui
