/*
 * Shows preview failures in an error box and turns numeric I/O error codes into readable reasons.
 * The two work together in the options window, which gets the reason first and then builds it into
 * the message.
 */
#include "app/preview_errors.h"

namespace wallturn::app {

void ShowError(controls::Toolkit& toolkit, const std::string& text)
{
    toolkit.ShowMessageBox({"Error", text, controls::MessageIcon::Error});
}

void IOErrorText(std::int32_t code, std::string& text)
{
    switch (code) {
    case 2: text = "File not found"; break;
    case 3: text = "Path not found"; break;
    case 4: text = "Too many files open"; break;
    case 5: text = "File access denied"; break;
    case 6: text = "Invalid file handle"; break;
    case 12: text = "Invalid file access code"; break;
    case 15: text = "Invalid drive number"; break;
    case 16: text = "Cannot remove current directory"; break;
    case 17: text = "Cannot rename across drives"; break;
    case 100: text = "Disk read error"; break;
    case 101: text = "Disk write error"; break;
    case 102: text = "File not assigned"; break;
    case 103: text = "File not open"; break;
    case 104: text = "File not open for input"; break;
    case 105: text = "File not open for output"; break;
    // A text set beforehand survives an unlisted code such as 7, so the caller can supply a
    // fallback.
    default: break;
    }
}

} // namespace wallturn::app
