#pragma once
// The two places a picture is judged on each build, reached as the program
// reaches them: the preview's load (with the build's own toolkit) and the
// check before a desktop change.
#include <string>

#include "controls/picture_decoder.h"

namespace wallturn::test {

// The toolkit's picture maker of this build (Qt or GDI).
controls::PictureDecoder& ToolkitPictures();
// The path delimiters of this build.
const char* Delimiters();
// Whether a desktop change to `path` reaches the desktop.
bool DesktopTakes(const std::string& path);

} // namespace wallturn::test
