#pragma once
// The image control: a picture shown in a fixed area, stretched over all of
// it or placed at its own size.
#include <functional>
#include <optional>
#include <string>

#include "controls/control.h"
#include "controls/control_visitor.h"
#include "controls/image_picture.h"

namespace wallturn::controls {

// A picture as it will sit on a screen: `screen`, a rectangle of the
// control's area shaped as the screen, bare black where the picture leaves
// it uncovered (as a desktop's bars are); the picture read at `scaledTo`, of
// which `part` (in the scaled picture's pixels) shows with its upper-left
// corner at (`left`, `top`) of the control.
struct ScreenLayout {
    Bounds screen;
    PictureSize scaledTo;
    Bounds part;
    int left = 0;
    int top = 0;
};

class TImage : public TControl {
public:
    TImage(std::string name, Bounds bounds, PictureDecoder& decoder, std::string pathDelimiters);
    void Accept(ControlVisitor& visitor) override { visitor.Visit(*this); }
    // The picture's hooks point at this object.
    TImage(const TImage&) = delete;
    TImage& operator=(const TImage&) = delete;

    TPicture& Picture() { return picture_; }
    const TPicture& Picture() const { return picture_; }

    // With Stretch the picture fills the whole area, proportions not kept, and
    // Center has no effect. Pictures are then decoded at the area's size, so
    // no full-size copy is kept; a picture loaded before Stretch was switched
    // on keeps the size it was loaded at until the next load.
    bool Stretch() const { return stretch_; }
    void SetStretch(bool stretch);
    bool Center() const { return center_; }
    void SetCenter(bool center);

    // The area's size in the pixels it is drawn in: a binding that draws
    // the window larger than laid out (a denser screen) sets it, so that
    // pictures are read at the size they are drawn. Unset, the size the
    // layout gives the area.
    std::function<PictureSize()> DrawnArea;
    PictureSize DrawnSize() const;

    // Where the toolkit draws the picture, in the drawn pixels (DrawnArea),
    // relative to the control's own top-left corner; a centred picture larger than the area has negative
    // offsets and is clipped. Empty without a picture (the background shows).
    Bounds PictureRect() const;

    // Asked at each load with the picture's own size: a layout shows the
    // picture on a screen so, whatever Stretch and Center say; unset, or
    // returning nothing, leaves the picture to them.
    std::function<std::optional<ScreenLayout>(PictureSize own)> LayOutOnScreen;
    // The screen the picture in place is shown on; empty where it is not
    // (no layout, or no picture).
    Bounds ScreenRect() const;

private:
    TPicture picture_;
    Signal<>::Connection pictureChanged_;
    // The layout of the latest load, and of the picture in place (a load
    // read in the background lands later, or never).
    std::optional<ScreenLayout> loading_;
    std::optional<ScreenLayout> shown_;
    bool stretch_ = false;
    bool center_ = false;
};

} // namespace wallturn::controls
