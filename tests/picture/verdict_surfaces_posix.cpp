#include "picture/verdict_surfaces.h"

#include "platform/posix/desktop/picture_file.h"
#include "ui/qt/qt_picture_decoder.h"

namespace wallturn::test {

controls::PictureDecoder& ToolkitPictures()
{
    static ui::QtPictureDecoder decoder;
    return decoder;
}

const char* Delimiters() { return "/"; }

// The one call every desktop backend is behind: what it refuses, no desktop
// is told of.
bool DesktopTakes(const std::string& path) { return platform::desktop::CheckPicture(path, picture::BitmapsOnly).picture.has_value(); }

} // namespace wallturn::test
