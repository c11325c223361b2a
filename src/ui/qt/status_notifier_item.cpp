/*
 * Puts an icon with a menu into the desktop's panel over the session bus, by the
 * StatusNotifierItem protocol. A separate thread opens the connection and posts it to the GUI
 * thread, where a chain of asynchronous calls claims a bus name, finds the watcher, registers with
 * it and asks whether a panel is there. Offers are numbered, so that a late answer to an earlier
 * one can be told from the current one. The panel reads the properties and sends its clicks to an
 * object that answers bus messages by hand, and the clicks leave through the callbacks.
 * Withdrawing gives the name back and takes the objects off the bus.
 */
#include "ui/qt/status_notifier_item.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDBusReply>
#include <QDBusVirtualObject>
#include <QtEndian>

#include "platform/common/report_line.h"
#include "ui/qt/dbus_menu.h"

namespace {

// The icon as the item's properties carry it: ARGB pixels, 32 bits each in
// network byte order, row by row.
struct ItemPixmap {
    int width = 0;
    int height = 0;
    // Holds width * height * 4 bytes with no padding between rows: 16 by 16 pixels make 1024.
    QByteArray argb;
};

// Travels as (sa(iiay)ss), in the order of the fields. Properties puts the tool tip's words in the
// title and leaves the other fields empty.
struct ItemToolTip {
    QString iconName;
    QList<ItemPixmap> pixmaps;
    QString title;
    QString text;
};

} // namespace

// The macro specialises a Qt template and has to stand at global scope, which is why the anonymous
// namespace is closed here and opened again below.
Q_DECLARE_METATYPE(ItemPixmap)
Q_DECLARE_METATYPE(ItemToolTip)

namespace {

// Qt derives the D-Bus signature from what is written here: two ints and a byte array give (iiay).
// A change of order or type has to be made in the reading operator and in the text of introspect
// as well.
QDBusArgument& operator<<(QDBusArgument& out, const ItemPixmap& pixmap)
{
    out.beginStructure();
    out << pixmap.width << pixmap.height << pixmap.argb;
    out.endStructure();
    return out;
}

// qDBusRegisterMetaType asks for a reading operator beside the writing one, although the code here
// only sends pixmaps.
const QDBusArgument& operator>>(const QDBusArgument& in, ItemPixmap& pixmap)
{
    in.beginStructure();
    in >> pixmap.width >> pixmap.height >> pixmap.argb;
    in.endStructure();
    return in;
}

// The list in the middle goes out through the ItemPixmap operator above, one element at a time.
QDBusArgument& operator<<(QDBusArgument& out, const ItemToolTip& tip)
{
    out.beginStructure();
    out << tip.iconName << tip.pixmaps << tip.title << tip.text;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, ItemToolTip& tip)
{
    in.beginStructure();
    in >> tip.iconName >> tip.pixmaps >> tip.title >> tip.text;
    in.endStructure();
    return in;
}

// The same string serves as the watcher's bus name and as the interface of its methods, its signal
// and its property.
const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString kItemPath = QStringLiteral("/StatusNotifierItem");
// Lies below the item's own path. Offer therefore registers both objects as single nodes; with the
// sub-path option the item's object would be asked for the menu's path too.
const QString kMenuPath = QStringLiteral("/StatusNotifierItem/Menu");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kBusService = QStringLiteral("org.freedesktop.DBus");
const QString kBusPath = QStringLiteral("/org/freedesktop/DBus");
// Known inside this process only, not on the bus. The thread that connects and the destructor that
// disconnects must use the same name.
const QString kConnectionName = QStringLiteral("wallturn-tray");
// RequestName's flag and answer, as the bus defines them.
constexpr uint kDoNotQueue = 4;
constexpr uint kPrimaryOwner = 1;
// Comes when this connection holds the name already, as when Offer asked twice before the first
// answer was in. It counts as success, like kPrimaryOwner.
constexpr uint kAlreadyOwner = 4;

// Gives no pixmaps for a null icon, else three. The proportions are kept, so a 64 by 32 icon
// becomes 16 by 8, 22 by 11 and 32 by 16; the size sent is therefore taken from the scaled image
// and not from `side`.
QList<ItemPixmap> PixmapsOf(const QImage& icon)
{
    if (icon.isNull()) return {};
    // Panels pick the size nearest to their own; these are the usual ones.
    QList<ItemPixmap> pixmaps;
    for (const int side : {16, 22, 32}) {
        // Both branches end in Format_ARGB32, one 32-bit word for a pixel, which the loop below
        // relies on when it reads a row as quint32.
        const QImage scaled = icon.width() == side && icon.height() == side
            ? icon.convertToFormat(QImage::Format_ARGB32)
            : icon.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                  .convertToFormat(QImage::Format_ARGB32);
        ItemPixmap pixmap{scaled.width(), scaled.height(), {}};
        pixmap.argb.resize(static_cast<qsizetype>(scaled.width()) * scaled.height() * 4);
        auto* out = reinterpret_cast<uchar*>(pixmap.argb.data());
        for (int y = 0; y < scaled.height(); ++y) {
            const auto* row = reinterpret_cast<const quint32*>(scaled.constScanLine(y));
            // QImage keeps a pixel as the number 0xAARRGGBB in the machine's own byte order.
            // Writing it big-endian gives A, R, G, B on any machine: 0x80FF0000 goes out as the
            // bytes 80 FF 00 00.
            for (int x = 0; x < scaled.width(); ++x, out += 4) qToBigEndian(row[x], out);
        }
        pixmaps.push_back(pixmap);
    }
    return pixmaps;
}

} // namespace

