#include "controls/edit.h"

namespace wallturn::controls {

void TEdit::SetText(const std::string& text)
{
    // Putting in the text the box already holds is no change at all, so the
    // user's modification stays recorded.
    if (text == text_) return;
    text_ = text;
    modified_ = false;
    NotifyChanged();
}

void TEdit::UserEdit(const std::string& text)
{
    text_ = text;
    modified_ = true;
}

void TEdit::DoExit()
{
    if (OnExit) OnExit(this);
}

} // namespace wallturn::controls
