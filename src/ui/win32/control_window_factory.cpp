#include "ui/win32/control_window_factory.h"

#include "controls/control_visitor.h"
#include "ui/win32/control_window_kinds.h"

namespace wallturn::ui {

namespace {

class WindowMaker final : public controls::ControlVisitor {
public:
    WindowMaker(controls::TApplication& application, HWND parent, HFONT font, DpiScale scale)
        : application_(application), parent_(parent), font_(font), scale_(scale)
    {
    }

    std::unique_ptr<Win32ControlWindow> made;

    void Visit(controls::TBitBtn& button) override { Make<BitBtnWindow>(button, font_); }
    void Visit(controls::TCheckBox& box) override { Make<CheckBoxWindow>(box, font_); }
    void Visit(controls::TEdit& edit) override { Make<EditWindow>(edit, font_); }
    void Visit(controls::TFileListBox& list) override { Make<FileListWindow>(list, font_); }
    // The pictures carry no text, so no font.
    void Visit(controls::TImage& image) override { Make<ImageWindow>(image); }
    void Visit(controls::TLabel& label) override { Make<LabelWindow>(label, font_); }
    void Visit(controls::TPanel& panel) override { Make<PanelWindow>(panel, font_); }
    void Visit(controls::TRadioGroup& group) override { Make<RadioGroupWindow>(group, font_); }
    void Visit(controls::TResourceImage& picture) override { Make<ResourceImageWindow>(picture); }
    void Visit(controls::TSpinEdit& spin) override { Make<SpinEditWindow>(spin, font_); }

private:
    template <class Window, class Model, class... Font>
    void Make(Model& model, Font... font)
    {
        made = std::make_unique<Window>(model, application_, parent_, font..., scale_);
    }

    controls::TApplication& application_;
    HWND parent_;
    HFONT font_;
    DpiScale scale_;
};

} // namespace

std::unique_ptr<Win32ControlWindow> MakeControlWindow(controls::TControl& model, controls::TApplication& application,
                                                      HWND parent, HFONT font, DpiScale scale)
{
    WindowMaker maker(application, parent, font, scale);
    model.Accept(maker);
    return std::move(maker.made);
}

void RegisterControlWindowClasses()
{
    RegisterArrowClass();
    RegisterPaintedClass();
}

} // namespace wallturn::ui
