#include "ui/qt/application_binding.h"

#include <algorithm>

#include <QCoreApplication>

#include "ui/qt/form_window.h"

namespace wallturn::ui {

QtApplicationBinding::QtApplicationBinding(controls::TApplication& application) : application_(application)
{
    application_.TerminateRequested = [] { QCoreApplication::exit(ExitCode); };
    application_.Changed = [this] { Sync(); };
}

QtApplicationBinding::~QtApplicationBinding()
{
    application_.TerminateRequested = nullptr;
    application_.Changed = nullptr;
}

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
        if (!window->isVisible()) continue;
        // Minimizing one window minimizes them all; restoring one brings back
        // the others.
        if (application_.Minimized() && !window->isMinimized()) window->showMinimized();
        else if (!application_.Minimized() && window->isMinimized()) window->showNormal();
    }
}

} // namespace wallturn::ui
