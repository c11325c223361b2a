/*
 * Finds the session bus, opens a connection to it and makes blocking method calls, turning GLib's
 * failures into DesktopError. The constructor resolves the address and connects, so an object that
 * exists can be called at once. Connecting and calling share one ChangeBudget, whose cancellable
 * can break off either.
 */
#include "platform/posix/desktop/session_bus.h"

#include <sys/stat.h>

#include <algorithm>
#include <string_view>

#include "platform/posix/desktop/desktop_error.h"

namespace wallturn::platform::desktop {
namespace {

constexpr char BusLabel[] = "D-Bus session bus";

// Other transports, such as "autolaunch:" and "unixexec:", would have GLib start a program to get
// a connection.
bool ConnectsWithoutHelper(std::string_view entry)
{
    return entry.starts_with("unix:") || entry.starts_with("tcp:") || entry.starts_with("nonce-tcp:");
}

} // namespace

std::string SessionBusAddress(const SessionEnvironment& session)
{
    // Keeps the usable entries in their order: "autolaunch:;unix:path=/tmp/b" becomes
    // "unix:path=/tmp/b".
    std::string kept;
    std::string_view entries = session.busAddress;
    while (!entries.empty()) {
        const std::size_t semicolon = entries.find(';');
        const std::string_view entry = entries.substr(0, semicolon);
        if (ConnectsWithoutHelper(entry)) {
            if (!kept.empty()) kept += ';';
            kept += entry;
        }
        entries = semicolon == std::string_view::npos ? std::string_view{} : entries.substr(semicolon + 1);
    }
    // A variable that is set but has no usable entry gives an empty result, without trying the
    // runtime directory. The constructor words its error by the same distinction.
    if (!kept.empty() || !session.busAddress.empty()) return kept;

    if (session.runtimeDirectory.empty() || session.runtimeDirectory.front() != '/') return {};
    const std::string socket = session.runtimeDirectory + "/bus";
    struct stat info {};
    if (::stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return {};
    // Characters with a meaning in an address, such as ',' or ';', may occur in the path and must
    // be escaped.
    gchar* escaped = g_dbus_address_escape_value(socket.c_str());
    std::string address = std::string("unix:path=") + escaped;
    g_free(escaped);
    return address;
}

std::string DescribeGioError(const GError* error, const ChangeBudget& budget)
{
    if (!error) return "failed without saying why";
    // The budget is asked first, since a call cut short by it may fail with some other error code.
    if (budget.Spent() || g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)
        || g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
        return budget.NoAnswer();
    // Stripping rewrites the message in place, so it is done on a copy. The name must be read
    // before it, as it is taken from the prefix that stripping removes. The example below ends as
    // "Widgets are locked (org.kde...)".
    GError* copy = g_error_copy(error);
    // "GDBus.Error:org.kde...: Widgets are locked": the service's words,
    // after the error's name.
    gchar* name = g_dbus_error_get_remote_error(copy);
    g_dbus_error_strip_remote_error(copy);
    std::string text = copy->message ? copy->message : "";
    if (name) {
        text += " (" + std::string(name) + ")";
        g_free(name);
    }
    g_error_free(copy);
    return text;
}

SessionBusConnection::SessionBusConnection(const SessionEnvironment& session, ChangeBudget& budget)
    : budget_(budget)
{
    const std::string address = SessionBusAddress(session);
    if (address.empty())
        throw DesktopError(BusLabel, session.busAddress.empty()
                                         ? "none in this session (DBUS_SESSION_BUS_ADDRESS is not set)"
                                         : "its address names no transport to connect to: " + session.busAddress);
    GError* error = nullptr;
    // This connection is private to the object, not the one GLib shares within the process, so
    // closing it disturbs no other user. The message bus flag makes GLib register with the bus,
    // which is needed before calls can be routed by name.
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                                          | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, budget_.Cancellable(), &error);
    // Frees the error even when the next line throws; the text is built before that happens.
    const GErrorHandle owned(error);
    if (!connection) throw DesktopError(BusLabel, DescribeGioError(error, budget_));
    connection_.reset(connection);
}

SessionBusConnection::~SessionBusConnection()
{
    // Not waited for: a bus that stopped reading must not hold the change.
    if (connection_) g_dbus_connection_close(connection_.get(), nullptr, nullptr, nullptr);
}

// A null handle means the service answered with one of the error names in meansNothing; every
// other failure throws. Floating parameters are consumed by the call, so the caller must not
// release them. The time limit is read anew for each call, so later calls get only what earlier
// ones left.
GVariantHandle SessionBusConnection::Call(const MethodCall& call, GVariant* parameters, const char* replyType,
                                          std::initializer_list<const char*> meansNothing)
{
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(connection_.get(), call.destination, call.object, call.interface,
                                                  call.method, parameters,
                                                  replyType ? G_VARIANT_TYPE(replyType) : nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, budget_.RemainingMs(),
                                                  budget_.Cancellable(), &error);
    const GErrorHandle owned(error);
    if (reply) return GVariantHandle(reply);
    // Null for errors raised locally, such as a timeout, so these can't be taken for an answer in
    // meansNothing.
    if (gchar* name = g_dbus_error_get_remote_error(error)) {
        const std::string_view remote(name);
        const bool nothing = std::any_of(meansNothing.begin(), meansNothing.end(),
                                         [&](const char* listed) { return remote == listed; });
        g_free(name);
        if (nothing) return nullptr;
    }
    throw DesktopError(call.label, DescribeGioError(error, budget_));
}

void SessionBusConnection::Ping(const char* label, const char* destination, const char* object)
{
    // Changes nothing at the destination, but throws if it is absent or silent, so a caller can
    // find that out before sending the real request.
    Call({label, destination, object, "org.freedesktop.DBus.Peer", "Ping"}, nullptr, "()");
}

} // namespace wallturn::platform::desktop
