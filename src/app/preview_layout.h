#pragma once
// How the preview shows a placement. A tiled or centred picture is
// stretched over the whole preview, as it always was; one stretched, fit,
// filled or spanned is shown as it will sit on the primary screen: the
// screen's shape, as large as the preview holds it and in its middle, with
// the picture laid out in it by the rule the desktop Wallturn draws itself
// uses, so that what previews is what applies.
#include <optional>

#include "controls/image.h"
#include "controls/toolkit.h"
#include "platform/wallpaper_setter.h"

namespace wallturn::app {

bool PreviewsOnScreen(platform::Placement placement);

// Nothing for a placement previewed stretched, or a screen of no size.
// Span is shown as it sits on one screen: filling it.
std::optional<controls::ScreenLayout> PreviewOnScreen(platform::Placement placement, controls::ScreenSize screen,
                                                      controls::PictureSize area, controls::PictureSize own);

} // namespace wallturn::app
