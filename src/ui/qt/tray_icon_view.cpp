#include "ui/qt/tray_icon_view.h"

#include "ui/qt/qt_text.h"
#include "ui/qt/resource_pictures.h"

namespace wallturn::ui {

QtTrayIconView::QtTrayIconView(controls::TTrayIcon& model, controls::TApplication& application,
                               const std::string& sessionBusAddress)
    : model_(model), application_(application), item_(sessionBusAddress)
{
    const auto report = [this](QSystemTrayIcon::ActivationReason reason) { Activated(reason); };
    item_.Activated = report;
    xembed_.Activated = report;
    itemChanged_ = item_.StateChanged.Connect([this] { Place(); });
    changed_ = model_.Changed.Connect([this] { Sync(); });
    Sync();
}

QtTrayIconView::~QtTrayIconView()
{
    // Leaves the notification area with the program.
    item_.SetShown(false);
    xembed_.SetShown(false);
}

void QtTrayIconView::Sync()
{
    icon_ = ResourcePixmap(model_.Icon()).toImage();
    toolTip_ = ToQt(model_.Hint());
    // The panel lists the icon under the program's name, which is its tip.
    item_.SetAppearance(icon_, toolTip_, toolTip_);
    xembed_.SetAppearance(icon_, toolTip_);
    item_.SetShown(model_.Visible());
    Place();
}

void QtTrayIconView::Place()
{
    // One icon, not two: an XEmbed tray holds it only while no panel of the
    // other kind has it or is about to answer.
    xembed_.SetShown(model_.Visible() && !item_.Registered() && !item_.Pending());
}

void QtTrayIconView::Activated(QSystemTrayIcon::ActivationReason reason)
{
    using controls::TrayMouse;
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        application_.Dispatch([this] { model_.MouseReport(TrayMouse::LeftClick); });
        break;
    case QSystemTrayIcon::DoubleClick:
        application_.Dispatch([this] { model_.MouseReport(TrayMouse::LeftDoubleClick); });
        break;
    case QSystemTrayIcon::Context:
        application_.Dispatch([this] { model_.MouseReport(TrayMouse::RightClick); });
        break;
    default:
        break; // the middle button and unknown reports raise nothing
    }
}

} // namespace wallturn::ui
