#pragma once
// The tray icon as a StatusNotifierItem on the session bus: how KDE Plasma,
// waybar, XFCE's and LXQt's panels and the GNOME extensions hold icons, on
// X11 and on Wayland alike. The item is offered to every watcher that
// appears on the bus, so a panel started after the program (the usual order
// at login) or restarted shows the icon too.
#include <functional>
#include <memory>

#include "controls/signal.h"

#include <QDBusConnection>
#include <QImage>
#include <QString>
#include <QSystemTrayIcon>
#include <QTimer>

class QDBusServiceWatcher;

namespace wallturn::ui {

class StatusNotifierObject;

class StatusNotifierItem {
public:
    explicit StatusNotifierItem(const QDBusConnection& bus);
    ~StatusNotifierItem();
    StatusNotifierItem(const StatusNotifierItem&) = delete;
    StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

    // Whether there is a session bus at all.
    bool Available() const;
    void SetShown(bool shown);
    void SetAppearance(const QImage& icon, const QString& title, const QString& toolTip);

    // A watcher holds the item and has a panel: the panel shows it.
    bool Registered() const { return registered_; }
    // A watcher is on the bus and has not answered yet.
    bool Pending() const { return pending_; }

    // What the panel reports of the mouse, in the words of QSystemTrayIcon.
    std::function<void(QSystemTrayIcon::ActivationReason)> Activated;
    // Registered() or Pending() changed.
    controls::Signal<> StateChanged;

private:
    void Offer();
    void AskForPanel(int offer);
    void Withdraw();
    void SetState(bool registered, bool pending);
    void Emit(const char* signal) const;

    QDBusConnection bus_;
    QString serviceName_;
    std::unique_ptr<StatusNotifierObject> object_;
    std::unique_ptr<QDBusServiceWatcher> watcher_;
    bool shown_ = false;
    bool onBus_ = false;
    bool accepted_ = false; // by the watcher, whether or not it has a panel
    bool registered_ = false;
    bool pending_ = false;
    QTimer panelCame_;
    // Answers to an offer that a later withdrawal or offer made stale are
    // told apart by this count.
    int offers_ = 0;
};

} // namespace wallturn::ui
