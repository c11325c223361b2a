#include "controls/buttons.h"

#include <algorithm>

namespace wallturn::controls {

void TBitBtn::Click()
{
    if (OnClick) OnClick(this);
}

void TCheckBox::SetChecked(bool checked)
{
    if (checked == checked_) return;
    checked_ = checked;
    NotifyChanged();
    if (OnClick) OnClick(this);
}

void TRadioGroup::SetItemIndex(int index)
{
    const int last = static_cast<int>(Items.size()) - 1;
    index = std::clamp(index, -1, std::max(last, -1));
    if (index == itemIndex_) return;
    itemIndex_ = index;
    NotifyChanged();
    // Only selecting an item is a click; clearing the selection is silent.
    if (index >= 0 && OnClick) OnClick(this);
}

} // namespace wallturn::controls
