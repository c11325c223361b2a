#include "controls/spin_edit.h"

#include <clocale>
#include <cstdint>
#include <string_view>

#include "controls/application.h"
#include "controls/form.h"
#include "core/int_text.h"

namespace wallturn::controls {

namespace {

constexpr char32_t Enter = U'\r';

// The locale gives its decimal separator as a multi-byte string: UTF-8 on
// Linux, one byte of the ANSI code page on Windows. A byte that does not
// start a valid UTF-8 sequence is taken as the character itself.
char32_t DecodeSeparator(std::string_view text)
{
    if (text.empty()) return U'.';
    const auto lead = static_cast<unsigned char>(text[0]);
    int length = 0;
    char32_t cp = 0;
    if (lead < 0x80) return lead;
    if ((lead & 0xE0) == 0xC0) { length = 2; cp = lead & 0x1F; }
    else if ((lead & 0xF0) == 0xE0) { length = 3; cp = lead & 0x0F; }
    else if ((lead & 0xF8) == 0xF0) { length = 4; cp = lead & 0x07; }
    if (length == 0 || text.size() < static_cast<std::size_t>(length)) return lead;
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[static_cast<std::size_t>(i)]);
        if ((next & 0xC0) != 0x80) return lead;
        cp = (cp << 6) | (next & 0x3F);
    }
    return cp;
}

char32_t LocaleDecimalSeparator()
{
    const std::lconv* conv = std::localeconv();
    return DecodeSeparator(conv && conv->decimal_point ? conv->decimal_point : ".");
}

bool IsAccepted(char32_t ch)
{
    if (ch >= U'0' && ch <= U'9') return true;
    if (ch == U'+' || ch == U'-') return true;
    if (ch < 0x20) return ch != Enter;
    return ch == LocaleDecimalSeparator();
}

} // namespace

TSpinEdit::TSpinEdit(std::string name, Bounds bounds, Toolkit& toolkit)
    : TEdit(std::move(name), bounds), toolkit_(toolkit)
{
}

TSpinEdit::~TSpinEdit() = default;

std::int32_t TSpinEdit::Value() const
{
    return core::ParseIntText(Text(), /*acceptHexPrefix=*/false).value_or(MinValue);
}

void TSpinEdit::SetValue(std::int32_t value)
{
    SetText(core::IntToText(value));
}

bool TSpinEdit::KeyPress(char32_t ch)
{
    if (IsAccepted(ch)) return true;
    toolkit_.Beep();
    return false;
}

void TSpinEdit::Step(bool up)
{
    // Widened so that a step past the 32-bit range clamps instead of wrapping.
    std::int64_t next = std::int64_t{Value()} + (up ? std::int64_t{Increment} : -std::int64_t{Increment});
    if (next < MinValue) next = MinValue;
    if (next > MaxValue) next = MaxValue;
    SetValue(static_cast<std::int32_t>(next));
}

void TSpinEdit::StepUp()
{
    Step(true);
}

void TSpinEdit::StepDown()
{
    Step(false);
}

void TSpinEdit::ArrowPressed(bool up)
{
    if (!repeat_) repeat_ = toolkit_.CreateTimer([this] { RepeatFired(); });
    repeatUp_ = up;
    firstRepeat_ = true;
    Step(up);
    repeat_->Start(FirstRepeatMs);
}

bool TSpinEdit::ArrowMouseDown(bool up, const std::function<bool()>& stillHeld)
{
    if (TForm* form = Owner()) form->Application().Dispatch([this, form] { form->FocusControl(this); });
    if (!stillHeld()) return false;
    ArrowPressed(up);
    return true;
}

void TSpinEdit::ArrowReleased()
{
    if (repeat_) repeat_->Stop();
}

void TSpinEdit::RepeatFired()
{
    if (firstRepeat_) {
        firstRepeat_ = false;
        repeat_->Start(RepeatMs);
    }
    Step(repeatUp_);
}

void TSpinEdit::DoExit()
{
    // The window's handler sees the text as the user left it; an exception
    // from it leaves before the correction.
    TEdit::DoExit();
    const auto value = core::ParseIntText(Text(), /*acceptHexPrefix=*/false);
    if (!value) return; // reads as MinValue, which is in range
    if (*value < MinValue) SetValue(MinValue);
    else if (*value > MaxValue) SetValue(MaxValue);
}

} // namespace wallturn::controls
