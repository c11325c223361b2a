#pragma once
// Push buttons, the check box and the radio group.
#include <string>
#include <vector>

#include "controls/control.h"
#include "controls/control_visitor.h"

namespace wallturn::controls {

// Where a bitmap button draws its glyph and caption, in pixels from its left
// edge. With no margin (-1) the two are centred together, GlyphSpacing apart;
// with one, the glyph is that far from the edge and the caption is centred
// in the room right of the glyph. Without a glyph the caption is centred.
struct GlyphPlacement {
    int glyphLeft;
    int captionLeft;
};
// `spacing` is the room between glyph and caption when both are centred,
// in the same pixels as the rest (a window drawn larger than laid out
// scales it with them).
constexpr int GlyphSpacing = 4;
GlyphPlacement PlaceGlyphAndCaption(int buttonWidth, int glyphWidth, int captionWidth, int margin,
                                    int spacing = GlyphSpacing);

// A push button with an optional glyph. `Default` makes Enter press it from
// controls that are not buttons; `Cancel` makes it a candidate for Escape.
class TBitBtn : public TControl {
public:
    using TControl::TControl;
    void Accept(ControlVisitor& visitor) override { visitor.Visit(*this); }
    bool CanFocus() const override { return true; }

    // Drawn (the default button wears a frame of its own), so a change is
    // drawn; Cancel is not.
    bool Default() const { return default_; }
    void SetDefault(bool isDefault);
    bool Cancel = false;
    // The resource name of the picture the toolkit shows; a change is drawn.
    const std::string& Glyph() const { return glyph_; }
    void SetGlyph(std::string glyph);
    // See PlaceGlyphAndCaption; a change is drawn.
    int Margin() const { return margin_; }
    void SetMargin(int margin);

    TNotifyEvent OnClick;
    void Click(); // a mouse click, Space, or Enter/Escape routed by the form

private:
    bool default_ = false;
    std::string glyph_;
    int margin_ = -1;
};

class TCheckBox : public TControl {
public:
    using TControl::TControl;
    void Accept(ControlVisitor& visitor) override { visitor.Visit(*this); }
    bool CanFocus() const override { return true; }

    bool Checked() const { return checked_; }
    // By program or by user alike: OnClick comes on every change of state,
    // and setting the state it already has does nothing.
    void SetChecked(bool checked);
    void UserToggle() { SetChecked(!checked_); }

    TNotifyEvent OnClick;

private:
    bool checked_ = false;
};

enum class TArrowKey { Up, Down, Left, Right };

class TRadioGroup : public TControl {
public:
    using TControl::TControl;
    void Accept(ControlVisitor& visitor) override { visitor.Visit(*this); }
    bool CanFocus() const override { return true; }

    // The items' captions, one radio button each; a change is drawn.
    const std::vector<std::string>& Items() const { return items_; }
    void SetItems(std::vector<std::string> items);

    int ItemIndex() const { return itemIndex_; }
    // The index is clamped to -1..Items().size()-1 first. Selecting the item
    // already selected does nothing; otherwise the old item is deselected and,
    // unless the new index is -1, the new one is selected and OnClick comes.
    void SetItemIndex(int index);
    void UserSelect(int index) { SetItemIndex(index); }
    // An arrow key pressed while item `focused` holds the focus. The items
    // stand in one column: Up and Down move to the item above and below (no
    // wrapping round at either end), Left and Right find none. The focus
    // goes to the item found, which is selected too when the focused item
    // was (a focused item that is not selected moves the focus only).
    // Returns the item that has the focus afterwards.
    int KeyArrow(int focused, TArrowKey key);
    // The item whose button takes the focus when the group gets it: the
    // selected one, or else the first; -1 without items.
    int FocusItem() const;

    // Where the items' buttons stand: one column in the room the group's
    // frame leaves under its caption (`height` high from `top`, as the
    // toolkit measures its frame), indented by ItemIndent. The room is
    // shared evenly among the items, the remainder split above the first.
    struct ItemRow {
        int top;
        int height;
    };
    std::vector<ItemRow> ItemRows(int top, int height) const;
    static constexpr int ItemIndent = 8;

    TNotifyEvent OnClick;

private:
    std::vector<std::string> items_;
    int itemIndex_ = -1;
};

class TLabel : public TControl {
public:
    using TControl::TControl;
    void Accept(ControlVisitor& visitor) override { visitor.Visit(*this); }
    // Sized to its caption; a change is drawn.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);

private:
    bool autoSize_ = true;
};

// A fixed picture from the program's resources (the icon, the About
// picture), drawn at its own size.
class TResourceImage : public TControl {
public:
    using TControl::TControl;
    void Accept(ControlVisitor& visitor) override { visitor.Visit(*this); }
    // The picture's resource name, and whether it is centred; a change is drawn.
    const std::string& Resource() const { return resource_; }
    void SetResource(std::string resource);
    bool Center() const { return center_; }
    void SetCenter(bool center);

private:
    std::string resource_;
    bool center_ = false;
};

enum class TBevel { None, Lowered, Raised };

class TPanel : public TControl {
public:
    using TControl::TControl;
    void Accept(ControlVisitor& visitor) override { visitor.Visit(*this); }
    // The two bevels drawn inside its edge; a change is drawn.
    TBevel BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevel bevel);
    TBevel BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevel bevel);

private:
    TBevel bevelInner_ = TBevel::None;
    TBevel bevelOuter_ = TBevel::Raised;
};

} // namespace wallturn::controls
