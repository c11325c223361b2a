/*
 * Holds what the control bindings share and picks the binding for a model. A subclass constructor
 * builds its widget and calls Attach; the window then calls Sync for the first drawing, and later
 * Changed signals of the model call it again. Input travels the other way, through Run into the
 * application's Dispatch.
 */
#include "ui/qt/control_view.h"

#include <QWidget>

#include "controls/buttons.h"
#include "controls/edit.h"
#include "controls/file_list_box.h"
#include "controls/image.h"
#include "controls/spin_edit.h"
#include "ui/qt/choice_views.h"
#include "ui/qt/display_views.h"
#include "ui/qt/file_list_view.h"
#include "ui/qt/text_views.h"

namespace wallturn::ui {

ControlView::ControlView(controls::TControl& model, controls::TApplication& application)
    : application_(application), model_(model)
{
}

ControlView::~ControlView() = default;

std::vector<QWidget*> ControlView::FocusWidgets() const
{
    // Enough for a control with one widget; a group of several overrides it.
    return {Widget()};
}

// Calls the virtual Widget(), so it belongs in the subclass constructor, after the widget exists;
// in the base constructor the override could not be reached yet.
void ControlView::Attach()
{
    Widget()->setObjectName(QString::fromStdString(model_.Name()));
    changed_ = model_.Changed.Connect([this] { Sync(); });
    // No Sync here: the window places the widget in its parent and font
    // first, so that a label is measured once, in the font it shows.
}

// Geometry goes first, so content that depends on the widget's size, such as the radio group's
// rows, is laid out in the new size.
void ControlView::Sync()
{
    SyncGeometry();
    SyncContent();
}

void ControlView::SyncGeometry()
{
    const controls::Bounds& b = model_.BoundsRect();
    Widget()->setGeometry(b.left, b.top, b.width, b.height);
}

void ControlView::Run(const std::function<void()>& input) const
{
    application_.Dispatch(input);
}

std::unique_ptr<ControlView> MakeControlView(controls::TControl& model, controls::TApplication& application,
                                             QWidget* parent)
{
    using namespace controls;
    // Most derived kinds first: a spin box is an edit box too.
    if (auto* spin = dynamic_cast<TSpinEdit*>(&model)) return std::make_unique<SpinEditView>(*spin, application, parent);
    // Reached by plain edit boxes alone, since a spin box has already returned above.
    if (auto* edit = dynamic_cast<TEdit*>(&model)) return std::make_unique<EditView>(*edit, application, parent);
    if (auto* button = dynamic_cast<TBitBtn*>(&model)) return std::make_unique<BitBtnView>(*button, application, parent);
    if (auto* box = dynamic_cast<TCheckBox*>(&model)) return std::make_unique<CheckBoxView>(*box, application, parent);
    if (auto* group = dynamic_cast<TRadioGroup*>(&model))
        return std::make_unique<RadioGroupView>(*group, application, parent);
    if (auto* list = dynamic_cast<TFileListBox*>(&model))
        return std::make_unique<FileListView>(*list, application, parent);
    if (auto* label = dynamic_cast<TLabel*>(&model)) return std::make_unique<LabelView>(*label, application, parent);
    if (auto* panel = dynamic_cast<TPanel*>(&model)) return std::make_unique<PanelView>(*panel, application, parent);
    if (auto* image = dynamic_cast<TImage*>(&model)) return std::make_unique<ImageView>(*image, application, parent);
    if (auto* picture = dynamic_cast<TResourceImage*>(&model))
        return std::make_unique<ResourceImageView>(*picture, application, parent);
    return nullptr;
}

} // namespace wallturn::ui
