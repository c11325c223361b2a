#pragma once
// The options window: the program's main window. It holds the rotation,
// every control of the window, the one-minute timer and the tray icon, and
// carries all their handlers.
#include <functional>
#include <string>
#include <string_view>
#include <utility>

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
class TPreferences;

// Everything the window uses of the system; owned by the program entry.
struct OptionsServices {
    core::RotationServices rotation;
    platform::DirectoryService& directories;
    controls::PictureDecoder& pictures;
};

class TWallturnOptions : public controls::TForm, private core::RotationView {
public:
    // Builds the window as its description gives it: every control with its
    // place, size, texts and settings, the menu, the timer (running from here
    // on) and the tray icon (shown from here on). Start-up (rotation.Start)
    // runs afterwards.
    TWallturnOptions(controls::TApplication& application, const OptionsServices& services);
    ~TWallturnOptions() override;

    // The controls, in creation order. Each keeps the name the window's
    // description gives it (Name()), which the bindings and tests look
    // controls up by.
    controls::TLabel folderLabel;   // "Current Directory"
    controls::TLabel intervalLabel; // "Change after"
    controls::TLabel imagesLabel;   // "Images"
    controls::TLabel minutesLabel;  // "minutes"
    controls::TBitBtn okButton;
    controls::TBitBtn cancelButton;
    controls::TEdit pathEdit; // the current directory and picture
    controls::TCheckBox tileCheckBox;
    controls::TSpinEdit intervalEdit;
    controls::TRadioGroup orderGroup;
    controls::TBitBtn exitButton;
    controls::TFileListBox imageList;
    controls::TBitBtn browseButton;
    controls::TPanel previewPanel;
    controls::TImage preview; // inside previewPanel, placed relative to it

    // The non-visual components.
    controls::TOpenDialog openDialog;
    controls::TTimer minuteTimer;
    controls::TMenuItem mainMenu; // the menu bar: fileMenu (with exitMenuItem) and aboutMenuItem
    controls::TMenuItem* fileMenu = nullptr;
    controls::TMenuItem* preferencesMenuItem = nullptr;
    controls::TMenuItem* exitMenuItem = nullptr;
    controls::TMenuItem* aboutMenuItem = nullptr;
    controls::TTrayIcon trayIcon;
    // The tray icon's menu: the rotation's steps, the window and Exit.
    controls::TMenuItem trayMenu;
    controls::TMenuItem* nextMenuItem = nullptr;
    controls::TMenuItem* previousMenuItem = nullptr;
    controls::TMenuItem* pauseMenuItem = nullptr; // "&Pause", or "&Resume" while paused
    controls::TMenuItem* optionsMenuItem = nullptr;
    controls::TMenuItem* trayExitMenuItem = nullptr;

    // The rotation the window shows and changes; its image list is imageList.
    core::Rotation rotation;

    // The handlers.
    void onOkClicked();
    void onCancelClicked();
    void onExitClicked();
    void onOrderClicked();
    void onTileClicked();
    void onIntervalExit();
    void onPathExit();
    void onBrowseClicked();
    void onImageListClicked();
    void onTrayIconClicked();
    void onAboutClicked();
    void onPreferencesClicked();
    // The Preferences window changed the placement or the kinds: the open
    // dialog and the preview follow.
    void onPreferencesApplied();
    void onMinuteTimer();
    // The rotation's own steps, as the command line and menu items ask for
    // them; pausing and resuming tell the tray icon's tip.
    void onNextPicture();
    void onPreviousPicture();
    void onPause();
    void onResume();
    void onTogglePause();

    // Loads the wallpaper path into the preview and reports a picture that
    // cannot be loaded.
    void ShowPreview() override;

    // The About window that onAboutClicked shows; set by the program entry.
    TAboutBox* aboutBox = nullptr;
    // The Preferences window that onPreferencesClicked opens; set likewise.
    TPreferences* preferences = nullptr;

private:
    void ShowSettings() override;
    void HideApplicationWindow() override;
    // Reading a large folder takes long: where the binding reports the
    // window's drawing, the list is read once the window is on screen.
    void AfterWindowDrawn(std::function<void()> steps) override;
    void OnceWindowDrawn(std::function<void()> step) override { AfterFirstDrawing(std::move(step)); }

    // A path typed in the path box or chosen with Browse...: when it names a
    // file, its folder is listed and the file shown in the preview.
    void TakeImagePath(const std::string& text);
    // The tray menu's pause item names what choosing it does now.
    void ShowPauseCaption();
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

} // namespace wallturn::app
