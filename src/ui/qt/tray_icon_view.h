#pragma once
// The tray icon on QSystemTrayIcon: the model's icon and tip, shown while the
// model is visible; clicks reported to the model. Where the desktop has no
// system tray the icon simply does not appear.
#include <memory>

#include <QSystemTrayIcon>

#include "controls/application.h"
#include "controls/components.h"

namespace wallturn::ui {

class QtTrayIconView {
public:
    QtTrayIconView(controls::TTrayIcon& model, controls::TApplication& application);
    ~QtTrayIconView();
    QtTrayIconView(const QtTrayIconView&) = delete;
    QtTrayIconView& operator=(const QtTrayIconView&) = delete;

    QSystemTrayIcon& Icon() { return icon_; }
    // What QSystemTrayIcon::activated reports; public so tests can click.
    void Activated(QSystemTrayIcon::ActivationReason reason);

private:
    void Sync();
    controls::TTrayIcon& model_;
    controls::TApplication& application_;
    QSystemTrayIcon icon_;
};

} // namespace wallturn::ui
