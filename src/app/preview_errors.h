#pragma once
// The preview's own error box and the texts of numeric I/O error codes.
#include <cstdint>
#include <string>

#include "controls/toolkit.h"

namespace wallturn::app {

// Shows `text` in a modal box captioned "Error" with a stop icon and a single
// OK button, and returns once the user has closed it.
void ShowError(controls::Toolkit& toolkit, const std::string& text);

// Stores the text of a known I/O error code in `text`; leaves `text` alone
// for any other code.
void IOErrorText(std::int32_t code, std::string& text);

} // namespace wallturn::app
