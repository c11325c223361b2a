#pragma once
// The tray icon's menu on the session bus, in the com.canonical.dbusmenu
// form that a StatusNotifierItem's panel reads (Plasma, waybar, GNOME's
// extensions): one level of plain entries, the panel drawing them. Every
// message is input from another program and is checked as such: a call
// whose arguments are not of the interface's types, or that names an entry
// the menu does not have, gets an error and changes nothing.
#include <functional>

#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QString>
#include <QStringList>

namespace wallturn::ui {

class DBusMenuObject final : public QDBusVirtualObject {
public:
    DBusMenuObject();

    // The entries' captions, "&" marking the access letter. A change moves
    // the layout's revision on and returns true.
    bool SetEntries(const QStringList& captions);
    unsigned Revision() const { return revision_; }
    // The signal that tells a panel to read the layout again.
    QDBusMessage LayoutUpdated(const QString& path) const;

    // The panel is about to show the menu.
    std::function<void()> opening;
    // The entry at `index` (from 0) was clicked.
    std::function<void(int index)> chosen;

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    QDBusMessage Answer(const QDBusMessage& message);
    QDBusMessage GetLayout(const QDBusMessage& message) const;
    QDBusMessage GetGroupProperties(const QDBusMessage& message) const;
    QDBusMessage GetProperty(const QDBusMessage& message) const;
    QDBusMessage Event(const QDBusMessage& message);
    QDBusMessage EventGroup(const QDBusMessage& message);
    QDBusMessage AboutToShow(const QDBusMessage& message);
    QDBusMessage AboutToShowGroup(const QDBusMessage& message);
    QDBusMessage MenuProperties(const QDBusMessage& message) const;
    // The entry's properties (id 0 is the menu itself), only the ones named
    // when `names` is not empty.
    QVariantMap PropertiesOf(int id, const QStringList& names) const;
    bool Known(int id) const { return id >= 0 && id <= captions_.size(); }
    // Runs a click on entry `id`; false for an id the menu does not have.
    bool Click(int id, const QString& eventId);

    QStringList captions_;
    unsigned revision_ = 1;
};

} // namespace wallturn::ui
