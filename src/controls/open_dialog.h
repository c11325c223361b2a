#pragma once
// The dialog that picks a file.
#include <string>

#include "controls/toolkit.h"
#include "core/object.h"

namespace wallturn::controls {

// The open-file dialog.
class TOpenDialog : public core::TObject {
public:
    explicit TOpenDialog(Toolkit& toolkit) : toolkit_(toolkit) {}

    std::string DefaultExt;
    std::string FileName;
    std::string Filter; // "Name|pattern"

    // The characters that end the directory part of a returned path; the
    // program sets the platform's ("\\:" on Windows).
    std::string PathDelimiters = "/";

    // Shows the dialog with the first entry of Filter (split at "|" into name
    // and pattern) and FileName as the initial file name. On confirmation
    // FileName becomes the returned path, with "." and DefaultExt appended
    // when its name part has no "." at all, and true is returned; a
    // cancelled or failed dialog, or an empty path, changes nothing and
    // returns false.
    bool Execute();

private:
    Toolkit& toolkit_;
};

} // namespace wallturn::controls
