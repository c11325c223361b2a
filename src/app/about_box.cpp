/*
 * Builds a small fixed-size window that names the product and shows two pictures on a bevelled
 * panel, with one OK button below it. The constructor sets up the controls, parents four of them
 * to the panel, then inserts the panel, the button and those four into the form; the button's
 * handler ends in Close. The destructor clears the global pointer, which is set from outside.
 */
#include "app/about_box.h"

namespace wallturn::app {

TAboutBox* AboutBox = nullptr;

using controls::Bounds;

TAboutBox::TAboutBox(controls::TApplication& application)
    : TForm(application, "AboutBox"),
      Panel1("Panel1", Bounds{8, 8, 281, 233}),
      OKButton("OKButton", Bounds{111, 250, 77, 27}),
      ProgramIcon("ProgramIcon", Bounds{8, 8, 32, 32}),
      ProductName("ProductName", Bounds{48, 3, 0, 0}),
      Version("Version", Bounds{48, 29, 0, 0}),
      Image1("Image1", Bounds{80, 80, 124, 86}),
      Label3("Label3", Bounds{0, 0, 0, 0})
{
    SetCaption("About R.T.K.");
    ClientWidth = 298;
    ClientHeight = 283;
    FixedSize = true;
    SystemMenu = false;
    MinimizeBox = false;
    Position = controls::TPosition::ScreenCenter;

    Panel1.SetBevelOuter(controls::TBevel::Lowered);
    Panel1.SetBevelInner(controls::TBevel::Raised);

    // The casts give the braced list one element type, which the loop needs because the controls
    // are of different classes.
    for (controls::TControl* inPanel : {static_cast<controls::TControl*>(&ProgramIcon), static_cast<controls::TControl*>(&ProductName),
                                        static_cast<controls::TControl*>(&Version), static_cast<controls::TControl*>(&Image1)})
        inPanel->Parent = &Panel1;
    ProgramIcon.SetResource("wallturn");
    ProductName.SetCaption("Wallturn");
    Version.SetCaption("Version 1.00");
    Image1.SetResource("about");
    Image1.SetCenter(true);

    OKButton.SetCaption("OK");
    OKButton.SetDefault(true);
    OKButton.SetGlyph("ok");
    OKButton.SetMargin(2);
    OKButton.SetTabOrder(0);
    OKButton.OnClick = [this](core::TObject* s) { OKButtonClick(s); };

    for (controls::TControl* control : std::initializer_list<controls::TControl*>{
             &Panel1, &OKButton, &ProgramIcon, &ProductName, &Version, &Image1})
        Insert(*control);
}

TAboutBox::~TAboutBox()
{
    // Only the instance the global points to clears it; another one going away leaves it
    // untouched.
    if (AboutBox == this) AboutBox = nullptr;
}

void TAboutBox::OKButtonClick(core::TObject*)
{
    Close();
}

} // namespace wallturn::app
