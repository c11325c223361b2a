#include <string>
#include <vector>

#include "ui/win32/control_windows.h"

namespace wallturn::ui {

FileListWindow::FileListWindow(controls::TFileListBox& model, controls::TApplication& application, HWND parent,
                               HFONT font)
    : Win32ControlWindow(model, application), list_(model)
{
    HWND list = CreateMain("LISTBOX", "",
                           WS_TABSTOP | WS_CLIPSIBLINGS | WS_VSCROLL | LBS_NOTIFY | LBS_HASSTRINGS |
                               LBS_NOINTEGRALHEIGHT,
                           WS_EX_CLIENTEDGE, parent, font);
    SendMessageA(list, LB_SETITEMHEIGHT, 0, ItemHeight);
}

bool FileListWindow::Command(HWND, UINT code)
{
    if (code != LBN_SELCHANGE) return false;
    const auto row = static_cast<int>(SendMessageA(Handle(), LB_GETCURSEL, 0, 0));
    if (row >= 0) Run([this, row] { list_.UserSelect(row); });
    // The user cannot clear the selection, and a handler may have changed it.
    SyncContent();
    return true;
}

void FileListWindow::SyncContent()
{
    HWND list = Handle();
    const auto count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    bool same = count == list_.Count();
    for (int i = 0; same && i < count; ++i) {
        const auto length = SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        std::vector<char> text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
        SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        same = list_.Item(i) == text.data();
    }
    if (!same) {
        SendMessageA(list, WM_SETREDRAW, FALSE, 0);
        SendMessageA(list, LB_RESETCONTENT, 0, 0);
        for (int i = 0; i < list_.Count(); ++i)
            SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(list_.Item(i).c_str()));
        SendMessageA(list, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(list, nullptr, TRUE);
    }
    const int index = list_.ItemIndex();
    if (static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0)) != index)
        SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

} // namespace wallturn::ui
