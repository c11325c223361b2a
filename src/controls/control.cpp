/*
 * Stores a control's caption and raises Changed when the new one differs from the old.
 */
#include "controls/control.h"

namespace wallturn::controls {

void TControl::SetCaption(std::string caption)
{
    if (caption == caption_) return;
    caption_ = std::move(caption);
    NotifyChanged();
}

void TControl::NotifyChanged() const
{
    Changed();
}

} // namespace wallturn::controls
