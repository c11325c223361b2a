#pragma once
// The control windows by kind: standard system controls where the system
// has one (static, edit, button, list box), windows of the program's own
// class where the control draws itself (the panel's bevels, the preview,
// the fixed pictures, the spin box's arrows).
#include <windows.h>

#include "controls/buttons.h"
#include "controls/edit.h"
#include "controls/file_list_box.h"
#include "controls/image.h"
#include "controls/spin_edit.h"
#include "core/name_list.h"
#include "ui/win32/control_window_base.h"

namespace wallturn::ui {

// The window classes of the program's own control windows.
void RegisterArrowClass();
void RegisterPaintedClass();

class LabelWindow final : public Win32ControlWindow {
public:
    LabelWindow(controls::TLabel& model, controls::TApplication& application, HWND parent, HFONT font,
                DpiScale scale);

private:
    void SyncContent() override;
    void SyncGeometry() override;
    controls::TLabel& label_;
    HFONT font_;
};

class EditWindow final : public Win32ControlWindow {
public:
    EditWindow(controls::TEdit& model, controls::TApplication& application, HWND parent, HFONT font,
               DpiScale scale);
    bool Command(HWND from, UINT code) override;

private:
    void SyncContent() override;
    controls::TEdit& edit_;
    bool puttingText_ = false;
};

// An edit box with an up and a down arrow inside its right edge.
class SpinEditWindow final : public Win32ControlWindow {
public:
    SpinEditWindow(controls::TSpinEdit& model, controls::TApplication& application, HWND parent, HFONT font,
                   DpiScale scale);
    bool Command(HWND from, UINT code) override;

    static constexpr int ArrowWidth = 15;
    // What an arrow reports: pressed (the mouse went down on it) and released.
    void ArrowPressed(bool up);
    void ArrowReleased();
    HWND Arrow(bool up) const { return up ? up_ : down_; }

private:
    void SyncContent() override;
    void SyncGeometry() override;
    bool FilterKey(WPARAM key) override;
    bool FilterChar(WPARAM ch) override;
    controls::TSpinEdit& spin_;
    HWND up_ = nullptr;
    HWND down_ = nullptr;
    bool puttingText_ = false;
};

// A push button with its glyph left of its caption, drawn by the program.
class BitBtnWindow final : public Win32ControlWindow {
public:
    BitBtnWindow(controls::TBitBtn& model, controls::TApplication& application, HWND parent, HFONT font,
                 DpiScale scale);
    bool Command(HWND from, UINT code) override;
    bool DrawItem(const DRAWITEMSTRUCT& item) override;

private:
    void SyncContent() override;
    controls::TBitBtn& button_;
};

class CheckBoxWindow final : public Win32ControlWindow {
public:
    CheckBoxWindow(controls::TCheckBox& model, controls::TApplication& application, HWND parent, HFONT font,
                   DpiScale scale);
    bool Command(HWND from, UINT code) override;

private:
    void SyncContent() override;
    controls::TCheckBox& box_;
};

// A group box with one radio button per item in one column; the buttons
// lie over the box as its siblings, so that their notifications reach the form.
class RadioGroupWindow final : public Win32ControlWindow {
public:
    RadioGroupWindow(controls::TRadioGroup& model, controls::TApplication& application, HWND parent, HFONT font,
                     DpiScale scale);
    HWND FocusTarget() const override;
    std::vector<HWND> FocusWindows() const override;
    bool Command(HWND from, UINT code) override;
    HWND Button(int index) const;

private:
    void SyncContent() override;
    void SyncGeometry() override;
    // One radio button an item: made and destroyed as the items change.
    void SyncItems();
    // The arrow keys, by the control layer's rule for the group.
    bool FilterKey(WPARAM key) override;
    controls::TRadioGroup& group_;
    HWND parent_;
    HFONT font_;
    std::vector<HWND> radios_;
};

// A list box that holds no texts of its own (an owner-drawn list box without
// data): it is told only how many rows there are, and draws each visible row
// from the names it shows. Filling it costs the same for 50 names as for a
// million, where adding the names one by one grows faster than the list.
class FileListWindow final : public Win32ControlWindow {
public:
    FileListWindow(controls::TFileListBox& model, controls::TApplication& application, HWND parent, HFONT font,
                   DpiScale scale);
    bool Command(HWND from, UINT code) override;
    bool DrawItem(const DRAWITEMSTRUCT& item) override;

    static constexpr int ItemHeight = 13;

private:
    void SyncContent() override;
    // A typed letter selects the next name that begins with it, as a list
    // box holding its texts does by itself.
    bool FilterChar(WPARAM ch) override;
    controls::TFileListBox& list_;
    // The names the rows stand for: the list's entries when last drawn.
    core::NameList shown_;
};

// A window that paints itself: the base of the panel, the preview and the
// fixed pictures.
class PaintedWindow : public Win32ControlWindow {
public:
    PaintedWindow(controls::TControl& model, controls::TApplication& application, HWND parent, DWORD style,
                  DpiScale scale);
    virtual void Paint(HDC dc, const RECT& area) = 0;

private:
    void SyncContent() override;
};

class PanelWindow final : public PaintedWindow {
public:
    PanelWindow(controls::TPanel& model, controls::TApplication& application, HWND parent, HFONT font,
                DpiScale scale);
    void Paint(HDC dc, const RECT& area) override;

private:
    controls::TPanel& panel_;
    HFONT font_;
};

class ImageWindow final : public PaintedWindow {
public:
    ImageWindow(controls::TImage& model, controls::TApplication& application, HWND parent, DpiScale scale);
    void Paint(HDC dc, const RECT& area) override;

private:
    controls::TImage& image_;
};

class ResourceImageWindow final : public PaintedWindow {
public:
    ResourceImageWindow(controls::TResourceImage& model, controls::TApplication& application, HWND parent,
                        DpiScale scale);
    void Paint(HDC dc, const RECT& area) override;

private:
    controls::TResourceImage& image_;
};

} // namespace wallturn::ui
