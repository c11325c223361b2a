#pragma once
// The application object: its title, its forms, the default error box and
// the end of the program.
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "controls/control.h"
#include "controls/toolkit.h"

namespace wallturn::controls {

class TForm;

// The executable's file name without its directory and without everything
// from its first full stop on, every character after the first in lower
// case: "C:\Apps\WALLTURN.EXE" gives "Wallturn". The first character is
// kept as it is ("/usr/bin/wallturn" gives "wallturn"); only ASCII letters
// change case, so a multi-byte character stays whole. `delimiters` are the
// characters that end the directory part ("\\:" on Windows, "/" elsewhere).
std::string ApplicationTitle(const std::string& executablePath, const std::string& delimiters);

class TApplication {
public:
    TApplication(Toolkit& toolkit, std::string title);

    Toolkit& GetToolkit() const { return toolkit_; }
    const std::string& Title() const { return title_; }

    // The first form registered becomes the main form. Every form registers
    // itself when it is constructed (and leaves when destroyed); registering
    // it again changes nothing.
    void RegisterForm(TForm& form);
    TForm* MainForm() const { return mainForm_; }
    // The forms in creation order.
    const std::vector<TForm*>& Forms() const { return forms_; }

    // Runs an event handler; an exception that leaves it is shown in the
    // default error box and the program goes on. Exceptions not derived from
    // std::exception are shown as "Unknown error".
    void Dispatch(const std::function<void()>& handler);
    // `handler` wrapped so that it runs inside Dispatch. Components that
    // guard against re-entry (the timer) must get their handler this way, so
    // that the error box is shown while the event is still running.
    TNotifyEvent Guarded(TNotifyEvent handler);
    // The default error box: the message with a full stop appended, captioned
    // with the title, with a stop icon and a single OK button.
    void HandleException(const std::exception& e);

    // The taskbar button of the application as a whole: shown until start-up
    // hides it, shown again by minimizing, and kept after restoring. Minimize
    // and Restore concern the application as a whole (the forms' own window
    // state stays normal); each change calls Changed.
    bool TaskbarButtonVisible() const { return taskbarButton_; }
    void SetTaskbarButtonVisible(bool visible);
    void Minimize();
    void Restore();
    bool Minimized() const { return minimized_; }

    // Sets Terminated and asks the toolkit to end the message loop (once).
    void Terminate();
    bool Terminated() const { return terminated_; }

    Signal<> Changed;
    Signal<> TerminateRequested;

private:
    friend class TForm;
    void UnregisterForm(TForm& form);

    Toolkit& toolkit_;
    std::string title_;
    std::vector<TForm*> forms_;
    TForm* mainForm_ = nullptr;
    bool taskbarButton_ = true;
    bool minimized_ = false;
    bool terminated_ = false;
};

} // namespace wallturn::controls
