#pragma once
// A window the program made and destroys: when its owner goes, the window
// forgets the object behind it (its procedure then finds none in the
// messages of its end) and is destroyed with its children.
#include <windows.h>

#include "platform/common/unique_handle.h"

namespace wallturn::ui {

struct OwnedWindowTraits {
    using Handle = HWND;
    static HWND Invalid() { return nullptr; }
    static bool Close(HWND window)
    {
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        return DestroyWindow(window) != FALSE;
    }
};
using OwnedWindow = platform::UniqueHandle<OwnedWindowTraits>;

} // namespace wallturn::ui
