#pragma once
// The application object: its title, its forms, the default error box and
// the end of the program.
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "controls/toolkit.h"

namespace wallturn::controls {

class TForm;

// The executable's file name without its directory and without everything
// from its first full stop on, every character after the first in lower
// case: "C:\Apps\WALLTURN.EXE" gives "Wallturn".
std::string ApplicationTitle(const std::string& executablePath, const std::string& delimiters);

class TApplication {
public:
    TApplication(Toolkit& toolkit, std::string title);

    Toolkit& GetToolkit() const { return toolkit_; }
    const std::string& Title() const { return title_; }

    // The first form registered becomes the main form.
    void RegisterForm(TForm& form);
    TForm* MainForm() const { return mainForm_; }

    // Runs an event handler; an exception that leaves it is shown in the
    // default error box and the program goes on.
    void Dispatch(const std::function<void()>& handler);
    // The default error box: the message with a full stop appended, captioned
    // with the title, with a stop icon and a single OK button.
    void HandleException(const std::exception& e);

    // The taskbar button of the application as a whole: shown until start-up
    // hides it, shown again by minimizing.
    bool TaskbarButtonVisible() const { return taskbarButton_; }
    void SetTaskbarButtonVisible(bool visible);
    void Minimize();
    void Restore();
    bool Minimized() const { return minimized_; }

    void Terminate();
    bool Terminated() const { return terminated_; }

    std::function<void()> Changed;
    std::function<void()> TerminateRequested;

private:
    Toolkit& toolkit_;
    std::string title_;
    TForm* mainForm_ = nullptr;
    bool taskbarButton_ = true;
    bool minimized_ = false;
    bool terminated_ = false;
};

} // namespace wallturn::controls
