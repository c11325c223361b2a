#pragma once
// A timer that calls its handler at an interval, one tick at a time.
#include <memory>

#include "controls/control.h"
#include "controls/toolkit.h"

namespace wallturn::controls {

// Fires OnTimer every Interval milliseconds while enabled (from its creation)
// and Interval is above 0. A tick never runs inside another tick of the same
// timer: while a handler waits in a modal box, the ticks that fall due
// meanwhile are dropped, so a failure that repeats cannot stack error boxes.
// The timer does not know the application: bind OnTimer through
// TApplication::Guarded, so that the error box of a failed tick is shown
// while the tick is still running and later ticks are dropped meanwhile.
// Setting Interval or Enabled to the value it has changes nothing; another
// value restarts or stops the count.
class TTimer : public TObject {
public:
    explicit TTimer(Toolkit& toolkit);
    ~TTimer() override;

    int Interval() const { return interval_; }
    void SetInterval(int ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    TNotifyEvent OnTimer;

private:
    // What the toolkit's timer calls.
    void Fire();
    void Restart();
    Toolkit& toolkit_;
    std::unique_ptr<TimerHandle> handle_;
    int interval_ = 1000;
    bool enabled_ = true;
    bool firing_ = false;
};

} // namespace wallturn::controls
