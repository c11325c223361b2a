/*
 * Builds a fixed-size dialog and carries three settings between its controls and the program: the
 * rotation's placement, its picture kinds and the start at log-in. Open copies the current
 * settings into the controls and records the ticked kinds. OK then compares each control with its
 * setting, or the kinds with that record, and writes only the differences. Controls and values are
 * matched by position in parallel lists, so those lists must keep one order.
 */
#include "app/preferences_window.h"

#include <algorithm>
#include <initializer_list>

#include "core/errors.h"
#include "platform/common/mask.h"

namespace wallturn::app {

using controls::Bounds;

namespace {
// Matched by index with the boxes in KindBoxes and in TickedKinds: entry 1, Jpeg, belongs to
// jpegBox. A new kind has to go into all three at the same place.
constexpr picture::Kind BoxKinds[] = {picture::Kind::Bitmap, picture::Kind::Jpeg, picture::Kind::Png,
                                      picture::Kind::WebP};
}

TPreferences::TPreferences(controls::TApplication& application, core::Rotation& rotation,
                           platform::LogInStart& logInStart)
    : TForm(application, "Preferences"),
      placementGroup("PlacementGroup", Bounds{8, 8, 185, 129}),
      kindsLabel("KindsLabel", Bounds{208, 12, 113, 17}),
      bitmapBox("BitmapBox", Bounds{208, 32, 113, 17}),
      jpegBox("JpegBox", Bounds{208, 56, 113, 17}),
      pngBox("PngBox", Bounds{208, 80, 113, 17}),
      webpBox("WebPBox", Bounds{208, 104, 113, 17}),
      logInBox("LogInBox", Bounds{8, 148, 313, 17}),
      okButton("OKButton", Bounds{152, 176, 81, 25}),
      cancelButton("CancelButton", Bounds{240, 176, 81, 25}),
      rotation_(rotation),
      logInStart_(logInStart)
{
    SetCaption("Preferences");
    ClientWidth = 329;
    ClientHeight = 209;
    FixedSize = true;
    MinimizeBox = false;
    Position = controls::TPosition::ScreenCenter;
    Icon = "wallturn";

    placementGroup.SetCaption("Placement when not tiled");
    // The item's index is used directly on Placements, so both keep one order: "F&ill" is item 2
    // and Placements[2] is Fill.
    placementGroup.SetItems({"&Centre", "&Fit", "F&ill", "&Stretch", "S&pan"});
    kindsLabel.SetCaption("Picture kinds");
    kindsLabel.SetAutoSize(false);
    bitmapBox.SetCaption("&BMP");
    jpegBox.SetCaption("&JPEG");
    pngBox.SetCaption("P&NG");
    webpBox.SetCaption("&WebP");
    logInBox.SetCaption("Start Wallturn when I &log in");

    okButton.SetCaption("OK");
    okButton.SetDefault(true);
    okButton.SetGlyph("ok");
    cancelButton.SetCaption("Cancel");
    cancelButton.Cancel = true;
    cancelButton.SetGlyph("cancel");

    int order = 0;
    for (controls::TControl* control : std::initializer_list<controls::TControl*>{
             &placementGroup, &bitmapBox, &jpegBox, &pngBox, &webpBox, &logInBox, &okButton, &cancelButton})
        control->SetTabOrder(order++);

    okButton.OnClick = [this](controls::TObject*) { onOkClicked(); };
    cancelButton.OnClick = [this](controls::TObject*) { onCancelClicked(); };
    for (controls::TCheckBox* box : KindBoxes())
        box->OnClick = [this, box](controls::TObject*) { onKindClicked(*box); };

    for (controls::TControl* control : std::initializer_list<controls::TControl*>{
             &placementGroup, &kindsLabel, &bitmapBox, &jpegBox, &pngBox, &webpBox, &logInBox, &okButton,
             &cancelButton})
        Insert(*control);
}

std::array<controls::TCheckBox*, 4> TPreferences::KindBoxes() { return {&bitmapBox, &jpegBox, &pngBox, &webpBox}; }

picture::Kinds TPreferences::TickedKinds() const
{
    const controls::TCheckBox* boxes[] = {&bitmapBox, &jpegBox, &pngBox, &webpBox};
    picture::Kinds kinds;
    for (std::size_t i = 0; i < std::size(boxes); ++i)
        if (boxes[i]->Checked()) kinds = kinds | BoxKinds[i];
    return kinds;
}

void TPreferences::Open()
{
    if (Visible()) {
        Show();
        return;
    }
    // The offset in Placements is the item to select, 3 for Stretched; a placement not listed
    // there selects item 0.
    const auto found = std::find(Placements.begin(), Placements.end(), rotation_.UntiledPlacement());
    placementGroup.SetItemIndex(found == Placements.end() ? 0 : static_cast<int>(found - Placements.begin()));
    // A mask that shows no kind at all gets the bitmaps' box, so that one
    // box is ticked; as long as the boxes stay as opened, the mask is kept.
    picture::Kinds shown = rotation_.ShownKinds();
    if (shown == picture::Kinds{}) shown = picture::BitmapsOnly;
    const auto boxes = KindBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i) boxes[i]->SetChecked(shown.Has(BoxKinds[i]));
    // Read back from the boxes, not taken from the mask: a mask showing no kind is recorded as
    // bitmaps, so OK with untouched boxes finds no difference.
    openedKinds_ = TickedKinds();
    logInBox.SetChecked(logInStart_.Enabled());
    Show();
}

void TPreferences::onKindClicked(controls::TCheckBox& box)
{
    // The box already has its new state here. With only PNG ticked, unticking it leaves an empty
    // set, so it beeps and is ticked again; with JPEG also ticked, nothing happens.
    if (box.Checked() || TickedKinds() != picture::Kinds{}) return;
    Application().GetToolkit().Beep();
    box.SetChecked(true);
}

void TPreferences::onOkClicked()
{
    bool applied = false;
    const int item = placementGroup.ItemIndex();
    // A negative index means no item is selected; it must be ruled out before the cast, which
    // would turn it into a huge index.
    if (item >= 0 && Placements[static_cast<std::size_t>(item)] != rotation_.UntiledPlacement()) {
        rotation_.SaveWallpaperStyle(Placements[static_cast<std::size_t>(item)]);
        applied = true;
    }
    const picture::Kinds ticked = TickedKinds();
    if (ticked != openedKinds_) {
        rotation_.SaveMask(platform::MaskOfKinds(ticked));
        applied = true;
    }
    // Comes before the log-in step, whose exception would otherwise leave the options window
    // unaware of a placement or mask already saved.
    if (applied && OnApplied) OnApplied();
    // SetEnabled is called only when the box differs from the current state; the throw skips
    // Close.
    if (logInBox.Checked() != logInStart_.Enabled() && !logInStart_.SetEnabled(logInBox.Checked()))
        throw core::Exception("Unable to write to " + logInStart_.Where());
    Close();
}

void TPreferences::onCancelClicked()
{
    Close();
}

} // namespace wallturn::app
