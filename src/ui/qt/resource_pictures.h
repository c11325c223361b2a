#pragma once
// The program's own pictures, by the resource names the windows give them
// ("wallturn", "ok", "cancel", "exit", "browse", "about").
#include <string>

#include <QIcon>
#include <QPixmap>

namespace wallturn::ui {

// Null when there is no picture of that name.
QPixmap ResourcePixmap(const std::string& name);
// A button glyph with its greyed variant ("<name>_disabled") for the
// disabled state, when there is one.
QIcon GlyphIcon(const std::string& name);
// The program icon, for the windows and the tray.
QIcon ProgramIcon();

} // namespace wallturn::ui
