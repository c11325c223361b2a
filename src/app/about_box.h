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

    controls::TPanel panel;
    controls::TBitBtn okButton;
    controls::TResourceImage programIcon;
    controls::TLabel productName;
    controls::TLabel version;
    controls::TResourceImage picture;

    void onOkClicked();
};

} // namespace wallturn::app
