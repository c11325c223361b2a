/*
 * Answers a panel's D-Bus calls about a one-level menu built from a list of captions.
 * handleMessage passes each call to Answer, which picks a method by interface and member; that
 * method checks the argument signature before it reads anything, then builds a reply or an error.
 * Id 0 stands for the menu itself and id n for the caption at index n - 1, a numbering that all
 * the methods share. SetEntries replaces the captions and moves the revision on, which GetLayout
 * and LayoutUpdated report. Clicks and the menu's opening leave through the `chosen` and `opening`
 * callbacks, which run before the reply is sent.
 */
#include "ui/qt/dbus_menu.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusVariant>

namespace {

// An entry and the entries under it, as GetLayout gives them.
struct MenuNode {
    int id = 0;
    QVariantMap properties;
    // Children travel as variants because a D-Bus signature cannot describe a type that contains
    // itself; each variant holds another MenuNode.
    QList<QDBusVariant> children;
};

// One element of GetGroupProperties' reply, (ia{sv}) on the bus.
struct EntryProperties {
    int id = 0;
    QVariantMap properties;
};

// One element of EventGroup's argument, (isvu) on the bus. Only the id and the event id are acted
// on, but all four fields must be there for the structure to be read.
struct MenuEvent {
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};

} // namespace

// The macro has to be used outside any namespace, so the unnamed one is closed here and opened
// again below.
Q_DECLARE_METATYPE(MenuNode)
Q_DECLARE_METATYPE(EntryProperties)
Q_DECLARE_METATYPE(MenuEvent)

namespace {

// The order of the fields makes the wire signature, here (ia{sv}av), and has to agree with the
// type that introspect declares for the layout.
QDBusArgument& operator<<(QDBusArgument& out, const MenuNode& node)
{
    out.beginStructure();
    out << node.id << node.properties << node.children;
    out.endStructure();
    return out;
}

// Nodes are only sent here, but qDBusRegisterMetaType needs both operators for a type. The fields
// are read in the order they are written.
const QDBusArgument& operator>>(const QDBusArgument& in, MenuNode& node)
{
    in.beginStructure();
    in >> node.id >> node.properties >> node.children;
    in.endStructure();
    return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const EntryProperties& entry)
{
    out.beginStructure();
    out << entry.id << entry.properties;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, EntryProperties& entry)
{
    in.beginStructure();
    in >> entry.id >> entry.properties;
    in.endStructure();
    return in;
}

// Needed for registering the type, although events only ever arrive.
QDBusArgument& operator<<(QDBusArgument& out, const MenuEvent& event)
{
    out.beginStructure();
    out << event.id << event.eventId << event.data << event.timestamp;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, MenuEvent& event)
{
    in.beginStructure();
    in >> event.id >> event.eventId >> event.data >> event.timestamp;
    in.endStructure();
    return in;
}

const QString kMenuInterface = QStringLiteral("com.canonical.dbusmenu");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// The menu's access letter is marked with "_" on the bus, where "&" is an
// ordinary character.
QString BusLabel(const QString& caption)
{
    QString label;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar c = caption[i];
        // A mark needs a character after it, so a lone "&" at the end falls through and is kept.
        // "&Open" becomes "_Open", and "A && B" becomes "A & B", because the second "&" is added
        // without an underscore.
        if (c == QLatin1Char('&') && i + 1 < caption.size()) {
            ++i;
            if (caption[i] != QLatin1Char('&')) label += QLatin1Char('_');
            label += caption[i];
        } else if (c == QLatin1Char('_')) {
            // Doubled, so that the panel shows an underscore instead of taking it for the access
            // mark: "my_file" becomes "my__file".
            label += QStringLiteral("__");
        } else {
            label += c;
        }
    }
    return label;
}

QDBusMessage InvalidArguments(const QDBusMessage& message, const QString& why)
{
    return message.createErrorReply(QDBusError::InvalidArgs, why);
}

} // namespace

