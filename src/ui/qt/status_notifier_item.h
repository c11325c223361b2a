#pragma once
// The tray icon as a StatusNotifierItem on the session bus: how KDE Plasma,
// waybar, XFCE's and LXQt's panels and the GNOME extensions hold icons, on
// X11 and on Wayland alike. The item is offered to every watcher that
// appears on the bus, so a panel started after the program (the usual order
// at login) or restarted shows the icon too.
//
// Nothing here waits for the bus on the GUI thread: the connection is made
// on a thread of its own, and every call to the bus is asynchronous. Until
// the connection is there (and where there is none), the item is simply not
// registered, which leaves the icon to an XEmbed tray.
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "controls/signal.h"

#include <QDBusConnection>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QTimer>

class QDBusPendingCallWatcher;
class QDBusServiceWatcher;

namespace wallturn::ui {

class DBusMenuObject;
class StatusNotifierObject;

class StatusNotifierItem {
public:
    // `busAddress`: the session bus, one that answered at start; empty for
    // none.
    explicit StatusNotifierItem(const std::string& busAddress);
    // May wait for the connection under way: a bus that answered at start
    // answers a connection too.
    ~StatusNotifierItem();
    StatusNotifierItem(const StatusNotifierItem&) = delete;
    StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

    // Whether the item is connected to a session bus.
    bool Available() const;
    void SetShown(bool shown);
    void SetAppearance(const QImage& icon, const QString& title, const QString& toolTip);
    // The captions of the icon's menu, which the panel draws; a change is
    // told to the panel.
    void SetMenu(const QStringList& captions);

    // A watcher holds the item and has a panel: the panel shows it.
    bool Registered() const { return registered_; }
    // A watcher is on the bus and has not answered yet.
    bool Pending() const { return pending_; }

    // What the panel reports of the mouse, in the words of QSystemTrayIcon.
    std::function<void(QSystemTrayIcon::ActivationReason)> Activated;
    // The panel opens the menu; chose the entry at this index (from 0).
    std::function<void()> MenuOpening;
    std::function<void(int index)> MenuChosen;
    // Registered() or Pending() changed.
    controls::Signal<> StateChanged;

private:
    void Connected(const QDBusConnection& bus);
    void Offer();
    void RegisterWithWatcher(int offer);
    void AskForPanel(int offer);
    void Withdraw();
    void SetState(bool registered, bool pending);
    void Emit(const char* signal) const;
    // Calls the bus asynchronously; `answered` gets the reply on this thread.
    void CallBus(const QString& service, const QString& path, const QString& interface, const QString& method,
                 const QList<QVariant>& arguments, std::function<void(QDBusPendingCallWatcher&)> answered);

    QDBusConnection bus_;
    QString serviceName_;
    std::unique_ptr<StatusNotifierObject> object_;
    std::unique_ptr<DBusMenuObject> menu_;
    // What the bus's answers and signals are delivered to; goes with the item.
    std::unique_ptr<QObject> context_;
    std::unique_ptr<QDBusServiceWatcher> watcher_;
    std::thread connecting_;
    bool shown_ = false;
    bool objectRegistered_ = false;
    bool named_ = false;    // owns serviceName_ on the bus
    bool accepted_ = false; // by the watcher, whether or not it has a panel
    bool registered_ = false;
    bool pending_ = false;
    QTimer panelCame_;
    // Answers to an offer that a later withdrawal or offer made stale are
    // told apart by this count.
    int offers_ = 0;
};

} // namespace wallturn::ui
