#pragma once
// The application object on Qt: ending the event loop when the model
// terminates, and the application-wide state of its windows — the taskbar
// entry and minimizing and restoring all of them together.
#include <vector>

#include "controls/application.h"

namespace wallturn::ui {

class QtFormWindow;

class QtApplicationBinding {
public:
    explicit QtApplicationBinding(controls::TApplication& application);
    ~QtApplicationBinding();
    QtApplicationBinding(const QtApplicationBinding&) = delete;
    QtApplicationBinding& operator=(const QtApplicationBinding&) = delete;

    // Windows of the application's forms; the main form's window carries the
    // application's taskbar entry, the others never have one of their own.
    void Add(QtFormWindow& window);
    void Remove(QtFormWindow& window);

    // The exit code the event loop ends with when the model terminates.
    static constexpr int ExitCode = 0;

private:
    void Sync();
    controls::TApplication& application_;
    std::vector<QtFormWindow*> windows_;
    controls::Signal<>::Connection terminate_;
    controls::Signal<>::Connection changed_;
};

} // namespace wallturn::ui
