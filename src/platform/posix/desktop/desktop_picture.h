#pragma once
// What a desktop that decodes the picture file itself is handed. Each of
// them has its own decoder, which may lack a kind Wallturn reads or ignore
// the orientation a camera recorded; where it cannot be trusted to show the
// file as the preview does, it gets a bitmap written from the reader's own
// decode instead, in a folder of Wallturn's.
#include <optional>
#include <string>
#include <vector>

#include "picture/picture.h"
#include "platform/common/wallpaper_layout.h"
#include "platform/posix/desktop/backend.h"
#include "platform/posix/desktop/session.h"

namespace wallturn::platform::desktop {

// Whether `desktop` shows a file of `kind` as the reader reads it (`turned`:
// the file records an orientation other than upright). The one table of
// what each desktop's own decoder does.
bool ShowsAsRead(Desktop desktop, picture::Kind kind, bool turned);

// The screen of `monitors` for `placement`: the largest monitor, or for
// Span their bounding box; nothing without monitors.
std::optional<picture::Size> ScreenOf(const std::vector<Box>& monitors, Placement placement);

// The folder the written bitmaps go to: $XDG_CACHE_HOME/wallturn, else
// $HOME/.cache/wallturn; empty when neither is known.
std::string ConvertedFolder(const SessionEnvironment& session);

// `picture` itself where `desktop` shows it as read; else the bitmap
// written from it in ConvertedFolder. Two names take turns there, so that a
// desktop that keeps what it has loaded by name sees a new name at each
// change, and the folder holds two files at most. Throws std::runtime_error
// where the picture cannot be read again or the bitmap cannot be written;
// nothing is then changed.
Picture ForDesktop(Desktop desktop, const Picture& picture, Placement placement, std::optional<picture::Size> screen,
                   const SessionEnvironment& session);

} // namespace wallturn::platform::desktop
