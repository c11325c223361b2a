/*
 * Holds the state of the button-like controls, labels, images and panels, along with the
 * arithmetic for placing glyphs, captions and radio buttons. Setters compare first, and only a
 * real change is stored and then announced through NotifyChanged. Where a change also counts as a
 * click, OnClick comes last, so its handler reads the new state.
 */
#include "controls/buttons.h"

#include <algorithm>
#include <utility>

namespace wallturn::controls {

GlyphPlacement PlaceGlyphAndCaption(int buttonWidth, int glyphWidth, int captionWidth, int margin, int spacing)
{
    if (glyphWidth <= 0) return {0, (buttonWidth - captionWidth) / 2};
    if (margin < 0) {
        // In a button 100 wide, a glyph of 16, spacing of 4 and a caption of 40 leave 40 over: the
        // glyph starts at 20 and the caption at 40.
        const int left = (buttonWidth - glyphWidth - spacing - captionWidth) / 2;
        return {left, left + glyphWidth + spacing};
    }
    const int rest = margin + glyphWidth;
    // A caption too wide for the room starts right of the glyph, not over it.
    return {margin, rest + std::max(0, (buttonWidth - rest - captionWidth) / 2)};
}

namespace {

// Sets a drawn property: a change is drawn, the same value changes nothing.
template <typename T, typename Notify>
void SetDrawn(T& field, T value, Notify notify)
{
    if (field == value) return;
    field = std::move(value);
    notify();
}

} // namespace

void TBitBtn::SetDefault(bool isDefault)
{
    SetDrawn(default_, isDefault, [this] { NotifyChanged(); });
}

void TBitBtn::SetGlyph(std::string glyph)
{
    SetDrawn(glyph_, std::move(glyph), [this] { NotifyChanged(); });
}

void TBitBtn::SetMargin(int margin)
{
    SetDrawn(margin_, margin, [this] { NotifyChanged(); });
}

void TLabel::SetAutoSize(bool autoSize)
{
    SetDrawn(autoSize_, autoSize, [this] { NotifyChanged(); });
}

void TResourceImage::SetResource(std::string resource)
{
    SetDrawn(resource_, std::move(resource), [this] { NotifyChanged(); });
}

void TResourceImage::SetCenter(bool center)
{
    SetDrawn(center_, center, [this] { NotifyChanged(); });
}

void TPanel::SetBevelInner(TBevel bevel)
{
    SetDrawn(bevelInner_, bevel, [this] { NotifyChanged(); });
}

void TPanel::SetBevelOuter(TBevel bevel)
{
    SetDrawn(bevelOuter_, bevel, [this] { NotifyChanged(); });
}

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

void TRadioGroup::SetItems(std::vector<std::string> items)
{
    if (items == items_) return;
    items_ = std::move(items);
    NotifyChanged();
}

void TRadioGroup::SetItemIndex(int index)
{
    const int last = static_cast<int>(items_.size()) - 1;
    // With three items, 7 becomes 2 and -5 becomes -1; without items every index becomes -1.
    index = std::clamp(index, -1, std::max(last, -1));
    if (index == itemIndex_) return;
    itemIndex_ = index;
    NotifyChanged();
    // Only selecting an item is a click; clearing the selection is silent.
    if (index >= 0 && OnClick) OnClick(this);
}

int TRadioGroup::KeyArrow(int focused, TArrowKey key)
{
    const int count = static_cast<int>(items_.size());
    if (focused < 0 || focused >= count) return focused;
    int target = focused;
    if (key == TArrowKey::Up) target = focused - 1;
    else if (key == TArrowKey::Down) target = focused + 1;
    if (target < 0 || target >= count || target == focused) return focused;
    // Tested before the focus moves on. Selecting goes through SetItemIndex, so OnClick has run by
    // the time the new focus is returned.
    if (focused == itemIndex_) UserSelect(target);
    return target;
}

int TRadioGroup::FocusItem() const
{
    if (itemIndex_ >= 0) return itemIndex_;
    return items_.empty() ? -1 : 0;
}

std::vector<TRadioGroup::ItemRow> TRadioGroup::ItemRows(int top, int height) const
{
    std::vector<ItemRow> rows;
    const int count = static_cast<int>(items_.size());
    if (count == 0) return rows;
    const int rowHeight = height / count;
    // Three items in a height of 50 get 16 each with 2 left over, so the rows start at top + 1,
    // top + 17 and top + 33.
    const int first = top + (height % count) / 2;
    for (int i = 0; i < count; ++i) rows.push_back({first + i * rowHeight, rowHeight});
    return rows;
}

} // namespace wallturn::controls
