#pragma once
// The tray icon as a small window docked into an X11 system tray (the
// XEmbed tray protocol of trayer, stalonetray and the older panels). The
// tray's selection is watched on the X server, so a tray that starts after
// the program, or starts again, gets the icon too; when the tray goes, the
// icon goes with it instead of being left on the root window.
#include <functional>
#include <memory>

#include <QAbstractNativeEventFilter>
#include <QImage>
#include <QString>
#include <QSystemTrayIcon>

struct xcb_connection_t;

namespace wallturn::ui {

class XEmbedIconWindow;

class XEmbedTrayIcon final : public QAbstractNativeEventFilter {
public:
    XEmbedTrayIcon();
    ~XEmbedTrayIcon() override;
    XEmbedTrayIcon(const XEmbedTrayIcon&) = delete;
    XEmbedTrayIcon& operator=(const XEmbedTrayIcon&) = delete;

    void SetShown(bool shown);
    void SetAppearance(const QImage& icon, const QString& toolTip);

    // Released buttons over the icon, in the words of QSystemTrayIcon.
    std::function<void(QSystemTrayIcon::ActivationReason)> Activated;
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void FindTray();
    void Follow();
    void Dock();
    void Undock();

    xcb_connection_t* connection_ = nullptr;
    unsigned root_ = 0;
    unsigned selection_ = 0; // _NET_SYSTEM_TRAY_S<screen>
    unsigned managerAtom_ = 0;
    unsigned opcode_ = 0; // _NET_SYSTEM_TRAY_OPCODE
    unsigned manager_ = 0;
    bool shown_ = false;
    QImage icon_;
    QString toolTip_;
    std::unique_ptr<XEmbedIconWindow> window_;
};

} // namespace wallturn::ui
