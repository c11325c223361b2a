#pragma once
// The Preferences window: what the options window does not show. The
// placement of a picture that is not tiled ("WallpaperStyle"), the kinds
// of picture the folder is listed for ("Mask") and the start at log-in.
// Modeless, one instance, hidden rather than destroyed: OK writes what was
// changed, Cancel and Escape leave everything as it was.
#include <array>
#include <functional>

#include "controls/application.h"
#include "controls/buttons.h"
#include "controls/form.h"
#include "core/rotation.h"
#include "platform/log_in_start.h"

namespace wallturn::app {

class TPreferences : public controls::TForm {
public:
    TPreferences(controls::TApplication& application, core::Rotation& rotation, platform::LogInStart& logInStart);

    controls::TRadioGroup placementGroup; // Centre, Fit, Fill, Stretch, Span
    controls::TLabel kindsLabel;
    controls::TCheckBox bitmapBox;
    controls::TCheckBox jpegBox;
    controls::TCheckBox pngBox;
    controls::TCheckBox webpBox;
    controls::TCheckBox logInBox;
    controls::TBitBtn okButton;
    controls::TBitBtn cancelButton;

    // The placement group's items, in order.
    static constexpr std::array<platform::Placement, 5> Placements = {
        platform::Placement::Centred, platform::Placement::Fit, platform::Placement::Fill,
        platform::Placement::Stretched, platform::Placement::Span};

    // Shows the window with the settings as they are now; a window open
    // already is brought to the front with the choices made in it.
    void Open();
    // Writes what differs from the settings: "WallpaperStyle", then "Mask"
    // (only when the kinds ticked changed, so that a mask set by hand is
    // kept until then), then the
    // start at log-in. A refused write stops there with "Unable to write to
    // ..." and leaves the window open; otherwise it closes.
    void onOkClicked();
    void onCancelClicked();
    // Keeps at least one kind ticked: unticking the last one is undone.
    void onKindClicked(controls::TCheckBox& box);

    // After OK: the rotation's placement or kinds changed, for the options
    // window's preview and list.
    std::function<void()> OnApplied;

private:
    picture::Kinds TickedKinds() const;
    std::array<controls::TCheckBox*, 4> KindBoxes();

    core::Rotation& rotation_;
    platform::LogInStart& logInStart_;
    // The kinds ticked as the window opened: a mask is written only for others.
    picture::Kinds openedKinds_;
};

} // namespace wallturn::app