namespace wallturn::ui {

// The object the panel talks to: the item's properties, its methods and its
// signals, answered by hand (no generated adaptor).
class StatusNotifierObject final : public QDBusVirtualObject {
public:
    // SetAppearance fills the icon and the two texts, also before the object is on the bus; they
    // are read at the time a panel asks.
    QImage icon;
    QString title;
    QString toolTip;
    std::function<void(QSystemTrayIcon::ActivationReason)> activated;

    // Written by hand and checked by nothing: the types here must agree with the values in
    // Properties and the stream operators, and the methods with the names handleMessage knows.
    QString introspect(const QString&) const override
    {
        return QStringLiteral(
            "<interface name=\"org.kde.StatusNotifierItem\">"
            "<property name=\"Category\" type=\"s\" access=\"read\"/>"
            "<property name=\"Id\" type=\"s\" access=\"read\"/>"
            "<property name=\"Title\" type=\"s\" access=\"read\"/>"
            "<property name=\"Status\" type=\"s\" access=\"read\"/>"
            "<property name=\"WindowId\" type=\"i\" access=\"read\"/>"
            "<property name=\"IconName\" type=\"s\" access=\"read\"/>"
            "<property name=\"IconPixmap\" type=\"a(iiay)\" access=\"read\"/>"
            "<property name=\"OverlayIconName\" type=\"s\" access=\"read\"/>"
            "<property name=\"OverlayIconPixmap\" type=\"a(iiay)\" access=\"read\"/>"
            "<property name=\"AttentionIconName\" type=\"s\" access=\"read\"/>"
            "<property name=\"AttentionIconPixmap\" type=\"a(iiay)\" access=\"read\"/>"
            "<property name=\"AttentionMovieName\" type=\"s\" access=\"read\"/>"
            "<property name=\"ToolTip\" type=\"(sa(iiay)ss)\" access=\"read\"/>"
            "<property name=\"ItemIsMenu\" type=\"b\" access=\"read\"/>"
            "<property name=\"Menu\" type=\"o\" access=\"read\"/>"
            "<method name=\"Activate\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
            "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>"
            "<method name=\"SecondaryActivate\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
            "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>"
            "<method name=\"ContextMenu\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
            "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>"
            "<method name=\"Scroll\"><arg name=\"delta\" type=\"i\" direction=\"in\"/>"
            "<arg name=\"orientation\" type=\"s\" direction=\"in\"/></method>"
            "<method name=\"ProvideXdgActivationToken\"><arg name=\"token\" type=\"s\" direction=\"in\"/></method>"
            "<signal name=\"NewTitle\"/><signal name=\"NewIcon\"/><signal name=\"NewAttentionIcon\"/>"
            "<signal name=\"NewOverlayIcon\"/><signal name=\"NewToolTip\"/>"
            "<signal name=\"NewStatus\"><arg name=\"status\" type=\"s\"/></signal>"
            "</interface>");
    }

