#pragma once
// What the controls need from the toolkit that draws them: modal boxes, the
// file dialog, a beep, timers and wake-ups from other threads. The Qt and
// Win32 front ends implement it; tests use a scripted one. Every call is made
// on the GUI thread, but for WakeHandle::Wake.
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace wallturn::controls {

enum class MessageIcon { None, Information, Warning, Error };

struct MessageBoxRequest {
    std::string caption;
    std::string text;
    MessageIcon icon = MessageIcon::None;
};

struct OpenDialogRequest {
    std::string filterName;    // "Windows Bitmaps"
    std::string filterPattern; // "*.BMP", matched without regard to case
    std::string initialFileName;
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

// How another thread has the GUI thread run something, owned by a control.
// Wake may be called on any thread while the handle lives (its owner sees
// that no call is under way when it destroys it): `onWake` then runs on the
// GUI thread soon after, once for one or more calls. Once the handle is
// gone it never runs.
class WakeHandle {
public:
    virtual ~WakeHandle() = default;
    virtual void Wake() = 0;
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
    virtual std::unique_ptr<WakeHandle> CreateWake(std::function<void()> onWake) = 0;
};

} // namespace wallturn::controls
