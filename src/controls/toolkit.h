#pragma once
// What the controls need from the toolkit that draws them: modal boxes, the
// file dialog, a beep, timers, the screen's size and the way back to the GUI
// thread. The Qt and
// Win32 front ends implement it; tests use a scripted one. Every call but
// PostToGuiThread is made on the GUI thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wallturn::controls {

enum class MessageIcon { None, Information, Warning, Error };

struct MessageBoxRequest {
    std::string caption;
    std::string text;
    MessageIcon icon = MessageIcon::None;
};

// A filter of the open dialog: its name and its ';'-separated patterns,
// matched without regard to case.
struct OpenDialogFilter {
    std::string name;    // "All pictures"
    std::string pattern; // "*.BMP;*.JPG"
};

struct OpenDialogRequest {
    std::string filterName;    // "Windows Bitmaps", the filter the dialog opens with
    std::string filterPattern; // "*.BMP", matched without regard to case
    std::string initialFileName;
    std::string initialFolder; // where initialFileName names no folder; empty: the toolkit's choice
    std::vector<OpenDialogFilter> moreFilters; // offered after the first filter, in order
};

struct ScreenSize {
    int width = 0;
    int height = 0;
};

// A repeating or one-shot timer owned by a control.
class TimerHandle {
public:
    virtual ~TimerHandle() = default;
    // (Re)starts the timer: `onFire` runs after `intervalMs`, then every
    // `intervalMs` until Stop.
    virtual void Start(int intervalMs) = 0;
    virtual void Stop() = 0;
};

class Toolkit {
public:
    virtual ~Toolkit() = default;
    virtual void Beep() = 0;
    // Shows a modal box with a single OK button and returns once it is closed.
    // Other messages (timer ticks, tray clicks) go on being dispatched meanwhile.
    virtual void ShowMessageBox(const MessageBoxRequest& request) = 0;
    // The path the user confirmed, or nothing when the dialog was cancelled or failed.
    virtual std::optional<std::string> RunOpenDialog(const OpenDialogRequest& request) = 0;
    virtual std::unique_ptr<TimerHandle> CreateTimer(std::function<void()> onFire) = 0;
    // The primary screen's size in pixels, as it is now; 0 x 0 where the
    // toolkit cannot tell.
    virtual ScreenSize PrimaryScreenSize() = 0;
    // The one call made from any thread: runs `call` on the GUI thread, from
    // its event loop (a modal box's too), in the order the calls were posted
    // (a call that opens a box lets later ones run while it is open). Calls
    // still waiting when the toolkit goes are dropped unrun. A receiver that
    // may go before the toolkit posts through a TThreadInbox.
    virtual void PostToGuiThread(std::function<void()> call) = 0;
};

} // namespace wallturn::controls
