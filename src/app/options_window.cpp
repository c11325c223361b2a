#include "app/options_window.h"

#include <utility>

#include "app/about_box.h"
#include "app/preferences_window.h"
#include "app/preview_errors.h"
#include "app/preview_layout.h"
#include "core/errors.h"
#include "core/int_text.h"
#include "core/path_split.h"
#include "platform/common/mask.h"

namespace wallturn::app {

using controls::Bounds;
using controls::TBevel;

namespace {

// Bitmaps first, as ever; the pictures of every kind the list shows after
// them, where it shows more than bitmaps.
std::string OpenDialogFilter(picture::Kinds shown)
{
    std::string filter = "Windows Bitmaps|*.BMP";
    if (shown != picture::BitmapsOnly && shown != picture::Kinds{})
        filter += "|All pictures|" + platform::DialogPatterns(shown);
    return filter;
}

} // namespace

TWallturnOptions::TWallturnOptions(controls::TApplication& application, const OptionsServices& services)
    : TForm(application, "WallturnOptions"),
      folderLabel("Label3", Bounds{8, 232, 105, 17}),
      intervalLabel("Label4", Bounds{296, 192, 81, 17}),
      imagesLabel("Label1", Bounds{296, 8, 41, 13}),
      minutesLabel("Label2", Bounds{440, 192, 44, 13}),
      okButton("BitBtn1", Bounds{232, 264, 81, 25}),
      cancelButton("BitBtn2", Bounds{320, 264, 81, 25}),
      pathEdit("Edit1", Bounds{120, 227, 281, 21}),
      tileCheckBox("CheckBox1", Bounds{296, 168, 113, 17}),
      intervalEdit("SpinEdit1", Bounds{384, 188, 49, 22}, application.GetToolkit()),
      orderGroup("RadioGroup1", Bounds{296, 104, 193, 57}),
      exitButton("BitBtn3", Bounds{408, 264, 81, 25}),
      imageList("FileListBox1", Bounds{296, 24, 193, 73}, services.directories),
      browseButton("Button1", Bounds{408, 224, 81, 25}),
      previewPanel("Panel1", Bounds{8, 8, 271, 204}),
      preview("Image1", Bounds{2, 2, 267, 200}, services.pictures, std::string(services.rotation.pathDelimiters)),
      openDialog(application.GetToolkit()),
      minuteTimer(application.GetToolkit()),
      mainMenu("MainMenu1", ""), trayMenu("TrayMenu1", ""),
      rotation(services.rotation, imageList, this),
      services_(services),
      wallpaperTip_(application.GetToolkit(), services.rotation.wallpaper, trayIcon)
{
    SetCaption("Wallturn");
    ClientWidth = 500;
    ClientHeight = 297;
    FixedSize = true;
    SystemMenu = true;
    MinimizeBox = true;
    Position = controls::TPosition::ScreenCenter;
    Icon = "wallturn";

    folderLabel.SetCaption("Current Directory");
    folderLabel.SetAutoSize(false);
    intervalLabel.SetCaption("Change after");
    intervalLabel.SetAutoSize(false);
    imagesLabel.SetCaption("Images");
    minutesLabel.SetCaption("minutes");

    okButton.SetCaption("OK");
    okButton.SetDefault(true);
    okButton.SetGlyph("ok");
    okButton.SetTabOrder(0);

    cancelButton.SetCaption("Cancel");
    cancelButton.Cancel = true;
    cancelButton.SetGlyph("cancel");
    cancelButton.SetTabOrder(1);

    pathEdit.SetTabOrder(2);

    tileCheckBox.SetCaption("Tile Images");
    tileCheckBox.SetTabOrder(3);

    intervalEdit.MinValue = 1;
    intervalEdit.MaxValue = 60;
    intervalEdit.Increment = 1;
    intervalEdit.SetValue(15);
    intervalEdit.SetTabOrder(4);

    orderGroup.SetCaption("Show Images");
    orderGroup.SetItems({"In Order", "Randomly"});
    orderGroup.SetItemIndex(1);
    orderGroup.SetTabOrder(5);

    exitButton.SetCaption("Exit");
    exitButton.Cancel = true;
    exitButton.SetGlyph("exit");
    exitButton.SetTabOrder(6);

    imageList.SetMask(std::string(platform::BitmapMask));
    imageList.SetTabOrder(7);

    browseButton.SetCaption("Browse...");
    browseButton.SetGlyph("browse");
    browseButton.SetTabOrder(8);

    previewPanel.SetCaption(" ");
    previewPanel.SetBevelInner(TBevel::Lowered);
    previewPanel.SetBevelOuter(TBevel::Lowered);
    previewPanel.SetTabOrder(9);

    preview.Parent = &previewPanel;
    preview.SetStretch(true);
    preview.SetCenter(true);
    preview.LayOutOnScreen = [this](controls::PictureSize own) {
        // Laid out in the pixels the preview is drawn in.
        return PreviewOnScreen(rotation.GetPlacement(), Application().GetToolkit().PrimaryScreenSize(),
                               preview.DrawnSize(), own);
    };
    // The pictures' pixels are read off the GUI thread, so that a large one
    // holds up neither the window at start nor a click in the list; a file
    // found broken in its pixels gets the preview's error box once it is
    // read, unless a later load came first.
    preview.Picture().ReadInBackground(application.GetToolkit(), [this](const std::function<void()>& place) {
        Application().Dispatch([&] { LoadReportingFailure(previewName_, place); });
    });

    for (controls::TControl* control : std::initializer_list<controls::TControl*>{
             &folderLabel, &intervalLabel, &imagesLabel, &minutesLabel, &okButton, &cancelButton, &pathEdit,
             &tileCheckBox, &intervalEdit, &orderGroup, &exitButton, &imageList, &browseButton, &previewPanel,
             &preview})
        Insert(*control);

    openDialog.DefaultExt = "BMP";
    openDialog.FileName = "*.BMP";
    openDialog.Filter = OpenDialogFilter(picture::BitmapsOnly);
    openDialog.PathDelimiters = std::string(services.rotation.pathDelimiters);

    fileMenu = &mainMenu.Add("File1", "&File");
    preferencesMenuItem = &fileMenu->Add("Preferences1", "&Preferences...");
    exitMenuItem = &fileMenu->Add("Exit1", "&Exit");
    aboutMenuItem = &mainMenu.Add("About1", "&About");

    // Event bindings. Every handler finds start-up finished: the start-up
    // steps still waiting for the window's first drawing run before it.
    const auto handler = [this](std::function<void()> handle) -> controls::TNotifyEvent {
        return [this, handle = std::move(handle)](controls::TObject*) {
            RunWaitingWork();
            handle();
        };
    };
    okButton.OnClick = handler([this] { onOkClicked(); });
    cancelButton.OnClick = handler([this] { onCancelClicked(); });
    exitButton.OnClick = handler([this] { onExitClicked(); });
    pathEdit.OnExit = handler([this] { onPathExit(); });
    tileCheckBox.OnClick = handler([this] { onTileClicked(); });
    intervalEdit.OnExit = handler([this] { onIntervalExit(); });
    orderGroup.OnClick = handler([this] { onOrderClicked(); });
    imageList.OnClick = handler([this] { onImageListClicked(); });
    browseButton.OnClick = handler([this] { onBrowseClicked(); });
    // The File menu's Exit does what the Exit button does.
    exitMenuItem->OnClick = handler([this] { onExitClicked(); });
    aboutMenuItem->OnClick = handler([this] { onAboutClicked(); });
    preferencesMenuItem->OnClick = handler([this] { onPreferencesClicked(); });
    // The timer is not driven by an input the binding forwards, so its tick
    // reaches the default error box here, while the tick still runs: ticks
    // that fall due while that box is open are dropped.
    minuteTimer.OnTimer = application.Guarded(handler([this] { onMinuteTimer(); }));
    trayIcon.OnClick = handler([this] { onTrayIconClicked(); });
    trayIcon.OnDblClick = handler([this] { onTrayIconClicked(); });
    nextMenuItem = &trayMenu.Add("NextPicture1", "&Next picture");
    previousMenuItem = &trayMenu.Add("PreviousPicture1", "&Previous picture");
    pauseMenuItem = &trayMenu.Add("Pause1", "&Pause");
    optionsMenuItem = &trayMenu.Add("Options1", "&Options...");
    trayExitMenuItem = &trayMenu.Add("TrayExit1", "E&xit");
    nextMenuItem->OnClick = handler([this] { onNextPicture(); });
    previousMenuItem->OnClick = handler([this] { onPreviousPicture(); });
    pauseMenuItem->OnClick = handler([this] { onTogglePause(); });
    // Options... brings the window back as a click on the icon does; Exit is
    // the File menu's.
    optionsMenuItem->OnClick = handler([this] { onTrayIconClicked(); });
    trayExitMenuItem->OnClick = handler([this] { onExitClicked(); });
    trayMenu.OnClick = [this](controls::TObject*) { ShowPauseCaption(); };
    trayIcon.PopupMenu = &trayMenu;

    // Loading the window starts the one-minute timer and shows the tray icon,
    // both before the rotation's start-up runs.
    minuteTimer.SetInterval(60000);
    minuteTimer.SetEnabled(true);
    // The tip is the wallpaper tip's.
    trayIcon.SetIcon("wallturn");
    trayIcon.SetVisible(true);
}

TWallturnOptions::~TWallturnOptions()
{
    minuteTimer.SetEnabled(false);
    preview.Picture().StopReading();
    rotation.Finish();
}

void TWallturnOptions::ShowSettings()
{
    // The check box and the radio group may fire their click handlers here;
    // those write back the value just shown. A stored value of neither
    // order nor placement (a 2) shows no change, so it is kept as read.
    tileCheckBox.SetChecked(rotation.GetPlacement() == core::Placement::Tiled);
    orderGroup.SetItemIndex(rotation.StoredOrder());
    intervalEdit.SetText(core::IntToText(rotation.Interval()));
    pathEdit.SetText(rotation.ImageFolder());
    // The list itself takes its mask from the rotation.
    preview.Picture().SetShownKinds(rotation.ShownKinds());
    openDialog.Filter = OpenDialogFilter(rotation.ShownKinds());
}

void TWallturnOptions::HideApplicationWindow()
{
    Application().SetTaskbarButtonVisible(false);
}

void TWallturnOptions::AfterWindowDrawn(std::function<void()> steps)
{
    if (!WaitsForDrawing()) {
        steps();
        return;
    }
    // The taskbar button goes before the window shows, as it does when the
    // steps run at once: a desktop's taskbar need not follow a button that
    // goes just after its window came. The steps can still fail (the folder
    // gone or unreadable by then); the button then comes back, as it stays
    // after a failed start.
    HideApplicationWindow();
    AfterFirstDrawing([this, steps = std::move(steps)] {
        try {
            steps();
        } catch (...) {
            Application().SetTaskbarButtonVisible(true);
            throw;
        }
    });
}

std::int32_t TWallturnOptions::ReadInterval() const
{
    const std::string& text = intervalEdit.Text();
    const auto value = core::ParseIntText(text, false);
    if (!value) throw core::EConvertError("'" + text + "' is not a valid integer value");
    return *value;
}

void TWallturnOptions::onOkClicked()
{
    rotation.SetInterval(ReadInterval());
    rotation.ApplyWallpaper();
    rotation.SaveSettings();
    Hide();
}

void TWallturnOptions::onCancelClicked()
{
    Hide();
}

void TWallturnOptions::onExitClicked()
{
    Close();
}

void TWallturnOptions::onOrderClicked()
{
    // A click always selects an item.
    rotation.SetOrder(orderGroup.ItemIndex() == 0 ? core::Order::InOrder : core::Order::AtRandom);
}

void TWallturnOptions::onTileClicked()
{
    const bool wasOnScreen = PreviewsOnScreen(rotation.GetPlacement());
    rotation.SetPlacement(tileCheckBox.Checked() ? core::Placement::Tiled : core::Placement::Centred);
    // Tiling a picture placed by its style, or no longer, changes how the
    // preview shows it: a picture in view is read again for that.
    const bool inView = !preview.Picture().Empty() || preview.Picture().Reading();
    if (inView && PreviewsOnScreen(rotation.GetPlacement()) != wasOnScreen) ShowPreview();
}

void TWallturnOptions::onIntervalExit()
{
    if (!intervalEdit.Modified()) return;
    rotation.SetInterval(ReadInterval());
}

void TWallturnOptions::onPathExit()
{
    if (!pathEdit.Modified()) return;
    TakeImagePath(pathEdit.Text());
}

void TWallturnOptions::onBrowseClicked()
{
    openDialog.InitialDir = imageList.Directory();
    if (!openDialog.Execute()) return;
    pathEdit.SetText(openDialog.FileName);
    TakeImagePath(pathEdit.Text());
}

void TWallturnOptions::TakeImagePath(const std::string& text)
{
    // A relative name is the user's, typed with the list in view.
    if (!services_.directories.FileExists(imageList.Directory(), text)) return;
    const std::string_view delimiters = rotation.PathDelimiters();
    rotation.ChoosePicture(core::DirectoryPart(text, delimiters), core::NamePart(text, delimiters));
    rotation.FillImageList();
    ShowPreview();
}

void TWallturnOptions::onImageListClicked()
{
    const int index = imageList.ItemIndex();
    if (index != -1) rotation.ChooseListedPicture(imageList.Item(index));
    ShowPreview();
}

void TWallturnOptions::ShowPreview()
{
    if (rotation.CurrentFile().empty()) return;
    previewName_ = rotation.CurrentFile();
    LoadReportingFailure(previewName_,
                         [this] { preview.Picture().LoadFromFile(imageList.PathOf(rotation.WallpaperPath())); });
}

// `failedName` is a copy: the message names the file that failed, whatever
// happens to the state while the box is open.
void TWallturnOptions::LoadReportingFailure(std::string failedName, const std::function<void()>& load)
{
    try {
        load();
    } catch (const core::EInvalidGraphic& e) {
        ShowError(Application().GetToolkit(), "Unable to load " + failedName + " due to " + e.Message());
    }
}

void TWallturnOptions::onTrayIconClicked()
{
    SetWindowState(controls::TWindowState::Normal);
    Show();
}

void TWallturnOptions::onMinuteTimer()
{
    rotation.Tick();
}

void TWallturnOptions::onNextPicture() { rotation.Next(); }

void TWallturnOptions::onPreviousPicture() { rotation.Previous(); }

void TWallturnOptions::onPause()
{
    rotation.Pause();
    wallpaperTip_.SetPaused(true);
    ShowPauseCaption();
}

void TWallturnOptions::onResume()
{
    rotation.Resume();
    wallpaperTip_.SetPaused(false);
    ShowPauseCaption();
}

void TWallturnOptions::ShowPauseCaption()
{
    trayIcon.SetMenuCaption(*pauseMenuItem, rotation.Paused() ? "&Resume" : "&Pause");
}

void TWallturnOptions::onTogglePause()
{
    if (rotation.Paused())
        onResume();
    else
        onPause();
}

void TWallturnOptions::onPreferencesClicked()
{
    if (preferences) preferences->Open();
}

void TWallturnOptions::onPreferencesApplied()
{
    preview.Picture().SetShownKinds(rotation.ShownKinds());
    openDialog.Filter = OpenDialogFilter(rotation.ShownKinds());
    ShowPreview();
}

void TWallturnOptions::onAboutClicked()
{
    if (aboutBox) aboutBox->Show();
}

} // namespace wallturn::app
