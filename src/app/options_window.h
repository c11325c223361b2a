#pragma once
// The options window: the program's main window. It owns the rotation state
// (as a Rotation), every control of the window, the one-minute timer and the
// tray icon, and carries all their handlers.
#include <functional>
#include <string>
#include <string_view>

#include "app/wallpaper_tip.h"
#include "controls/application.h"
#include "controls/buttons.h"
#include "controls/edit.h"
#include "controls/file_list_box.h"
#include "controls/form.h"
#include "controls/image.h"
#include "controls/menu_item.h"
#include "controls/open_dialog.h"
#include "controls/picture_decoder.h"
#include "controls/spin_edit.h"
#include "controls/timer.h"
#include "controls/tray_icon.h"
#include "core/rotation.h"
#include "platform/directory_service.h"

namespace wallturn::app {

class TAboutBox;

// Everything the window uses of the system; owned by the program entry.
struct OptionsServices {
    core::RotationServices rotation;
    platform::DirectoryService& directories;
    controls::PictureDecoder& pictures;
};

class TWallturnOptions : public controls::TForm, public core::Rotation {
public:
    // Builds the window as its description gives it: every control with its
    // place, size, texts and settings, the menu, the timer (running from here
    // on) and the tray icon (shown from here on). FormCreate runs afterwards.
    TWallturnOptions(controls::TApplication& application, const OptionsServices& services);
    ~TWallturnOptions() override;

    // The controls, in creation order.
    controls::TLabel Label3;
    controls::TLabel Label4;
    controls::TLabel Label1;
    controls::TLabel Label2;
    controls::TBitBtn BitBtn1;
    controls::TBitBtn BitBtn2;
    controls::TEdit Edit1;
    controls::TCheckBox CheckBox1;
    controls::TSpinEdit SpinEdit1;
    controls::TRadioGroup RadioGroup1;
    controls::TBitBtn BitBtn3;
    controls::TFileListBox FileListBox1;
    controls::TBitBtn Button1;
    controls::TPanel Panel1;
    controls::TImage Image1; // inside Panel1, placed relative to it

    // The non-visual components.
    controls::TOpenDialog OpenDialog1;
    controls::TTimer Timer1;
    controls::TMenuItem MainMenu1; // the menu bar: File1 (with Exit1) and About1
    controls::TMenuItem* File1 = nullptr;
    controls::TMenuItem* Exit1 = nullptr;
    controls::TMenuItem* About1 = nullptr;
    controls::TTrayIcon TrayIcon1;

    // The handlers.
    void BitBtn1Click(core::TObject* Sender);
    void BitBtn2Click(core::TObject* Sender);
    void BitBtn3Click(core::TObject* Sender);
    void RadioGroup1Click(core::TObject* Sender);
    void CheckBox1Click(core::TObject* Sender);
    void SpinEdit1Exit(core::TObject* Sender);
    void Edit1Exit(core::TObject* Sender);
    void Button1Click(core::TObject* Sender);
    void FileListBox1Click(core::TObject* Sender);
    void TrayIcon1Click(core::TObject* Sender);
    void About1Click(core::TObject* Sender);

    // Loads FImageDirectory followed by FCurrentFile into the preview and
    // reports a picture that cannot be loaded.
    void ShowPreview() override;

    // The About window that About1Click shows; set by the program entry.
    TAboutBox* AboutBox = nullptr;

protected:
    void ShowStateInControls() override;
    void HideApplicationWindow() override;
    // Reading a large folder takes long: where the binding reports the
    // window's drawing, the list is read once the window is on screen.
    void AfterWindowDrawn(std::function<void()> steps) override;

private:
    // A path typed in the path box or chosen with Browse...: when it names a
    // file, its folder is listed and the file shown in the preview.
    void TakeImagePath(const std::string& text);
    std::int32_t ReadInterval() const;
    // Runs a load of the preview (or the step that puts a picture read in
    // the background in place) and shows the preview's error box, naming
    // `failedName`, for a picture it refuses.
    void LoadReportingFailure(std::string failedName, const std::function<void()>& load);

    OptionsServices services_;
    // The file of the preview's latest load, which a picture read in the
    // background belongs to (any earlier reading is dropped).
    std::string previewName_;
    // The tray icon's tip, from what the wallpaper changes came to.
    WallpaperTip wallpaperTip_;
};

// The program's two windows, as the handlers reach them.
extern TWallturnOptions* WallturnOptions;

} // namespace wallturn::app