namespace wallturn::ui {

DBusMenuObject::DBusMenuObject()
{
    // QtDBus can marshal a custom type only once it is registered, so this comes before any reply
    // can be built. Registering an element type does not cover a list of it, hence the separate
    // lines for the lists.
    qDBusRegisterMetaType<MenuNode>();
    qDBusRegisterMetaType<EntryProperties>();
    qDBusRegisterMetaType<QList<EntryProperties>>();
    qDBusRegisterMetaType<MenuEvent>();
    qDBusRegisterMetaType<QList<MenuEvent>>();
    qDBusRegisterMetaType<QList<int>>();
}

bool DBusMenuObject::SetEntries(const QStringList& captions)
{
    // An unchanged list keeps its revision, so a caller can use the result to decide whether
    // LayoutUpdated needs sending.
    if (captions == captions_) return false;
    captions_ = captions;
    ++revision_;
    return true;
}

QDBusMessage DBusMenuObject::LayoutUpdated(const QString& path) const
{
    QDBusMessage signal = QDBusMessage::createSignal(path, kMenuInterface, QStringLiteral("LayoutUpdated"));
    // The arguments go out as "ui": the unsigned revision, then the id of the entry whose layout
    // changed. 0 is the menu itself, so the whole layout is to be read again.
    signal << revision_ << 0;
    return signal;
}

QString DBusMenuObject::introspect(const QString&) const
{
    // The argument types in this text must stay in step with the signature checks in the methods
    // and with the fields the stream operators write; nothing compares them at build time.
    return QStringLiteral(
        "<interface name=\"com.canonical.dbusmenu\">"
        "<property name=\"Version\" type=\"u\" access=\"read\"/>"
        "<property name=\"TextDirection\" type=\"s\" access=\"read\"/>"
        "<property name=\"Status\" type=\"s\" access=\"read\"/>"
        "<property name=\"IconThemePath\" type=\"as\" access=\"read\"/>"
        "<method name=\"GetLayout\"><arg name=\"parentId\" type=\"i\" direction=\"in\"/>"
        "<arg name=\"recursionDepth\" type=\"i\" direction=\"in\"/>"
        "<arg name=\"propertyNames\" type=\"as\" direction=\"in\"/>"
        "<arg name=\"revision\" type=\"u\" direction=\"out\"/>"
        "<arg name=\"layout\" type=\"(ia{sv}av)\" direction=\"out\"/></method>"
        "<method name=\"GetGroupProperties\"><arg name=\"ids\" type=\"ai\" direction=\"in\"/>"
        "<arg name=\"propertyNames\" type=\"as\" direction=\"in\"/>"
        "<arg name=\"properties\" type=\"a(ia{sv})\" direction=\"out\"/></method>"
        "<method name=\"GetProperty\"><arg name=\"id\" type=\"i\" direction=\"in\"/>"
        "<arg name=\"name\" type=\"s\" direction=\"in\"/><arg name=\"value\" type=\"v\" direction=\"out\"/></method>"
        "<method name=\"Event\"><arg name=\"id\" type=\"i\" direction=\"in\"/>"
        "<arg name=\"eventId\" type=\"s\" direction=\"in\"/><arg name=\"data\" type=\"v\" direction=\"in\"/>"
        "<arg name=\"timestamp\" type=\"u\" direction=\"in\"/></method>"
        "<method name=\"EventGroup\"><arg name=\"events\" type=\"a(isvu)\" direction=\"in\"/>"
        "<arg name=\"idErrors\" type=\"ai\" direction=\"out\"/></method>"
        "<method name=\"AboutToShow\"><arg name=\"id\" type=\"i\" direction=\"in\"/>"
        "<arg name=\"needUpdate\" type=\"b\" direction=\"out\"/></method>"
        "<method name=\"AboutToShowGroup\"><arg name=\"ids\" type=\"ai\" direction=\"in\"/>"
        "<arg name=\"updatesNeeded\" type=\"ai\" direction=\"out\"/>"
        "<arg name=\"idErrors\" type=\"ai\" direction=\"out\"/></method>"
        "<signal name=\"ItemsPropertiesUpdated\"><arg name=\"updatedProps\" type=\"a(ia{sv})\"/>"
        "<arg name=\"removedProps\" type=\"a(ias)\"/></signal>"
        "<signal name=\"LayoutUpdated\"><arg name=\"revision\" type=\"u\"/><arg name=\"parent\" type=\"i\"/></signal>"
        "<signal name=\"ItemActivationRequested\"><arg name=\"id\" type=\"i\"/>"
        "<arg name=\"timestamp\" type=\"u\"/></signal>"
        "</interface>");
}

bool DBusMenuObject::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    // Returning false leaves the message to QtDBus, as not handled here.
    if (message.type() != QDBusMessage::MethodCallMessage) return false;
    const QDBusMessage answer = Answer(message);
    // A default-constructed QDBusMessage is of type InvalidMessage, which is how Answer says that
    // it does not know the interface or the member.
    if (answer.type() == QDBusMessage::InvalidMessage) return false;
    // A caller that asked for no reply gets none; the call still acts.
    if (!message.isReplyRequired()) return true;
    QDBusConnection(connection).send(answer);
    return true;
}

