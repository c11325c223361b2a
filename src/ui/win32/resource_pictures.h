#pragma once
// The program's own pictures on Windows, by the resource names the windows
// give them ("wallturn", "ok", "cancel", "exit", "browse", "about"), made
// into GDI bitmaps and icons.
#include <windows.h>

#include <string>

#include "ui/win32/xpm_picture.h"

namespace wallturn::ui {

// Null when there is no picture of that name.
const XpmPicture* ResourcePicture(const std::string& name);

// Draws the picture with its left top corner at (x, y), at its own size or
// at `width` x `height`; its transparent pixels leave what is there.
// Nothing for an unknown name.
void DrawResourcePicture(HDC dc, int x, int y, const std::string& name);
void DrawResourcePicture(HDC dc, int x, int y, int width, int height, const std::string& name);

// The picture at `width` x `height`, each pixel the nearest of its own: a
// picture of a few colours keeps its sharp edges, where a smoothing filter
// would blur them.
XpmPicture Resized(const XpmPicture& picture, int width, int height);

// The side of an icon made of the picture for a place the system gives
// `wanted` pixels: the picture's own, unless the system asks for more,
// which it then gets; a larger picture is left for the system to shrink.
int IconSide(const XpmPicture& picture, int wanted);

// The program icon for a place of `wanted` pixels (GetSystemMetrics'
// SM_CXICON, SM_CXSMICON), of IconSide; made once a size and kept for the
// life of the process. Null when it cannot be made.
HICON ProgramIcon(int wanted);

// An icon of the picture, of IconSide for `wanted`; the caller destroys it.
HICON MakeIcon(const XpmPicture& picture, int wanted);

} // namespace wallturn::ui
