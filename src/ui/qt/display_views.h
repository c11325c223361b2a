#pragma once
// Controls that only show something: the label, the panel, the preview image
// and the fixed pictures of the About window.
#include "controls/buttons.h"
#include "controls/image.h"
#include "ui/qt/control_view.h"

class QLabel;

namespace wallturn::ui {

class LabelView final : public ControlView {
public:
    LabelView(controls::TLabel& model, controls::TApplication& application, QWidget* parent);
    QWidget* Widget() const override;

private:
    void SyncContent() override;
    void SyncGeometry() override;
    controls::TLabel& label_;
    QLabel* widget_;
};

// A panel with its two bevels, as a frame for other controls.
class PanelView final : public ControlView {
public:
    PanelView(controls::TPanel& model, controls::TApplication& application, QWidget* parent);
    QWidget* Widget() const override { return widget_; }

private:
    void SyncContent() override;
    QWidget* widget_;
};

// The preview: the model's picture drawn where the model places it (with
// Stretch, over the whole area).
class ImageView final : public ControlView {
public:
    ImageView(controls::TImage& model, controls::TApplication& application, QWidget* parent);
    QWidget* Widget() const override { return widget_; }

private:
    void SyncContent() override;
    QWidget* widget_;
};

class ResourceImageView final : public ControlView {
public:
    ResourceImageView(controls::TResourceImage& model, controls::TApplication& application, QWidget* parent);
    QWidget* Widget() const override { return widget_; }

private:
    void SyncContent() override;
    QWidget* widget_;
};

} // namespace wallturn::ui
