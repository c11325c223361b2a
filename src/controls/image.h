#pragma once
// The image control: a picture shown in a fixed area, stretched over all of
// it or placed at its own size.
#include <string>

#include "controls/control.h"
#include "controls/control_visitor.h"
#include "controls/image_picture.h"

namespace wallturn::controls {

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

    // Where the toolkit draws the picture, relative to the control's own
    // top-left corner; a centred picture larger than the area has negative
    // offsets and is clipped. Empty without a picture (the background shows).
    Bounds PictureRect() const;

private:
    TPicture picture_;
    Signal<>::Connection pictureChanged_;
    bool stretch_ = false;
    bool center_ = false;
};

} // namespace wallturn::controls
