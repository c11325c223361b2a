#pragma once
// The tray icon: the model's icon and tip in whichever notification area the
// desktop has, a StatusNotifierItem panel (preferred: it is what today's
// panels read, on X11 and Wayland) or else an XEmbed tray, and the clicks
// reported to the model. Either kind may appear, go and come back while the
// program runs; the icon follows. With no tray at all nothing shows, and a
// second start of the program is the way back to the window.
#include <memory>
#include <string>

#include <QImage>
#include <QMenu>
#include <QString>
#include <QSystemTrayIcon>

#include "controls/application.h"
#include "controls/tray_icon.h"
#include "ui/qt/status_notifier_item.h"
#include "ui/qt/xembed_tray_icon.h"

namespace wallturn::ui {

class QtTrayIconView {
public:
    // `sessionBusAddress`: the bus to offer the icon on, empty for none.
    QtTrayIconView(controls::TTrayIcon& model, controls::TApplication& application,
                   const std::string& sessionBusAddress);
    ~QtTrayIconView();
    QtTrayIconView(const QtTrayIconView&) = delete;
    QtTrayIconView& operator=(const QtTrayIconView&) = delete;

    // What the icon shows, and whether the model wants it shown.
    const QImage& Icon() const { return icon_; }
    const QString& ToolTip() const { return toolTip_; }
    bool Shown() const { return model_.Visible(); }

    // What a tray reports of the mouse; public so tests can click.
    void Activated(QSystemTrayIcon::ActivationReason reason);
    // The menu the last right click opened on this screen; null before one.
    QMenu* Menu() const { return menu_.get(); }

private:
    void Sync();
    void Place();
    QStringList MenuCaptions() const;
    void Choose(int index);
    void ShowMenu();
    controls::TTrayIcon& model_;
    controls::TApplication& application_;
    QImage icon_;
    QString toolTip_;
    StatusNotifierItem item_;
    XEmbedTrayIcon xembed_;
    std::unique_ptr<QMenu> menu_;
    // Last, so that they end first.
    controls::Signal<>::Connection itemChanged_;
    controls::Signal<>::Connection changed_;
    controls::Signal<>::Connection menuChanged_;
    controls::Signal<>::Connection popupRequested_;
};

} // namespace wallturn::ui
