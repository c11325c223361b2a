/*
 * Chooses the view class that goes with a control's concrete type. MakeControlView passes a
 * short-lived visitor to the model's Accept, the Visit overload that Accept calls builds the
 * matching view, and the finished view is moved out to the caller. The visitor keeps the
 * application and the parent widget, because Visit has room only for the control itself.
 */
#include "ui/qt/control_view_factory.h"

#include "controls/control_visitor.h"
#include "ui/qt/choice_views.h"
#include "ui/qt/display_views.h"
#include "ui/qt/file_list_view.h"
#include "ui/qt/text_views.h"

namespace wallturn::ui {

namespace {

class ViewMaker final : public controls::ControlVisitor {
public:
    ViewMaker(controls::TApplication& application, QWidget* parent) : application_(application), parent_(parent) {}

    // Null until a Visit overload runs, and the only way a result leaves the visitor, since Visit
    // returns nothing.
    std::unique_ptr<ControlView> made;

    void Visit(controls::TBitBtn& button) override { Make<BitBtnView>(button); }
    void Visit(controls::TCheckBox& box) override { Make<CheckBoxView>(box); }
    void Visit(controls::TEdit& edit) override { Make<EditView>(edit); }
    void Visit(controls::TFileListBox& list) override { Make<FileListView>(list); }
    void Visit(controls::TImage& image) override { Make<ImageView>(image); }
    void Visit(controls::TLabel& label) override { Make<LabelView>(label); }
    void Visit(controls::TPanel& panel) override { Make<PanelView>(panel); }
    void Visit(controls::TRadioGroup& group) override { Make<RadioGroupView>(group); }
    void Visit(controls::TResourceImage& picture) override { Make<ResourceImageView>(picture); }
    void Visit(controls::TSpinEdit& spin) override { Make<SpinEditView>(spin); }

private:
    // View is named by the caller and Model deduced from the argument, so each view's constructor
    // receives the concrete control type, not TControl.
    template <class View, class Model>
    void Make(Model& model)
    {
        made = std::make_unique<View>(model, application_, parent_);
    }

    controls::TApplication& application_;
    QWidget* parent_;
};

} // namespace

std::unique_ptr<ControlView> MakeControlView(controls::TControl& model, controls::TApplication& application,
                                             QWidget* parent)
{
    ViewMaker maker(application, parent);
    model.Accept(maker);
    // The explicit move is needed: `made` is a member, not a local variable, so a plain return
    // would try to copy the unique_ptr.
    return std::move(maker.made);
}

} // namespace wallturn::ui