    // True tells Qt that the message has been dealt with, reply included; on false Qt answers the
    // caller with an error itself. A branch that returns true must therefore have sent something.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.type() != QDBusMessage::MethodCallMessage) return false;
        if (message.interface() == kPropertiesInterface) return AnswerProperties(message, connection);
        // D-Bus lets a caller leave the interface out; such a call is taken as meant for the item.
        if (!message.interface().isEmpty() && message.interface() != kItemInterface) return false;
        const QString& member = message.member();
        if (member == QLatin1String("Activate")) Report(QSystemTrayIcon::Trigger);
        else if (member == QLatin1String("SecondaryActivate")) Report(QSystemTrayIcon::MiddleClick);
        else if (member == QLatin1String("ContextMenu")) Report(QSystemTrayIcon::Context);
        else if (member != QLatin1String("Scroll") && member != QLatin1String("ProvideXdgActivationToken"))
            return false;
        // Scroll and the activation token get this empty reply too, though nothing is done with
        // them. For a click the callback has already run by now, so the panel's call stays open
        // for as long as the callback takes.
        connection.send(message.createReply());
        return true;
    }

private:
    void Report(QSystemTrayIcon::ActivationReason reason) const
    {
        if (activated) activated(reason);
    }

    // Built afresh for each call from the current fields, so there is no copy to keep in step. The
    // icon is scaled anew each time, even when a single other property was asked for.
    QVariantMap Properties() const
    {
        const QList<ItemPixmap> none;
        return {
            {QStringLiteral("Category"), QStringLiteral("ApplicationStatus")},
            {QStringLiteral("Id"), QCoreApplication::applicationName()},
            {QStringLiteral("Title"), title},
            {QStringLiteral("Status"), QStringLiteral("Active")},
            {QStringLiteral("WindowId"), 0},
            {QStringLiteral("IconName"), QString()},
            {QStringLiteral("IconPixmap"), QVariant::fromValue(PixmapsOf(icon))},
            {QStringLiteral("OverlayIconName"), QString()},
            {QStringLiteral("OverlayIconPixmap"), QVariant::fromValue(none)},
            {QStringLiteral("AttentionIconName"), QString()},
            {QStringLiteral("AttentionIconPixmap"), QVariant::fromValue(none)},
            {QStringLiteral("AttentionMovieName"), QString()},
            {QStringLiteral("ToolTip"), QVariant::fromValue(ItemToolTip{QString(), {}, toolTip, QString()})},
            // A click is a click; the menu is the right button's.
            {QStringLiteral("ItemIsMenu"), false},
            {QStringLiteral("Menu"), QVariant::fromValue(QDBusObjectPath(kMenuPath))},
        };
    }

    bool AnswerProperties(const QDBusMessage& message, const QDBusConnection& connection) const
    {
        const QList<QVariant> args = message.arguments();
        // value() gives an invalid QVariant past the end of the list, so a call without arguments
        // yields an empty name and is treated as one for the item's interface.
        const QString interface = args.value(0).toString();
        if (!interface.isEmpty() && interface != kItemInterface) {
            connection.send(message.createErrorReply(QDBusError::UnknownInterface, interface));
            return true;
        }
        const QVariantMap all = Properties();
        if (message.member() == QLatin1String("GetAll")) {
            connection.send(message.createReply(QVariant::fromValue(all)));
        } else if (message.member() == QLatin1String("Get")) {
            // Get has to answer with a variant, hence the QDBusVariant around the value found; in
            // GetAll's map the values are wrapped as variants already.
            const auto found = all.find(args.value(1).toString());
            if (found == all.end())
                connection.send(message.createErrorReply(QDBusError::UnknownProperty, args.value(1).toString()));
            else
                connection.send(message.createReply(QVariant::fromValue(QDBusVariant(found.value()))));
        } else {
            // Set ends here, since the properties can only be read.
            connection.send(message.createErrorReply(QDBusError::PropertyReadOnly, message.member()));
        }
        return true;
    }
};

