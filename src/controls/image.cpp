/*
 * Holds a picture and places it within the control: loads ask back through TargetSize for the size
 * to decode at, and picture changes, like changed flags, end in NotifyChanged.
 */
#include "controls/image.h"

#include <optional>
#include <utility>

namespace wallturn::controls {

TImage::TImage(std::string name, Bounds bounds, PictureDecoder& decoder, std::string pathDelimiters)
    : TControl(std::move(name), bounds), picture_(decoder, std::move(pathDelimiters))
{
    // Runs when a read request is formed, so it sees the stretch flag and bounds of that moment.
    picture_.TargetSize = [this]() -> std::optional<PictureSize> {
        if (!stretch_)
            return std::nullopt;
        return PictureSize{BoundsRect().width, BoundsRect().height};
    };
    pictureChanged_ = picture_.Changed.Connect([this] { NotifyChanged(); });
}

void TImage::SetStretch(bool stretch)
{
    if (stretch_ == stretch)
        return;
    stretch_ = stretch;
    NotifyChanged();
}

void TImage::SetCenter(bool center)
{
    if (center_ == center)
        return;
    center_ = center;
    NotifyChanged();
}

Bounds TImage::PictureRect() const
{
    if (picture_.Empty())
        return {};
    const Bounds& area = BoundsRect();
    if (stretch_)
        return {0, 0, area.width, area.height};
    const int width = picture_.Width();
    const int height = picture_.Height();
    // Integer division drops the fraction towards zero: a width of 151 in an area of 100 gives -51
    // / 2 = -25.
    if (center_)
        return {(area.width - width) / 2, (area.height - height) / 2, width, height};
    return {0, 0, width, height};
}

} // namespace wallturn::controls
