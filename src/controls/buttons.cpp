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

int TRadioGroup::KeyArrow(int focused, TArrowKey key)
{
    const int count = static_cast<int>(Items.size());
    if (focused < 0 || focused >= count) return focused;
    int target = focused;
    if (key == TArrowKey::Up) target = focused - 1;
    else if (key == TArrowKey::Down) target = focused + 1;
    if (target < 0 || target >= count || target == focused) return focused;
    if (focused == itemIndex_) UserSelect(target);
    return target;
}

} // namespace wallturn::controls
