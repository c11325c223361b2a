#pragma once
// A GCancellable that is cancelled when a change's budget ends, which ends
// any GIO call under way with it. The budget itself knows nothing of GIO.
#include <gio/gio.h>

#include "platform/posix/desktop/change_budget.h"

namespace wallturn::platform::desktop {

class BudgetCancellable {
public:
    explicit BudgetCancellable(ChangeBudget& budget) : budget_(budget), cancellable_(g_cancellable_new())
    {
        budget_.OnEnd(this, [cancellable = cancellable_] { g_cancellable_cancel(cancellable); });
    }
    ~BudgetCancellable()
    {
        budget_.OnEnd(this, nullptr);
        g_object_unref(cancellable_);
    }
    BudgetCancellable(const BudgetCancellable&) = delete;
    BudgetCancellable& operator=(const BudgetCancellable&) = delete;

    GCancellable* Get() const { return cancellable_; }

private:
    ChangeBudget& budget_;
    GCancellable* cancellable_;
};

} // namespace wallturn::platform::desktop
