#pragma once
// The About window: product name, version and a picture; modeless, one
// instance, hidden rather than destroyed by its OK button.
#include "controls/application.h"
#include "controls/buttons.h"
#include "controls/form.h"
#include "controls/image.h"

namespace wallturn::app {

class TAboutBox : public controls::TForm {
public:
    explicit TAboutBox(controls::TApplication& application);
    ~TAboutBox() override;

    controls::TPanel Panel1;
    controls::TBitBtn OKButton;
    controls::TResourceImage ProgramIcon;
    controls::TLabel ProductName;
    controls::TLabel Version;
    controls::TResourceImage Image1;
    controls::TLabel Label3;

    void OKButtonClick(core::TObject* Sender);
};

extern TAboutBox* AboutBox;

} // namespace wallturn::app
