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

// Draws the picture with its left top corner at (x, y); its transparent
// pixels leave what is there. Nothing for an unknown name.
void DrawResourcePicture(HDC dc, int x, int y, const std::string& name);

// The program icon (32 x 32) for the windows and the tray; made once and
// kept for the life of the process. Null when it cannot be made.
HICON ProgramIcon();

// An icon of the picture; the caller destroys it.
HICON MakeIcon(const XpmPicture& picture);

} // namespace wallturn::ui