// bus_ starts under a name that no connection is opened with, so Available() is false until
// Connected puts the real one in its place. The process id keeps the service names of two
// processes apart: process 4321 asks for org.kde.StatusNotifierItem-4321-1.
StatusNotifierItem::StatusNotifierItem(const std::string& busAddress)
    : bus_(QStringLiteral("wallturn-no-bus")),
      serviceName_(QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(QCoreApplication::applicationPid())),
      object_(std::make_unique<StatusNotifierObject>()), menu_(std::make_unique<DBusMenuObject>()),
      context_(std::make_unique<QObject>())
{
    // Without these registrations Qt could not put values of the three types into a message.
    qDBusRegisterMetaType<ItemPixmap>();
    qDBusRegisterMetaType<QList<ItemPixmap>>();
    qDBusRegisterMetaType<ItemToolTip>();
    // The callbacks are looked up at the time of the event, so the owner may set them after
    // construction.
    object_->activated = [this](QSystemTrayIcon::ActivationReason reason) {
        if (Activated) Activated(reason);
    };
    menu_->opening = [this] {
        if (MenuOpening) MenuOpening();
    };
    menu_->chosen = [this](int index) {
        if (MenuChosen) MenuChosen(index);
    };
    // With no address there is no thread and bus_ stays unconnected; SetShown then just remembers
    // the wish.
    if (busAddress.empty()) return;
    // Qt connects and says hello to the bus before it returns: not on the
    // GUI thread. The destructor waits for this thread, so the context is
    // there when the connection is handed over; a connection that comes
    // after the context went is dropped with the posted call.
    QObject* context = context_.get();
    const QString address = QString::fromStdString(busAddress);
    connecting_ = std::thread([this, context, address] {
        const QDBusConnection bus = QDBusConnection::connectToBus(address, kConnectionName);
        // Queued on the context, so Connected runs in the thread that built the item, and bus_ is
        // not touched from this one.
        QMetaObject::invokeMethod(context, [this, bus] { Connected(bus); }, Qt::QueuedConnection);
    });
}

// The order matters. The name is given back while the connection still stands, the thread is
// joined before the context it posts to is destroyed, and destroying the context ends the pending
// answers and connections whose lambdas hold `this`. Withdraw may still call StateChanged from
// here.
StatusNotifierItem::~StatusNotifierItem()
{
    Withdraw();
    // Noted before the join, after which joinable() is false. The named connection may exist even
    // if Connected never ran, so the thread having been started is what decides about
    // disconnecting.
    const bool connecting = connecting_.joinable();
    if (connecting) connecting_.join();
    watcher_.reset();
    context_.reset();
    // The watcher sees the connection go, and with it the item's name.
    if (connecting) QDBusConnection::disconnectFromBus(kConnectionName);
}

// Runs once the connecting thread is done, whether it succeeded or not. The watcher's coming and
// going is subscribed to before the first offer is made.
void StatusNotifierItem::Connected(const QDBusConnection& bus)
{
    if (!bus.isConnected()) {
        qWarning("wallturn: the tray icon cannot reach the session bus: %s",
                 platform::ReportLine(bus.lastError().message().toStdString()).c_str());
        return;
    }
    bus_ = bus;
    watcher_ = std::make_unique<QDBusServiceWatcher>(kWatcherService, bus_, QDBusServiceWatcher::WatchForOwnerChange);
    // A panel that comes to a watcher already there: the watcher says so,
    // and the answer is asked for again (a timer's slot takes the signal,
    // there being no slot of this class's own). The signal is taken from
    // any sender: naming the watcher would have Qt look up its owner first,
    // waiting for the bus.
    panelCame_.setSingleShot(true);
    // Fires on the next turn of the event loop; several signals before then restart the timer and
    // lead to one question.
    panelCame_.setInterval(0);
    QObject::connect(&panelCame_, &QTimer::timeout, context_.get(), [this] {
        // Accepted but not registered means that the watcher holds the item and no panel was
        // there. Before acceptance nothing needs asking, as the running offer puts the question
        // itself.
        if (accepted_ && !registered_) AskForPanel(offers_);
    });
    bus_.connect(QString(), kWatcherPath, kWatcherService, QStringLiteral("StatusNotifierHostRegistered"), &panelCame_,
                 SLOT(start()));
    // A new watcher knows nothing of the items the last one held.
    QObject::connect(watcher_.get(), &QDBusServiceWatcher::serviceOwnerChanged, context_.get(),
                     [this](const QString&, const QString&, const QString& newOwner) {
                         // Runs when the watcher goes as well as when one comes. With an empty
                         // newOwner the item just counts as not shown until the next watcher
                         // appears.
                         accepted_ = false;
                         SetState(false, false);
                         if (!newOwner.isEmpty() && shown_) Offer();
                     });
    if (shown_) Offer();
}

