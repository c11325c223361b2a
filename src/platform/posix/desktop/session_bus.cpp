/*
 * Opens a private connection to the session bus and makes blocking method calls on it, all within
 * one change's time budget. The constructor connects the socket, wraps it in GLib streams that
 * limit the size of incoming messages, and hands those to GDBus. Calls then share the budget and
 * its cancellable, so time spent connecting is no longer there for later calls. Failures are
 * turned into a DesktopError whose text tells a late answer, an oversized message and a service's
 * own error apart.
 */
#include "platform/posix/desktop/session_bus.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "platform/posix/desktop/bounded_message_stream.h"
#include "platform/posix/desktop/bus_socket.h"
#include "platform/posix/desktop/desktop_error.h"

namespace wallturn::platform::desktop {
namespace {

constexpr char BusLabel[] = "D-Bus session bus";

std::string Mebibytes(std::uint64_t bytes)
{
    char text[32];
    // One decimal: 1572864 bytes gives "1.5 MiB".
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

} // namespace

std::string DescribeGioError(const GError* error, const ChangeBudget& budget)
{
    if (!error) return "failed without saying why";
    // A spent budget outranks whatever GLib reports, since the error may only be a consequence of
    // the time running out.
    if (budget.Spent() || g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)
        || g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
        return budget.NoAnswer();
    // Stripping rewrites the message in place, and the caller's error is const. The name is read
    // before the strip, as it may have to be taken from the prefix the strip removes:
    // "GDBus.Error:org.example.Locked: Widgets are locked" becomes "Widgets are locked
    // (org.example.Locked)".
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
    : budget_(budget), cancellable_(budget)
{
    const std::string address = SessionBusAddress(session);
    const std::string_view variable = SessionBusVariable(session.busAddress);
    if (address.empty())
        throw DesktopError(BusLabel, variable.empty()
                                         ? "none in this session (DBUS_SESSION_BUS_ADDRESS is not set)"
                                         : "its address names no transport to connect to: " + std::string(variable));
    // Connected and authenticated by the program itself, so that the
    // authentication is bounded in time and in length; GDBus takes over
    // from the first message.
    BusSocket bus = OpenBusSocket(address, ChangeBudget::Clock::now() + budget_.Remaining(), budget_.WakeDescriptor());
    if (bus.outcome == BusSocket::Outcome::NoAnswer || budget_.Spent()) throw DesktopError(BusLabel, budget_.NoAnswer());
    if (bus.outcome != BusSocket::Outcome::Ready) throw DesktopError(BusLabel, bus.problem);
    GError* error = nullptr;
    GSocket* socket = g_socket_new_from_fd(bus.socket.Get(), &error);
    if (!socket) {
        const GErrorHandle owned(error);
        throw DesktopError(BusLabel, DescribeGioError(error, budget_));
    }
    // The GSocket owns the descriptor only once it has been made, so ownership is given up here
    // and not earlier: on the failure path above, the descriptor still belongs to the bus socket.
    bus.socket.Release();
    const GObjectHandle<GSocketConnection> transport(g_socket_connection_factory_create_connection(socket));
    // The socket connection holds its own reference, so this one can go.
    g_object_unref(socket);
    GIOStream* streams = G_IO_STREAM(transport.get());
    // Kept as a member because error texts later ask this stream whether it refused a message.
    input_.reset(NewBoundedMessageStream(g_io_stream_get_input_stream(streams), MaxBusMessage));
    const GObjectHandle<GOutputStream> output(NewPassingOutputStream(g_io_stream_get_output_stream(streams)));
    const GObjectHandle<GIOStream> stream(g_simple_io_stream_new(input_.get(), output.get()));
    // Both streams are the socket connection's, which closes the socket
    // when it goes: it goes with them.
    g_object_set_data_full(G_OBJECT(stream.get()), "wallturn-transport", g_object_ref(transport.get()), g_object_unref);
    // The flag makes GDBus say Hello to the bus and wait for its unique name, so this can block
    // and takes the cancellable. No authentication flag is passed, as that exchange is already
    // over.
    GDBusConnection* connection = g_dbus_connection_new_sync(stream.get(), nullptr,
                                                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION,
                                                             nullptr, cancellable_.Get(), &error);
    const GErrorHandle owned(error);
    if (!connection) throw DesktopError(BusLabel, Describe(error));
    connection_.reset(connection);
}

// Not closed first: a close waits until the bus has taken everything still
// to be sent, and the last reference ends the connection without waiting.
SessionBusConnection::~SessionBusConnection() = default;

std::string SessionBusConnection::Describe(const GError* error) const
{
    // Asked before the GLib error, so that an oversized message is named as the cause even when
    // the budget has run out too.
    if (const std::uint64_t refused = RefusedMessageSize(input_.get()); refused != 0)
        return "answered with a message of " + Mebibytes(refused) + ", more than the " + Mebibytes(MaxBusMessage)
            + " taken from a desktop";
    return DescribeGioError(error, budget_);
}

// Returns the reply, or null when the service answered with one of the error names in
// `meansNothing`; everything else throws. A null `replyType` accepts a reply of whatever type.
GVariantHandle SessionBusConnection::Call(const MethodCall& call, GVariant* parameters, const char* replyType,
                                          std::initializer_list<const char*> meansNothing)
{
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(connection_.get(), call.destination, call.object, call.interface,
                                                  call.method, parameters,
                                                  replyType ? G_VARIANT_TYPE(replyType) : nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, budget_.RemainingMs(),
                                                  cancellable_.Get(), &error);
    const GErrorHandle owned(error);
    if (reply) return GVariantHandle(reply);
    // Only errors sent by the other side carry a remote name. A timeout, a cancelled call or a
    // reply of the wrong type has none and goes straight to the throw.
    if (gchar* name = g_dbus_error_get_remote_error(error)) {
        const std::string_view remote(name);
        const bool nothing = std::any_of(meansNothing.begin(), meansNothing.end(),
                                         [&](const char* listed) { return remote == listed; });
        // Freed only after the comparison, as `remote` points into it.
        g_free(name);
        if (nothing) return nullptr;
    }
    throw DesktopError(call.label, Describe(error));
}

void SessionBusConnection::Ping(const char* label, const char* destination, const char* object)
{
    // No error name is excused here, so returning at all means the destination answered; the empty
    // reply is dropped.
    Call({label, destination, object, "org.freedesktop.DBus.Peer", "Ping"}, nullptr, "()");
}

} // namespace wallturn::platform::desktop
