/*
 * Joins a picture to the area it is shown in. The constructor hangs two hooks on the picture that
 * choose the size or part to read at each load, and PictureRect and ScreenRect later tell where
 * the result goes.
 */
#include "controls/image.h"

#include <optional>
#include <utility>

namespace wallturn::controls {

TImage::TImage(std::string name, Bounds bounds, PictureDecoder& decoder, std::string pathDelimiters)
    : TControl(std::move(name), bounds), picture_(decoder, std::move(pathDelimiters))
{
    picture_.TargetSize = [this]() -> std::optional<PictureSize> {
        if (!stretch_)
            return std::nullopt;
        return DrawnSize();
    };
    // Stores the layout as pending only. It becomes shown_ when the picture changes, so while a
    // load is being read, or after it fails, the old picture keeps its own layout.
    picture_.PartToRead = [this](PictureSize own) -> std::optional<picture::Request> {
        loading_ = LayOutOnScreen ? LayOutOnScreen(own) : std::nullopt;
        if (!loading_) return std::nullopt;
        // Smooth where it grows, as the desktop draws a placed wallpaper.
        return picture::Request{{loading_->scaledTo.width, loading_->scaledTo.height},
                                {loading_->part.left, loading_->part.top, loading_->part.width, loading_->part.height},
                                picture::Enlarging::Bilinear};
    };
    // Only the picture of the latest load is ever put in place.
    pictureChanged_ = picture_.Changed.Connect([this] {
        shown_ = loading_;
        NotifyChanged();
    });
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

PictureSize TImage::DrawnSize() const
{
    return DrawnArea ? DrawnArea() : PictureSize{BoundsRect().width, BoundsRect().height};
}

Bounds TImage::PictureRect() const
{
    // Tested before shown_, because an empty file also raises Changed without asking for a new
    // layout, and shown_ may then hold an older one.
    if (picture_.Empty())
        return {};
    if (shown_) return {shown_->left, shown_->top, shown_->part.width, shown_->part.height};
    const PictureSize area = DrawnSize();
    if (stretch_)
        return {0, 0, area.width, area.height};
    const int width = picture_.Width();
    const int height = picture_.Height();
    // A 300 by 80 picture in a 200 by 100 area lands at (-50, 10).
    if (center_)
        return {(area.width - width) / 2, (area.height - height) / 2, width, height};
    return {0, 0, width, height};
}

Bounds TImage::ScreenRect() const
{
    if (picture_.Empty() || !shown_) return {};
    return shown_->screen;
}

} // namespace wallturn::controls