// Tells whether the bus is reached, not whether a panel shows the icon; that is registered_.
bool StatusNotifierItem::Available() const
{
    return bus_.isConnected();
}

// Before the connection is there the wish is only stored, and Connected acts on it.
void StatusNotifierItem::SetShown(bool shown)
{
    if (shown == shown_) return;
    shown_ = shown;
    if (!Available()) return;
    if (shown) Offer();
    else Withdraw();
}

void StatusNotifierItem::SetAppearance(const QImage& icon, const QString& title, const QString& toolTip)
{
    const bool newIcon = icon != object_->icon;
    const bool newTitle = title != object_->title;
    const bool newTip = toolTip != object_->toolTip;
    object_->icon = icon;
    object_->title = title;
    object_->toolTip = toolTip;
    // Without the name no panel has been told of the item, and one that hears of it later reads
    // the values just stored.
    if (!named_) return;
    if (newIcon) Emit("NewIcon");
    if (newTitle) Emit("NewTitle");
    if (newTip) Emit("NewToolTip");
}

void StatusNotifierItem::SetMenu(const QStringList& captions)
{
    // SetEntries stands first so that the captions are stored even while the item has no name; the
    // signal is sent only when it returns true and the name is held.
    if (menu_->SetEntries(captions) && named_) QDBusConnection(bus_).send(menu_->LayoutUpdated(kMenuPath));
}

// Sends the call without waiting and hands the reply, or the error, to `answered` from the event
// loop. The pending call belongs to the context, so after the destructor has reset that,
// `answered` no longer runs.
void StatusNotifierItem::CallBus(const QString& service, const QString& path, const QString& interface,
                                 const QString& method, const QList<QVariant>& arguments,
                                 std::function<void(QDBusPendingCallWatcher&)> answered)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    auto* answer = new QDBusPendingCallWatcher(bus_.asyncCall(call), context_.get());
    QObject::connect(answer, &QDBusPendingCallWatcher::finished, context_.get(),
                     [answered = std::move(answered)](QDBusPendingCallWatcher* reply) {
                         // Deletion waits for the event loop, so the reply is still valid in the
                         // call that follows.
                         reply->deleteLater();
                         answered(*reply);
                     });
}

// Starts an offer, or starts over for a new watcher. A name already held is kept and only the
// registration is repeated; otherwise the objects go onto the bus first, so that they can answer
// as soon as the name leads to them.
void StatusNotifierItem::Offer()
{
    // Each callback keeps this number and compares it with offers_, which moves on with every
    // Offer and Withdraw.
    const int offer = ++offers_;
    accepted_ = false;
    if (named_) {
        RegisterWithWatcher(offer);
        return;
    }
    // The name is the item's address for the panel; the object answers there.
    if (!objectRegistered_) {
        objectRegistered_ = bus_.registerVirtualObject(kItemPath, object_.get(),
                                                       QDBusConnection::VirtualObjectRegisterOption::SingleNode);
        // The menu is there before any panel hears of the item.
        if (objectRegistered_ && !bus_.registerVirtualObject(kMenuPath, menu_.get(),
                                                             QDBusConnection::VirtualObjectRegisterOption::SingleNode))
            qWarning("wallturn: the tray icon's menu could not be put on the session bus: %s",
                     platform::ReportLine(bus_.lastError().message().toStdString()).c_str());
    }
    if (!objectRegistered_) {
        qWarning("wallturn: the tray icon could not be put on the session bus: %s",
                 platform::ReportLine(bus_.lastError().message().toStdString()).c_str());
        return;
    }
    SetState(false, true);
    // With kDoNotQueue a name held by someone else is refused at once, instead of this connection
    // being put in line for it.
    CallBus(kBusService, kBusPath, kBusService, QStringLiteral("RequestName"),
            {serviceName_, QVariant::fromValue(kDoNotQueue)}, [this, offer](QDBusPendingCallWatcher& reply) {
                const QDBusReply<uint> owner = reply;
                if (!owner.isValid() || (owner.value() != kPrimaryOwner && owner.value() != kAlreadyOwner)) {
                    qWarning("wallturn: the tray icon could not be put on the session bus: %s",
                             platform::ReportLine(owner.isValid() ? "its name is taken"
                                                                  : owner.error().message().toStdString())
                                 .c_str());
                    // A newer offer has set its own state, which a late refusal must not
                    // overwrite.
                    if (offer == offers_) SetState(false, false);
                    return;
                }
                // Set before the number is compared, because the bus has granted the name
                // whichever offer asked. Shown, hidden and shown again before the first answer
                // gives offers 1 and 3: the answer to 1 only notes the name, and the answer to 3,
                // kAlreadyOwner, goes on to register.
                named_ = true;
                // Withdrawn while the name was asked for: given back at once.
                if (offer != offers_ || !shown_) {
                    if (!shown_) Withdraw();
                    return;
                }
                RegisterWithWatcher(offer);
            });
}

