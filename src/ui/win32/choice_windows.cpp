#include <algorithm>
#include <string>

#include "ui/win32/control_window_kinds.h"
#include "ui/win32/resource_pictures.h"

namespace wallturn::ui {

namespace {

// Side of the square reserved for a glyph, in pixels, both in the horizontal layout and in the
// vertical centring.
constexpr int GlyphSize = 16;

// Sets the text only when it differs, which spares the window a needless repaint. The buffer holds
// 255 characters and a terminator, so a longer caption always counts as different and is set
// again.
void ShowCaption(HWND window, const std::string& caption)
{
    char shown[256] = {};
    GetWindowTextA(window, shown, sizeof shown);
    if (caption != shown) SetWindowTextA(window, caption.c_str());
}

} // namespace

// ---- BitBtnWindow -----------------------------------------------------------

BitBtnWindow::BitBtnWindow(controls::TBitBtn& model, controls::TApplication& application, HWND parent, HFONT font,
                           DpiScale scale)
    : Win32ControlWindow(model, application, scale), button_(model)
{
    CreateMain("BUTTON", model.Caption().c_str(), WS_TABSTOP | WS_CLIPSIBLINGS | BS_OWNERDRAW, 0, parent, font);
}

bool BitBtnWindow::Command(HWND, UINT code)
{
    if (code != BN_CLICKED) return false;
    Run([this] { button_.Click(); });
    return true;
}

void BitBtnWindow::SyncContent()
{
    ShowCaption(Handle(), button_.Caption());
    // Glyph, margin and default outline are not part of the window text, so the button is
    // repainted even when its caption has not changed.
    InvalidateRect(Handle(), nullptr, FALSE);
}

bool BitBtnWindow::DrawItem(const DRAWITEMSTRUCT& item)
{
    HDC dc = item.hDC;
    RECT area = item.rcItem;
    const bool pushed = (item.itemState & ODS_SELECTED) != 0;
    // The default button wears a dark outline, as the system draws it.
    if (button_.Default()) {
        FrameRect(dc, &area, GetSysColorBrush(COLOR_WINDOWFRAME));
        InflateRect(&area, -1, -1);
    }
    DrawFrameControl(dc, &area, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));

    // Glyph and caption where the button's margin puts them.
    const std::string& caption = button_.Caption();
    SIZE text{};
    GetTextExtentPoint32A(dc, caption.c_str(), static_cast<int>(caption.size()), &text);
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    const std::string glyph = disabled ? button_.Glyph() + "_disabled" : button_.Glyph();
    const bool hasGlyph = ResourcePicture(glyph) != nullptr;
    const int glyphSize = scale_(GlyphSize);
    const int margin = button_.Margin() < 0 ? button_.Margin() : scale_(button_.Margin());
    const controls::GlyphPlacement place =
        controls::PlaceGlyphAndCaption(item.rcItem.right - item.rcItem.left, hasGlyph ? glyphSize : 0, text.cx,
                                       margin, scale_(controls::GlyphSpacing));
    const int shift = pushed ? scale_(1) : 0;
    const int middle = (area.top + area.bottom) / 2 + shift;
    if (hasGlyph)
        DrawResourcePicture(dc, item.rcItem.left + place.glyphLeft + shift, middle - glyphSize / 2, glyphSize,
                            glyphSize, glyph);
    const int x = item.rcItem.left + place.captionLeft + shift;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    TextOutA(dc, x, middle - text.cy / 2, caption.c_str(), static_cast<int>(caption.size()));
    if (item.itemState & ODS_FOCUS) {
        RECT focus = area;
        InflateRect(&focus, -scale_(3), -scale_(3));
        DrawFocusRect(dc, &focus);
    }
    return true;
}

// ---- CheckBoxWindow ---------------------------------------------------------

CheckBoxWindow::CheckBoxWindow(controls::TCheckBox& model, controls::TApplication& application, HWND parent,
                               HFONT font, DpiScale scale)
    : Win32ControlWindow(model, application, scale), box_(model)
{
    CreateMain("BUTTON", model.Caption().c_str(), WS_TABSTOP | WS_CLIPSIBLINGS | BS_CHECKBOX, 0, parent, font);
}

bool CheckBoxWindow::Command(HWND, UINT code)
{
    if (code != BN_CLICKED) return false;
    Run([this] { box_.UserToggle(); });
    // The model decides what the box shows.
    SyncContent();
    return true;
}

