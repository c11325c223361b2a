#pragma once
// A connection of one wallpaper change to the session's D-Bus, for desktops
// reached by method calls (XFCE's settings daemon, Plasma's shell). Every
// step is bounded by the change's budget, every answer in size (see
// bounded_message_stream.h), and every failure is thrown as a DesktopError
// that carries the bus's or the service's own words.
#include <initializer_list>
#include <string>

#include "platform/posix/desktop/budget_cancellable.h"
#include "platform/posix/desktop/change_budget.h"
#include "platform/posix/desktop/gio_handles.h"
#include "platform/posix/desktop/session.h"
#include "platform/posix/desktop/session_bus_address.h"

namespace wallturn::platform::desktop {

struct MethodCall {
    const char* label;       // the interface as the user is told of it
    const char* destination; // bus name
    const char* object;
    const char* interface;
    const char* method;
};

class SessionBusConnection {
public:
    SessionBusConnection(const SessionEnvironment& session, ChangeBudget& budget);
    ~SessionBusConnection();
    SessionBusConnection(const SessionBusConnection&) = delete;
    SessionBusConnection& operator=(const SessionBusConnection&) = delete;

    // `parameters` is a floating reference and taken over; `replyType` a
    // GVariant tuple type, or null for a reply of any type. Throws DesktopError labelled `call.label`, but
    // for the D-Bus error names in `meansNothing`, which give null.
    GVariantHandle Call(const MethodCall& call, GVariant* parameters, const char* replyType,
                        std::initializer_list<const char*> meansNothing = {});

    // Whether the destination's process answers at all, before it is given
    // anything to do: a stopped or hung service then never gets the request
    // and cannot carry it out long after the change was given up.
    void Ping(const char* label, const char* destination, const char* object);

private:
    // Why a call failed, in words for the user.
    std::string Describe(const GError* error) const;

    ChangeBudget& budget_;
    BudgetCancellable cancellable_;
    GObjectHandle<GInputStream> input_; // what the connection reads, in bounded messages
    GObjectHandle<GDBusConnection> connection_;
};

// What `error` says, in words for the user; `budget` tells a call that ran
// out of time from one that failed.
std::string DescribeGioError(const GError* error, const ChangeBudget& budget);

} // namespace wallturn::platform::desktop
