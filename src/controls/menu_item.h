#pragma once
// The window's menu: an item, and the items of a drop-down.
#include <memory>
#include <string>
#include <vector>

#include "controls/control.h"

namespace wallturn::controls {

class TMenuItem : public TObject {
public:
    TMenuItem(std::string name, std::string caption) : Name(std::move(name)), Caption(std::move(caption)) {}
    std::string Name;
    std::string Caption; // "&" marks the access letter
    TNotifyEvent OnClick;
    std::vector<std::unique_ptr<TMenuItem>> Items;

    TMenuItem& Add(std::string name, std::string caption);
    // Choosing the item: runs OnClick, when set. For a plain item that is the
    // command; for a drop-down the binding calls it as the drop-down opens.
    void Click();
};

} // namespace wallturn::controls