QDBusMessage DBusMenuObject::Answer(const QDBusMessage& message)
{
    // Tested first, since the next line turns away every named interface but the menu's own.
    if (message.interface() == kPropertiesInterface) return MenuProperties(message);
    // D-Bus lets a caller leave the interface out; such a call is matched by its member name
    // alone.
    if (!message.interface().isEmpty() && message.interface() != kMenuInterface) return {};
    const QString& member = message.member();
    if (member == QLatin1String("GetLayout")) return GetLayout(message);
    if (member == QLatin1String("GetGroupProperties")) return GetGroupProperties(message);
    if (member == QLatin1String("GetProperty")) return GetProperty(message);
    if (member == QLatin1String("Event")) return Event(message);
    if (member == QLatin1String("EventGroup")) return EventGroup(message);
    if (member == QLatin1String("AboutToShow")) return AboutToShow(message);
    if (member == QLatin1String("AboutToShowGroup")) return AboutToShowGroup(message);
    return {};
}

// The id must have passed Known: captions_.at requires a valid index, and id 3 reads index 2.
QVariantMap DBusMenuObject::PropertiesOf(int id, const QStringList& names) const
{
    QVariantMap all;
    if (id == 0) {
        all.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    } else {
        all.insert(QStringLiteral("label"), BusLabel(captions_.at(id - 1)));
        all.insert(QStringLiteral("enabled"), true);
        all.insert(QStringLiteral("visible"), true);
    }
    // An empty list of names asks for everything. Otherwise names the entry does not have are
    // skipped without an error, so the result may be empty.
    if (names.isEmpty()) return all;
    QVariantMap named;
    for (const QString& name : names)
        if (all.contains(name)) named.insert(name, all.value(name));
    return named;
}

QDBusMessage DBusMenuObject::GetLayout(const QDBusMessage& message) const
{
    // The signature check makes sure that there are exactly three arguments of the right types, so
    // the at() calls below cannot run past the end.
    if (message.signature() != QLatin1String("iias")) return InvalidArguments(message, QStringLiteral("expected iias"));
    const QList<QVariant> args = message.arguments();
    const int parent = args.at(0).toInt();
    const int depth = args.at(1).toInt();
    const QStringList names = args.at(2).toStringList();
    if (!Known(parent)) return InvalidArguments(message, QStringLiteral("no such entry"));
    MenuNode node{parent, PropertiesOf(parent, names), {}};
    // One level: only the menu itself has entries under it.
    if (parent == 0 && depth != 0) {
        // Any depth but 0, negative ones included, gives the same single level. With two captions
        // the children get ids 1 and 2, and their own child lists stay empty.
        for (int id = 1; id <= captions_.size(); ++id)
            node.children.push_back(QDBusVariant(QVariant::fromValue(MenuNode{id, PropertiesOf(id, names), {}})));
    }
    // The reply has two separate arguments, "u" and the node's structure, so revision_ has to stay
    // unsigned to match the declared type.
    return message.createReply(QList<QVariant>{QVariant::fromValue(revision_), QVariant::fromValue(node)});
}

QDBusMessage DBusMenuObject::GetGroupProperties(const QDBusMessage& message) const
{
    if (message.signature() != QLatin1String("aias")) return InvalidArguments(message, QStringLiteral("expected aias"));
    // A list of integers arrives as a QDBusArgument still to be unpacked, so it takes qdbus_cast,
    // where a string list can be read straight from the QVariant.
    const QList<int> ids = qdbus_cast<QList<int>>(message.arguments().at(0));
    const QStringList names = message.arguments().at(1).toStringList();
    QList<EntryProperties> entries;
    // Entries the menu does not have are left out, as a panel that asks
    // after an old layout expects.
    for (const int id : ids)
        if (Known(id)) entries.push_back({id, PropertiesOf(id, names)});
    return message.createReply(QVariant::fromValue(entries));
}

QDBusMessage DBusMenuObject::GetProperty(const QDBusMessage& message) const
{
    if (message.signature() != QLatin1String("is")) return InvalidArguments(message, QStringLiteral("expected is"));
    const int id = message.arguments().at(0).toInt();
    const QString name = message.arguments().at(1).toString();
    if (!Known(id)) return InvalidArguments(message, QStringLiteral("no such entry"));
    // All properties are fetched, so that a name the entry lacks can be told apart and answered
    // with an error.
    const QVariantMap properties = PropertiesOf(id, {});
    if (!properties.contains(name)) return InvalidArguments(message, QStringLiteral("no such property"));
    // The declared result is a variant; without the QDBusVariant wrapper a label would go out as a
    // plain string, "s" instead of "v".
    return message.createReply(QVariant::fromValue(QDBusVariant(properties.value(name))));
}

// The result tells only whether the id exists, not whether anything happened: any other event on a
// known entry, or a click on id 0, is accepted and ignored. A "clicked" on id 1 calls chosen(0),
// provided a callback is set.
bool DBusMenuObject::Click(int id, const QString& eventId)
{
    if (!Known(id)) return false;
    // Hovering, opening and closing ask for nothing.
    if (id != 0 && eventId == QLatin1String("clicked") && chosen) chosen(id - 1);
    return true;
}

