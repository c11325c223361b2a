#include "app/options_window.h"

#include <utility>

#include "app/about_box.h"
#include "app/preview_errors.h"
#include "core/errors.h"
#include "core/int_text.h"
#include "core/path_split.h"

namespace wallturn::app {

TWallturnOptions* WallturnOptions = nullptr;

using controls::Bounds;
using controls::TBevel;

TWallturnOptions::TWallturnOptions(controls::TApplication& application, const OptionsServices& services)
    : TForm(application, "WallturnOptions"),
      Rotation(services.rotation, FileListBox1),
      Label3("Label3", Bounds{8, 232, 105, 17}),
      Label4("Label4", Bounds{296, 192, 81, 17}),
      Label1("Label1", Bounds{296, 8, 41, 13}),
      Label2("Label2", Bounds{440, 192, 44, 13}),
      BitBtn1("BitBtn1", Bounds{232, 264, 81, 25}),
      BitBtn2("BitBtn2", Bounds{320, 264, 81, 25}),
      Edit1("Edit1", Bounds{120, 227, 281, 21}),
      CheckBox1("CheckBox1", Bounds{296, 168, 113, 17}),
      SpinEdit1("SpinEdit1", Bounds{384, 188, 49, 22}, application.GetToolkit()),
      RadioGroup1("RadioGroup1", Bounds{296, 104, 193, 57}),
      BitBtn3("BitBtn3", Bounds{408, 264, 81, 25}),
      FileListBox1("FileListBox1", Bounds{296, 24, 193, 73}, services.directories),
      Button1("Button1", Bounds{408, 224, 81, 25}),
      Panel1("Panel1", Bounds{8, 8, 271, 204}),
      Image1("Image1", Bounds{2, 2, 267, 200}, services.pictures, std::string(services.rotation.pathDelimiters)),
      OpenDialog1(application.GetToolkit()),
      Timer1(application.GetToolkit()),
      MainMenu1("MainMenu1", ""),
      services_(services),
      wallpaperTip_(application.GetToolkit(), services.rotation.wallpaper, TrayIcon1)
{
    SetCaption("Wallturn");
    ClientWidth = 500;
    ClientHeight = 297;
    FixedSize = true;
    SystemMenu = true;
    MinimizeBox = true;
    Position = controls::TPosition::ScreenCenter;
    Icon = "wallturn";

    Label3.SetCaption("Current Directory");
    Label3.SetAutoSize(false);
    Label4.SetCaption("Change after");
    Label4.SetAutoSize(false);
    Label1.SetCaption("Images");
    Label2.SetCaption("minutes");

    BitBtn1.SetCaption("OK");
    BitBtn1.SetDefault(true);
    BitBtn1.SetGlyph("ok");
    BitBtn1.SetTabOrder(0);

    BitBtn2.SetCaption("Cancel");
    BitBtn2.Cancel = true;
    BitBtn2.SetGlyph("cancel");
    BitBtn2.SetTabOrder(1);

    Edit1.SetTabOrder(2);

    CheckBox1.SetCaption("Tile Images");
    CheckBox1.SetTabOrder(3);

    SpinEdit1.MinValue = 1;
    SpinEdit1.MaxValue = 60;
    SpinEdit1.Increment = 1;
    SpinEdit1.SetValue(15);
    SpinEdit1.SetTabOrder(4);

    RadioGroup1.SetCaption("Show Images");
    RadioGroup1.SetItems({"In Order", "Randomly"});
    RadioGroup1.SetItemIndex(1);
    RadioGroup1.SetTabOrder(5);

    BitBtn3.SetCaption("Exit");
    BitBtn3.Cancel = true;
    BitBtn3.SetGlyph("exit");
    BitBtn3.SetTabOrder(6);

    FileListBox1.SetMask("*.bmp");
    FileListBox1.SetTabOrder(7);

    Button1.SetCaption("Browse...");
    Button1.SetGlyph("browse");
    Button1.SetTabOrder(8);

    Panel1.SetCaption(" ");
    Panel1.SetBevelInner(TBevel::Lowered);
    Panel1.SetBevelOuter(TBevel::Lowered);
    Panel1.SetTabOrder(9);

    Image1.Parent = &Panel1;
    Image1.SetStretch(true);
    Image1.SetCenter(true);
    // The pictures' pixels are read off the GUI thread, so that a large one
    // holds up neither the window at start nor a click in the list; a file
    // found broken in its pixels gets the preview's error box once it is
    // read, unless a later load came first.
    Image1.Picture().ReadInBackground(application.GetToolkit(), [this](const std::function<void()>& place) {
        Application().Dispatch([&] { LoadReportingFailure(previewName_, place); });
    });

    for (controls::TControl* control : std::initializer_list<controls::TControl*>{
             &Label3, &Label4, &Label1, &Label2, &BitBtn1, &BitBtn2, &Edit1, &CheckBox1, &SpinEdit1,
             &RadioGroup1, &BitBtn3, &FileListBox1, &Button1, &Panel1, &Image1})
        Insert(*control);

    OpenDialog1.DefaultExt = "BMP";
    OpenDialog1.FileName = "*.BMP";
    OpenDialog1.Filter = "Windows Bitmaps|*.BMP";
    OpenDialog1.PathDelimiters = std::string(services.rotation.pathDelimiters);

    File1 = &MainMenu1.Add("File1", "&File");
    Exit1 = &File1->Add("Exit1", "&Exit");
    About1 = &MainMenu1.Add("About1", "&About");

    // Event bindings. Every handler finds start-up finished: the start-up
    // steps still waiting for the window's first drawing run before it.
    const auto handler = [this](controls::TNotifyEvent handle) -> controls::TNotifyEvent {
        return [this, handle = std::move(handle)](core::TObject* s) {
            RunWaitingWork();
            handle(s);
        };
    };
    BitBtn1.OnClick = handler([this](core::TObject* s) { BitBtn1Click(s); });
    BitBtn2.OnClick = handler([this](core::TObject* s) { BitBtn2Click(s); });
    BitBtn3.OnClick = handler([this](core::TObject* s) { BitBtn3Click(s); });
    Edit1.OnExit = handler([this](core::TObject* s) { Edit1Exit(s); });
    CheckBox1.OnClick = handler([this](core::TObject* s) { CheckBox1Click(s); });
    SpinEdit1.OnExit = handler([this](core::TObject* s) { SpinEdit1Exit(s); });
    RadioGroup1.OnClick = handler([this](core::TObject* s) { RadioGroup1Click(s); });
    FileListBox1.OnClick = handler([this](core::TObject* s) { FileListBox1Click(s); });
    Button1.OnClick = handler([this](core::TObject* s) { Button1Click(s); });
    // The File menu's Exit does what the Exit button does.
    Exit1->OnClick = handler([this](core::TObject* s) { BitBtn3Click(s); });
    About1->OnClick = handler([this](core::TObject* s) { About1Click(s); });
    // The timer is not driven by an input the binding forwards, so its tick
    // reaches the default error box here, while the tick still runs: ticks
    // that fall due while that box is open are dropped.
    Timer1.OnTimer = application.Guarded(handler([this](core::TObject* s) { Timer1Timer(s); }));
    TrayIcon1.OnClick = handler([this](core::TObject* s) { TrayIcon1Click(s); });
    TrayIcon1.OnDblClick = handler([this](core::TObject* s) { TrayIcon1Click(s); });

    // Loading the window starts the one-minute timer and shows the tray icon,
    // both before the creation handler runs.
    Timer1.SetInterval(60000);
    Timer1.SetEnabled(true);
    // The tip is the wallpaper tip's.
    TrayIcon1.SetIcon("wallturn");
    TrayIcon1.SetVisible(true);
}

TWallturnOptions::~TWallturnOptions()
{
    Timer1.SetEnabled(false);
    Image1.Picture().StopReading();
    FormDestroy(this);
    if (WallturnOptions == this) WallturnOptions = nullptr;
}

void TWallturnOptions::ShowStateInControls()
{
    // The check box and the radio group may fire their click handlers here;
    // those write back the value just shown.
    CheckBox1.SetChecked(FTileWallpaper == 1);
    RadioGroup1.SetItemIndex(FOrderMode);
    SpinEdit1.SetText(core::IntToText(FScrollTime));
    Edit1.SetText(FImageDirectory);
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
    const std::string& text = SpinEdit1.Text();
    const auto value = core::ParseIntText(text, false);
    if (!value) throw core::EConvertError("'" + text + "' is not a valid integer value");
    return *value;
}

void TWallturnOptions::BitBtn1Click(core::TObject*)
{
    FScrollTime = ReadInterval();
    ApplyWallpaper();
    SaveSettings();
    Hide();
}

void TWallturnOptions::BitBtn2Click(core::TObject*)
{
    Hide();
}

void TWallturnOptions::BitBtn3Click(core::TObject*)
{
    Close();
}

void TWallturnOptions::RadioGroup1Click(core::TObject*)
{
    FOrderMode = RadioGroup1.ItemIndex();
}

void TWallturnOptions::CheckBox1Click(core::TObject*)
{
    FTileWallpaper = CheckBox1.Checked() ? 1 : 0;
}

void TWallturnOptions::SpinEdit1Exit(core::TObject*)
{
    if (!SpinEdit1.Modified()) return;
    FScrollTime = ReadInterval();
}

void TWallturnOptions::Edit1Exit(core::TObject*)
{
    if (!Edit1.Modified()) return;
    TakeImagePath(Edit1.Text());
}

void TWallturnOptions::Button1Click(core::TObject*)
{
    if (!OpenDialog1.Execute()) return;
    Edit1.SetText(OpenDialog1.FileName);
    TakeImagePath(Edit1.Text());
}

void TWallturnOptions::TakeImagePath(const std::string& text)
{
    if (!services_.directories.FileExists(text)) return;
    FImageDirectory = core::DirectoryPart(text, PathDelimiters());
    FCurrentFile = core::NamePart(text, PathDelimiters());
    FillImageList();
    ShowPreview();
}

void TWallturnOptions::FileListBox1Click(core::TObject*)
{
    const int index = FileListBox1.ItemIndex();
    if (index != -1) FCurrentFile = FileListBox1.Item(index);
    ShowPreview();
}

void TWallturnOptions::ShowPreview()
{
    if (FCurrentFile.empty()) return;
    previewName_ = FCurrentFile;
    LoadReportingFailure(previewName_, [this] { Image1.Picture().LoadFromFile(WallpaperPath()); });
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

void TWallturnOptions::TrayIcon1Click(core::TObject*)
{
    SetWindowState(controls::TWindowState::Normal);
    Show();
}

void TWallturnOptions::About1Click(core::TObject*)
{
    if (AboutBox) AboutBox->Show();
}

} // namespace wallturn::app
