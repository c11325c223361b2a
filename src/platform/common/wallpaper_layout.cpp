#include "platform/common/wallpaper_layout.h"

#include <algorithm>
#include <cstdint>

namespace wallturn::platform {
namespace {

// `value` * `by` / `over`, rounded, at least 1.
int Scaled(std::int64_t value, std::int64_t by, std::int64_t over)
{
    return static_cast<int>(std::max<std::int64_t>(1, (2 * value * by + over) / (2 * over)));
}

// A picture of `width` x `height` on `target`: its middle at the target's
// middle, cut evenly where it is larger. Truncating division, so that a
// picture one pixel wider than the target loses its last column.
Layout Centred(int width, int height, Box target)
{
    const int left = (target.width - width) / 2;
    const int top = (target.height - height) / 2;
    const Box part{std::max(0, -left), std::max(0, -top), std::min(width, target.width), std::min(height, target.height)};
    return {width, height, part, target.x + left + part.x, target.y + top + part.y, false};
}

} // namespace

Layout LayOutOn(int width, int height, Box target, Placement placement)
{
    // Wider than the target in proportion: width * target.height against
    // height * target.width, in 64 bits.
    const bool wider = std::int64_t{width} * target.height >= std::int64_t{height} * target.width;
    switch (placement) {
    case Placement::Tiled:
        return {width, height, {0, 0, std::min(width, target.width), std::min(height, target.height)}, target.x, target.y,
                true};
    case Placement::Centred: break;
    case Placement::Stretched: return {target.width, target.height, {0, 0, target.width, target.height}, target.x, target.y, false};
    case Placement::Fit:
        return wider ? Centred(target.width, Scaled(height, target.width, width), target)
                     : Centred(Scaled(width, target.height, height), target.height, target);
    case Placement::Fill:
    case Placement::Span:
        return wider ? Centred(Scaled(width, target.height, height), target.height, target)
                     : Centred(target.width, Scaled(height, target.width, width), target);
    }
    return Centred(width, height, target);
}

std::vector<Layout> LayOut(int width, int height, Box screen, const std::vector<Box>& monitors, Placement placement)
{
    if (placement == Placement::Tiled || monitors.empty()) return {LayOutOn(width, height, screen, placement)};
    if (placement == Placement::Span) {
        int left = monitors.front().x;
        int top = monitors.front().y;
        int right = left + monitors.front().width;
        int bottom = top + monitors.front().height;
        for (const Box& monitor : monitors) {
            left = std::min(left, monitor.x);
            top = std::min(top, monitor.y);
            right = std::max(right, monitor.x + monitor.width);
            bottom = std::max(bottom, monitor.y + monitor.height);
        }
        return {LayOutOn(width, height, {left, top, right - left, bottom - top}, placement)};
    }
    std::vector<Layout> layouts;
    layouts.reserve(monitors.size());
    for (const Box& monitor : monitors) layouts.push_back(LayOutOn(width, height, monitor, placement));
    return layouts;
}

} // namespace wallturn::platform