void CheckBoxWindow::SyncContent()
{
    ShowCaption(Handle(), box_.Caption());
    SendMessageA(Handle(), BM_SETCHECK, box_.Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
}

// ---- RadioGroupWindow -------------------------------------------------------

RadioGroupWindow::RadioGroupWindow(controls::TRadioGroup& model, controls::TApplication& application, HWND parent,
                                   HFONT font, DpiScale scale)
    : Win32ControlWindow(model, application, scale), group_(model), parent_(parent), font_(font)
{
    CreateMain("BUTTON", model.Caption().c_str(), WS_CLIPSIBLINGS | BS_GROUPBOX, 0, parent, font);
    SyncItems();
}

// Adds and removes windows only at the end, so the remaining ones keep their index. Going from 3
// items to 5 creates radios 3 and 4. With an equal count nothing happens here, even if the texts
// differ; SyncContent updates those.
void RadioGroupWindow::SyncItems()
{
    const std::vector<std::string>& items = group_.Items();
    if (radios_.size() == items.size()) return;
    while (radios_.size() > items.size()) {
        // Must come before DestroyWindow: it restores the window's own procedure and drops the
        // entry, which would otherwise name a dead handle that the system may reuse.
        GiveBack(radios_.back());
        DestroyWindow(radios_.back());
        radios_.pop_back();
    }
    while (radios_.size() < items.size()) {
        // Created at the bounds of the whole group; SyncGeometry moves it to its row.
        HWND radio = CreateChild("BUTTON", items[radios_.size()].c_str(),
                                 WS_TABSTOP | WS_CLIPSIBLINGS | BS_RADIOBUTTON, 0, parent_, font_);
        // Radio and group box are siblings sharing the same area and both clip siblings, so the
        // radio has to lie on top to be seen.
        SetWindowPos(radio, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        radios_.push_back(radio);
    }
    FocusWindowsChanged();
}

// Returns null for an index outside the radios, such as -1 for no item.
HWND RadioGroupWindow::Button(int index) const
{
    return index >= 0 && index < static_cast<int>(radios_.size()) ? radios_[static_cast<std::size_t>(index)] : nullptr;
}

HWND RadioGroupWindow::FocusTarget() const
{
    // Falls back to the group box when there is no radio for the item, as in an empty group.
    if (HWND button = Button(group_.FocusItem())) return button;
    return Handle();
}

// The group box itself is left out, so it is not subclassed; Holds checks it separately.
std::vector<HWND> RadioGroupWindow::FocusWindows() const
{
    return radios_;
}

// Claims every notification from one of its radios, but only a click reaches the model. The marks
// are then redrawn, because BS_RADIOBUTTON does not move them itself.
bool RadioGroupWindow::Command(HWND from, UINT code)
{
    for (std::size_t i = 0; i < radios_.size(); ++i) {
        if (radios_[i] != from) continue;
        if (code == BN_CLICKED) {
            Run([this, i] { group_.UserSelect(static_cast<int>(i)); });
            SyncContent();
        }
        return true;
    }
    return false;
}

bool RadioGroupWindow::FilterKey(WPARAM key)
{
    controls::TArrowKey arrow{};
    switch (key) {
    case VK_UP: arrow = controls::TArrowKey::Up; break;
    case VK_DOWN: arrow = controls::TArrowKey::Down; break;
    case VK_LEFT: arrow = controls::TArrowKey::Left; break;
    case VK_RIGHT: arrow = controls::TArrowKey::Right; break;
    default: return false;
    }
    const auto found = std::find(radios_.begin(), radios_.end(), GetFocus());
    if (found == radios_.end()) return false;
    const int focused = static_cast<int>(found - radios_.begin());
    // Starts as the focused item, so the focus stays put if the call below ends without giving a
    // result.
    int target = focused;
    Run([&] { target = group_.KeyArrow(focused, arrow); });
    SyncContent();
    if (target != focused) {
        // Goes through Button because the model's answer may have no radio to match it.
        if (HWND next = Button(target)) SetFocus(next);
    }
    // Consumed even when the focus does not move, so the radio's own procedure never sees the
    // arrow key.
    return true;
}

void RadioGroupWindow::SyncContent()
{
    // Brings radios_ to the length of Items first; the loop below indexes both with the same
    // number.
    SyncItems();
    ShowCaption(Handle(), group_.Caption());
    for (std::size_t i = 0; i < radios_.size(); ++i) {
        ShowCaption(radios_[i], group_.Items()[i]);
        SendMessageA(radios_[i], BM_SETCHECK, static_cast<int>(i) == group_.ItemIndex() ? BST_CHECKED : BST_UNCHECKED,
                     0);
    }
}

void RadioGroupWindow::SyncGeometry()
{
    Win32ControlWindow::SyncGeometry();
    SyncItems();
    if (radios_.empty()) return;
    // The room is the height left under the caption's text and a small
    // margin; the rows in it are the model's.
    HDC dc = GetDC(Handle());
    const HGDIOBJ old = SelectObject(dc, font_);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(Handle(), dc);
    const RECT b = ScreenBounds();
    const int textHeight = metrics.tmHeight;
    const std::vector<controls::TRadioGroup::ItemRow> rows =
        group_.ItemRows(textHeight + scale_(1), b.bottom - b.top - textHeight - scale_(5));
    const int indent = scale_(controls::TRadioGroup::ItemIndent);
    for (std::size_t i = 0; i < rows.size() && i < radios_.size(); ++i)
        SetWindowPos(radios_[i], HWND_TOP, b.left + indent, b.top + rows[i].top, b.right - b.left - scale_(10),
                     rows[i].height, SWP_NOACTIVATE);
}

} // namespace wallturn::ui