// Needs the name to be held, since that is what the watcher is given. The watcher's presence is
// asked first, so that a desktop without one leaves the item quietly unshown instead of warning of
// a refusal; watcher_ brings a new offer when one appears.
void StatusNotifierItem::RegisterWithWatcher(int offer)
{
    SetState(false, true);
    CallBus(kBusService, kBusPath, kBusService, QStringLiteral("NameHasOwner"), {kWatcherService},
            [this, offer](QDBusPendingCallWatcher& reply) {
                if (offer != offers_) return;
                const QDBusReply<bool> watcherThere = reply;
                if (!watcherThere.isValid() || !watcherThere.value()) {
                    SetState(false, false);
                    return;
                }
                CallBus(kWatcherService, kWatcherPath, kWatcherService, QStringLiteral("RegisterStatusNotifierItem"),
                        {serviceName_}, [this, offer](QDBusPendingCallWatcher& registered) {
                            if (offer != offers_) return;
                            if (registered.isError()) {
                                qWarning("wallturn: the panel's watcher refused the tray icon: %s",
                                         platform::ReportLine(registered.error().message().toStdString()).c_str());
                                SetState(false, false);
                                return;
                            }
                            // Accepted is not yet shown: registered_ waits for the answer about
                            // the panel, and the item stays pending until then.
                            accepted_ = true;
                            AskForPanel(offer);
                        });
            });
}

// Used at the end of an offer and again from panelCame_, which passes the current number and
// starts no new offer.
void StatusNotifierItem::AskForPanel(int offer)
{
    // A watcher may run with no panel to show its items (a desktop's daemon
    // left over in another desktop's session); the icon is shown only where
    // a panel is there to show it.
    CallBus(kWatcherService, kWatcherPath, kPropertiesInterface, QStringLiteral("Get"),
            {kWatcherService, QStringLiteral("IsStatusNotifierHostRegistered")},
            [this, offer](QDBusPendingCallWatcher& reply) {
                if (offer != offers_) return;
                const QDBusReply<QDBusVariant> panel = reply;
                // A watcher that cannot say is taken at its word that it shows items.
                SetState(!panel.isValid() || panel.value().variant().toBool(), false);
            });
}

// May be called in any state, also twice. While RequestName is unanswered there is no name to
// release; its callback then finds shown_ false and calls this again.
void StatusNotifierItem::Withdraw()
{
    // Makes the answers still under way stale, so that none of them can show the item again.
    ++offers_;
    accepted_ = false;
    if (named_) {
        // The watcher sees the name go and drops the item.
        QDBusMessage release = QDBusMessage::createMethodCall(kBusService, kBusPath, kBusService,
                                                              QStringLiteral("ReleaseName"));
        release << serviceName_;
        bus_.send(release);
        named_ = false;
    }
    if (objectRegistered_) {
        bus_.unregisterObject(kMenuPath);
        bus_.unregisterObject(kItemPath);
        objectRegistered_ = false;
    }
    SetState(false, false);
}

// Three pairs are in use: (false, true) while an offer is under way, (true, false) once shown,
// (false, false) otherwise. Equal states return early, so StateChanged runs on real changes only,
// and both fields are set before it is called.
void StatusNotifierItem::SetState(bool registered, bool pending)
{
    if (registered == registered_ && pending == pending_) return;
    registered_ = registered;
    pending_ = pending;
    StateChanged();
}

// For signals without arguments, which say that something changed; the panel fetches the new value
// through the properties.
void StatusNotifierItem::Emit(const char* signal) const
{
    QDBusConnection(bus_).send(QDBusMessage::createSignal(kItemPath, kItemInterface, QString::fromLatin1(signal)));
}

} // namespace wallturn::ui
