/*
 * Drives OnTimer from a toolkit timer: setters that change the interval or enabled state go
 * through Restart, and ticks arrive in Fire.
 */
#include "controls/timer.h"

namespace wallturn::controls {

TTimer::TTimer(Toolkit& toolkit) : toolkit_(toolkit), handle_(toolkit_.CreateTimer([this] { Fire(); }))
{
    Restart();
}

TTimer::~TTimer()
{
    if (handle_) handle_->Stop();
}

void TTimer::SetInterval(int ms)
{
    if (ms < 0) ms = 0;
    if (ms == interval_) return;
    // Stored before Restart, which reads it; a negative value has become 0 and so stops the timer.
    interval_ = ms;
    Restart();
}

void TTimer::SetEnabled(bool enabled)
{
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Restart();
}

void TTimer::Restart()
{
    if (!handle_) return;
    if (enabled_ && interval_ > 0) handle_->Start(interval_);
    else handle_->Stop();
}

void TTimer::Fire()
{
    // firing_ stays set while OnTimer waits in a modal box, so a tick dispatched meanwhile is
    // dropped, not queued.
    if (firing_ || !enabled_ || !OnTimer) return;
    // Reset also when the handler throws, or the timer would stay dead.
    struct Running {
        bool& flag;
        explicit Running(bool& f) : flag(f) { flag = true; }
        ~Running() { flag = false; }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
    } running(firing_);
    OnTimer(this);
}

} // namespace wallturn::controls
