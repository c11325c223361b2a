#pragma once
// The dialog that picks a file.
#include <string>

#include "controls/object.h"
#include "controls/toolkit.h"

namespace wallturn::controls {

// The open-file dialog.
class TOpenDialog : public TObject {
public:
    explicit TOpenDialog(Toolkit& toolkit) : toolkit_(toolkit) {}

    std::string DefaultExt;
    std::string FileName;
    std::string Filter; // "Name|pattern|Name|pattern..."
    // The folder the dialog opens on when FileName names none; empty for
    // the system's choice.
    std::string InitialDir;

    // The characters that end the directory part of a returned path; the
    // program sets the platform's ("\\:" on Windows).
    std::string PathDelimiters = "/";

    // Shows the dialog with the entries of Filter (split at "|" into names
    // and patterns), the first one chosen, and FileName as the initial file
    // name. On confirmation FileName becomes the returned path, with "." and
    // DefaultExt appended when its name part has no "." at all, and true is
    // returned; a cancelled or failed dialog, or an empty path, changes
    // nothing and returns false.
    bool Execute();

private:
    Toolkit& toolkit_;
};

} // namespace wallturn::controls
