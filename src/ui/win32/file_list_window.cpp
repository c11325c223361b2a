#include <string>

#include "ui/win32/control_window_kinds.h"

namespace wallturn::ui {

namespace {

// One character in lower case by the ANSI code page's rules.
char LowerAnsi(char ch)
{
    // CharLowerA converts a single character when the pointer's upper bits are zero. Without the
    // unsigned step, a char such as 0xE9 would sign-extend and be read as an address.
    const auto single = static_cast<UINT_PTR>(static_cast<unsigned char>(ch));
    return static_cast<char>(reinterpret_cast<UINT_PTR>(CharLowerA(reinterpret_cast<LPSTR>(single))));
}

} // namespace

FileListWindow::FileListWindow(controls::TFileListBox& model, controls::TApplication& application, HWND parent,
                               HFONT font, DpiScale scale)
    : Win32ControlWindow(model, application, scale), list_(model)
{
    HWND list = CreateMain("LISTBOX", "",
                           WS_TABSTOP | WS_CLIPSIBLINGS | WS_VSCROLL | LBS_NOTIFY | LBS_NODATA |
                               LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT,
                           WS_EX_CLIENTEDGE, parent, font);
    SendMessageA(list, LB_SETITEMHEIGHT, 0, scale_(ItemHeight));
}

bool FileListWindow::Command(HWND, UINT code)
{
    if (code != LBN_SELCHANGE) return false;
    const auto row = static_cast<int>(SendMessageA(Handle(), LB_GETCURSEL, 0, 0));
    // LB_GETCURSEL gives -1 when no row is selected, which must not reach the model as a row.
    if (row >= 0) Run([this, row] { list_.UserSelect(row); });
    // The user cannot clear the selection, and a handler may have changed it.
    SyncContent();
    return true;
}

bool FileListWindow::DrawItem(const DRAWITEMSTRUCT& item)
{
    HDC dc = item.hDC;
    RECT area = item.rcItem;
    // An empty list with the focus asks for its focus frame alone (no row).
    if (item.itemID < shown_.size()) {
        const bool selected = (item.itemState & ODS_SELECTED) != 0;
        FillRect(dc, &area, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        SetBkMode(dc, TRANSPARENT);
        const bool disabled = (item.itemState & ODS_DISABLED) != 0;
        SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        const std::string& name = shown_[item.itemID];
        RECT text = area;
        text.left += scale_(1);
        DrawTextA(dc, name.c_str(), static_cast<int>(name.size()), &text,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &area);
    return true;
}

bool FileListWindow::FilterChar(WPARAM ch)
{
    if (ch < 0x20 || ch > 0xFF || shown_.empty()) return false;
    const char wanted = LowerAnsi(static_cast<char>(ch));
    const std::size_t count = shown_.size();
    const auto current = static_cast<int>(SendMessageA(Handle(), LB_GETCURSEL, 0, 0));
    // The search starts below the current row and wraps round to end on it: with row 2 of 5
    // selected it tries 3, 4, 0, 1, 2. Repeating a letter thus steps through its matches, and a
    // lone match stays selected without another UserSelect.
    const std::size_t start = current < 0 ? 0 : static_cast<std::size_t>(current) + 1;
    for (std::size_t step = 0; step < count; ++step) {
        const std::size_t row = (start + step) % count;
        const std::string& name = shown_[row];
        if (name.empty() || LowerAnsi(name.front()) != wanted) continue;
        if (static_cast<int>(row) != current) Run([this, row] { list_.UserSelect(static_cast<int>(row)); });
        SyncContent();
        return true;
    }
    return true;
}

void FileListWindow::SyncContent()
{
    HWND list = Handle();
    const core::NameList names = list_.Entries();
    if (!shown_.SameAs(names)) {
        // Replaced before LB_SETCOUNT, so that a row drawn from then on finds its name here.
        shown_ = names;
        SendMessageA(list, WM_SETREDRAW, FALSE, 0);
        SendMessageA(list, LB_SETCOUNT, static_cast<WPARAM>(shown_.size()), 0);
        SendMessageA(list, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(list, nullptr, TRUE);
    }
    const int index = list_.ItemIndex();
    // An index of -1 clears the selection. LB_SETCURSEL sends no LBN_SELCHANGE, so this does not
    // come back through Command.
    if (static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0)) != index)
        SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

} // namespace wallturn::ui
