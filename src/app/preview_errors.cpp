/*
 * Reports an error text through the toolkit's message box, caption fixed.
 */
#include "app/preview_errors.h"

namespace wallturn::app {

void ShowError(controls::Toolkit& toolkit, const std::string& text)
{
    toolkit.ShowMessageBox({"Error", text, controls::MessageIcon::Error});
}

} // namespace wallturn::app
