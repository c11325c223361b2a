#include "ui/qt/tray_icon_view.h"

#include "ui/qt/qt_pictures.h"
#include "ui/qt/qt_text.h"

namespace wallturn::ui {

QtTrayIconView::QtTrayIconView(controls::TTrayIcon& model, controls::TApplication& application)
    : model_(model), application_(application)
{
    QObject::connect(&icon_, &QSystemTrayIcon::activated, &icon_,
                     [this](QSystemTrayIcon::ActivationReason reason) { Activated(reason); });
    model_.Changed = [this] { Sync(); };
    Sync();
}

QtTrayIconView::~QtTrayIconView()
{
    model_.Changed = nullptr;
    // Leaves the notification area with the program.
    icon_.hide();
}

void QtTrayIconView::Sync()
{
    icon_.setIcon(QIcon(ResourcePixmap(model_.Icon)));
    icon_.setToolTip(ToQt(model_.Hint));
    icon_.setVisible(model_.Visible());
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
