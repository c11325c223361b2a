/*
 * Carries application-wide model state to the registered windows. A change signal from the model,
 * or an Add, runs one pass over the window list that sets the taskbar entry and then the minimized
 * state. The list holds plain pointers it does not own, so a window must be removed before it is
 * destroyed.
 */
#include "ui/qt/application_binding.h"

#include <algorithm>

#include <QCoreApplication>

#include "ui/qt/form_window.h"

namespace wallturn::ui {

QtApplicationBinding::QtApplicationBinding(controls::TApplication& application) : application_(application)
{
    terminate_ = application_.TerminateRequested.Connect([] { QCoreApplication::exit(ExitCode); });
    changed_ = application_.Changed.Connect([this] { Sync(); });
}

QtApplicationBinding::~QtApplicationBinding() = default;

void QtApplicationBinding::Add(QtFormWindow& window)
{
    if (std::find(windows_.begin(), windows_.end(), &window) == windows_.end()) windows_.push_back(&window);
    Sync();
}

void QtApplicationBinding::Remove(QtFormWindow& window)
{
    std::erase(windows_, &window);
}

void QtApplicationBinding::Sync()
{
    for (QtFormWindow* window : windows_) {
        const bool main = &window->Form() == application_.MainForm();
        const bool entry = main && application_.TaskbarButtonVisible();
        if (window->TaskbarEntry() != entry) window->SetTaskbarEntry(entry);
        // A hidden window is left alone, since showMinimized and showNormal would also make it
        // visible.
        if (!window->isVisible()) continue;
        // Minimizing one window minimizes them all; restoring one brings back
        // the others.
        if (application_.Minimized() && !window->isMinimized()) window->showMinimized();
        else if (!application_.Minimized() && window->isMinimized()) window->showNormal();
    }
}

} // namespace wallturn::ui
