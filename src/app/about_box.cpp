/*
 * Builds the fixed-size window in its constructor from controls held as members, so they live
 * exactly as long as the window. The looks are set first, then the OK handler, and last each
 * control is handed to Insert.
 */
#include "app/about_box.h"

namespace wallturn::app {

using controls::Bounds;

TAboutBox::TAboutBox(controls::TApplication& application)
    : TForm(application, "AboutBox"),
      panel("Panel1", Bounds{8, 8, 281, 233}),
      okButton("OKButton", Bounds{111, 250, 77, 27}),
      programIcon("ProgramIcon", Bounds{8, 8, 32, 32}),
      productName("ProductName", Bounds{48, 3, 0, 0}),
      version("Version", Bounds{48, 29, 0, 0}),
      picture("Image1", Bounds{80, 80, 124, 86})
{
    SetCaption("About R.T.K.");
    // The panel spans 8 to 289 of these 298 units and the OK button 111 to 188, around the middle
    // at 149, so a new width needs new bounds for both.
    ClientWidth = 298;
    ClientHeight = 283;
    FixedSize = true;
    SystemMenu = false;
    MinimizeBox = false;
    Position = controls::TPosition::ScreenCenter;

    panel.SetBevelOuter(controls::TBevel::Lowered);
    panel.SetBevelInner(controls::TBevel::Raised);

    // The casts give the braced list one element type; without them the loop would not compile.
    for (controls::TControl* inPanel : {static_cast<controls::TControl*>(&programIcon), static_cast<controls::TControl*>(&productName),
                                        static_cast<controls::TControl*>(&version), static_cast<controls::TControl*>(&picture)})
        inPanel->Parent = &panel;
    programIcon.SetResource("wallturn");
    productName.SetCaption("Wallturn");
    version.SetCaption("Version 1.00");
    picture.SetResource("about");
    picture.SetCenter(true);

    okButton.SetCaption("OK");
    okButton.SetDefault(true);
    okButton.SetGlyph("ok");
    okButton.SetMargin(2);
    okButton.SetTabOrder(0);
    okButton.OnClick = [this](controls::TObject*) { onOkClicked(); };

    // Here the list names its element type, so the pointers convert without casts.
    for (controls::TControl* control : std::initializer_list<controls::TControl*>{
             &panel, &okButton, &programIcon, &productName, &version, &picture})
        Insert(*control);
}

void TAboutBox::onOkClicked()
{
    Close();
}

} // namespace wallturn::app
