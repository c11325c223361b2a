#pragma once
// The preview's own error box.
#include <string>

#include "controls/toolkit.h"

namespace wallturn::app {

// Shows `text` in a modal box captioned "Error" with a stop icon and a single
// OK button, and returns once the user has closed it.
void ShowError(controls::Toolkit& toolkit, const std::string& text);

} // namespace wallturn::app