QDBusMessage DBusMenuObject::Event(const QDBusMessage& message)
{
    if (message.signature() != QLatin1String("isvu")) return InvalidArguments(message, QStringLiteral("expected isvu"));
    if (!Click(message.arguments().at(0).toInt(), message.arguments().at(1).toString()))
        return InvalidArguments(message, QStringLiteral("no such entry"));
    return message.createReply();
}

QDBusMessage DBusMenuObject::EventGroup(const QDBusMessage& message)
{
    // The whole array's type is checked once, so every event in it has the four fields the
    // extraction reads.
    if (message.signature() != QLatin1String("a(isvu)"))
        return InvalidArguments(message, QStringLiteral("expected a(isvu)"));
    const QList<MenuEvent> events = qdbus_cast<QList<MenuEvent>>(message.arguments().at(0));
    QList<int> unknown;
    // Events run in the order given, and an unknown id does not stop those after it.
    for (const MenuEvent& event : events)
        if (!Click(event.id, event.eventId)) unknown.push_back(event.id);
    // The call fails only when no event found its entry. In a menu of three, ids 1 and 9 click the
    // first entry and return 9 as an error, while 8 and 9 together get an error reply; an empty
    // group succeeds with an empty list.
    if (!events.isEmpty() && unknown.size() == events.size())
        return InvalidArguments(message, QStringLiteral("no such entry"));
    return message.createReply(QVariant::fromValue(unknown));
}

QDBusMessage DBusMenuObject::AboutToShow(const QDBusMessage& message)
{
    if (message.signature() != QLatin1String("i")) return InvalidArguments(message, QStringLiteral("expected i"));
    const int id = message.arguments().at(0).toInt();
    if (!Known(id)) return InvalidArguments(message, QStringLiteral("no such entry"));
    // Runs before the reply is built, so captions that the callback sets are already in place when
    // the panel gets its answer.
    if (id == 0 && opening) opening();
    // A caption that changes is told by LayoutUpdated, whenever it changes.
    return message.createReply(QVariant::fromValue(false));
}

QDBusMessage DBusMenuObject::AboutToShowGroup(const QDBusMessage& message)
{
    if (message.signature() != QLatin1String("ai")) return InvalidArguments(message, QStringLiteral("expected ai"));
    const QList<int> ids = qdbus_cast<QList<int>>(message.arguments().at(0));
    QList<int> unknown;
    // Known ids above 0 need nothing, as entries have no submenus. Unknown ids are collected and
    // do not fail the call.
    for (const int id : ids) {
        if (!Known(id)) unknown.push_back(id);
        else if (id == 0 && opening) opening();
    }
    // The first list, the menus needing an update, is always empty for the same reason that
    // AboutToShow answers false.
    return message.createReply(QList<QVariant>{QVariant::fromValue(QList<int>()), QVariant::fromValue(unknown)});
}

QDBusMessage DBusMenuObject::MenuProperties(const QDBusMessage& message) const
{
    const QList<QVariant> args = message.arguments();
    // value(0) gives an invalid QVariant when there are no arguments, which reads as an empty
    // string, so a call without arguments gets past this check and is refused at the end. The
    // signatures are checked only further down.
    const QString interface = args.value(0).toString();
    if (!interface.isEmpty() && interface != kMenuInterface)
        return message.createErrorReply(QDBusError::UnknownInterface, interface);
    // The C++ types decide the wire types: 3u goes out as "u" and the QStringList as "as", as
    // introspect declares them.
    const QVariantMap all{
        {QStringLiteral("Version"), QVariant::fromValue(3u)},
        {QStringLiteral("TextDirection"), QStringLiteral("ltr")},
        {QStringLiteral("Status"), QStringLiteral("normal")},
        {QStringLiteral("IconThemePath"), QStringList()},
    };
    // The map goes out as a{sv}, its values wrapped as variants by QtDBus, whereas Get below has
    // to wrap its single value itself.
    if (message.member() == QLatin1String("GetAll") && message.signature() == QLatin1String("s"))
        return message.createReply(QVariant::fromValue(all));
    if (message.member() == QLatin1String("Get") && message.signature() == QLatin1String("ss")) {
        const auto found = all.find(args.at(1).toString());
        if (found == all.end()) return message.createErrorReply(QDBusError::UnknownProperty, args.at(1).toString());
        return message.createReply(QVariant::fromValue(QDBusVariant(found.value())));
    }
    // Refused whatever the arguments are, since all four properties are declared read-only.
    if (message.member() == QLatin1String("Set"))
        return message.createErrorReply(QDBusError::PropertyReadOnly, message.member());
    // Reached by Get or GetAll with the wrong signature, and by any other member of the properties
    // interface.
    return InvalidArguments(message, QStringLiteral("unexpected arguments"));
}

} // namespace wallturn::ui
