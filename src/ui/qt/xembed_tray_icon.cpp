#include "ui/qt/xembed_tray_icon.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

namespace wallturn::ui {

namespace {

constexpr uint32_t kRequestDock = 0; // SYSTEM_TRAY_REQUEST_DOCK
// The size of the freedesktop trays' icons.
constexpr int kIconSide = 22;

xcb_atom_t Atom(xcb_connection_t* c, const std::string& name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// Adds events to those this client already hears from a window; the
// program's other listeners keep theirs.
void Listen(xcb_connection_t* c, xcb_window_t window, uint32_t events)
{
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    if (attributes == nullptr) return; // the window is gone already
    const uint32_t mask = attributes->your_event_mask | events;
    std::free(attributes);
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
}

} // namespace

// The docked window: the icon drawn to fit whatever size the tray gives it,
// and the buttons reported when they are released over it.
class XEmbedIconWindow final : public QWidget {
public:
    explicit XEmbedIconWindow(XEmbedTrayIcon& owner)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint), owner_(owner)
    {
        setObjectName(QStringLiteral("TrayIcon"));
        // The tray's window is never the active one; the tip shows all the same.
        setAttribute(Qt::WA_AlwaysShowToolTips);
        setAttribute(Qt::WA_QuitOnClose, false);
        setMinimumSize(kIconSide, kIconSide);
        setGeometry(0, 0, kIconSide, kIconSide);
    }

    QImage icon;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        if (icon.isNull()) return;
        const int side = std::min(width(), height());
        const QImage fitted = icon.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter.drawImage((width() - fitted.width()) / 2, (height() - fitted.height()) / 2, fitted);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A press that slid off the icon is no click.
        if (!rect().contains(event->position().toPoint())) return;
        switch (event->button()) {
        case Qt::LeftButton: Report(QSystemTrayIcon::Trigger); break;
        case Qt::RightButton: Report(QSystemTrayIcon::Context); break;
        case Qt::MiddleButton: Report(QSystemTrayIcon::MiddleClick); break;
        default: break;
        }
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton) Report(QSystemTrayIcon::DoubleClick);
    }

private:
    void Report(QSystemTrayIcon::ActivationReason reason) const
    {
        if (owner_.Activated) owner_.Activated(reason);
    }
    XEmbedTrayIcon& owner_;
};

XEmbedTrayIcon::XEmbedTrayIcon()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (c == nullptr) return;
    const xcb_setup_t* setup = xcb_get_setup(c);
    // The tray of the screen the program's windows open on.
    int screenNumber = 0;
    if (const char* display = std::getenv("DISPLAY"); display != nullptr) {
        if (const char* dot = std::strrchr(display, '.'); dot != nullptr && std::strchr(dot, ':') == nullptr)
            screenNumber = std::atoi(dot + 1);
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber && screens.rem > 1; ++i) xcb_screen_next(&screens);
    if (screens.data == nullptr) return;
    connection_ = c;
    root_ = screens.data->root;
    selection_ = Atom(c, "_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber));
    managerAtom_ = Atom(c, "MANAGER");
    opcode_ = Atom(c, "_NET_SYSTEM_TRAY_OPCODE");
    // A tray that starts announces itself to the root window's listeners.
    Listen(c, root_, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    QCoreApplication::instance()->installNativeEventFilter(this);
    FindTray();
}

XEmbedTrayIcon::~XEmbedTrayIcon()
{
    if (connection_ != nullptr) QCoreApplication::instance()->removeNativeEventFilter(this);
    window_.reset();
}

void XEmbedTrayIcon::SetShown(bool shown)
{
    if (shown == shown_) return;
    shown_ = shown;
    Follow();
}

void XEmbedTrayIcon::SetAppearance(const QImage& icon, const QString& toolTip)
{
    icon_ = icon;
    toolTip_ = toolTip;
    if (!window_) return;
    window_->icon = icon_;
    window_->setToolTip(toolTip_);
    window_->update();
}

void XEmbedTrayIcon::FindTray()
{
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, selection_), nullptr);
    manager_ = owner ? owner->owner : 0;
    std::free(owner);
    // Its end is heard as the end of its window.
    if (manager_ != 0) Listen(connection_, manager_, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    xcb_flush(connection_);
}

void XEmbedTrayIcon::Follow()
{
    const bool wanted = shown_ && manager_ != 0;
    if (wanted && !window_) Dock();
    else if (!wanted && window_) Undock();
}

void XEmbedTrayIcon::Dock()
{
    window_ = std::make_unique<XEmbedIconWindow>(*this);
    window_->icon = icon_;
    window_->setToolTip(toolTip_);
    window_->show();
    // The tray maps the window once it holds it (the embedding information
    // Qt gives every window says so). Mapped on the root meanwhile it would
    // flash in the corner of the screen, and trays built on GTK would not
    // size it.
    const auto id = static_cast<xcb_window_t>(window_->winId());
    xcb_unmap_window(connection_, id);
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = manager_;
    request.type = opcode_;
    request.data.data32[0] = XCB_CURRENT_TIME;
    request.data.data32[1] = kRequestDock;
    request.data.data32[2] = id;
    xcb_send_event(connection_, 0, manager_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&request));
    xcb_flush(connection_);
}

void XEmbedTrayIcon::Undock()
{
    window_.reset();
}

bool XEmbedTrayIcon::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7f) {
    case XCB_CLIENT_MESSAGE: {
        const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
        // A tray took the selection: the old tray's icon goes, the new one gets it.
        if (client->window == root_ && client->type == managerAtom_ && client->data.data32[1] == selection_) {
            if (window_) Undock();
            FindTray();
            Follow();
        }
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto* destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
        if (manager_ != 0 && destroyed->window == manager_) {
            manager_ = 0;
            Follow();
        }
        break;
    }
    default:
        break;
    }
    return false;
}

} // namespace wallturn::ui
