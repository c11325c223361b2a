/*
 * Builds the menu tree; entries sit behind unique_ptr, so references from Add survive later
 * additions.
 */
#include "controls/menu_item.h"

namespace wallturn::controls {

TMenuItem& TMenuItem::Add(std::string name, std::string caption)
{
    Items.push_back(std::make_unique<TMenuItem>(std::move(name), std::move(caption)));
    return *Items.back();
}

void TMenuItem::Click()
{
    if (OnClick) OnClick(this);
}

} // namespace wallturn::controls
