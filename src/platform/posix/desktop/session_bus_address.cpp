/*
 * Turns the session's environment into the single address string used to connect. The variable is
 * first stripped of the program's own marker, then filtered entry by entry, and the runtime
 * folder's socket is considered only when the stripped variable was empty.
 */
#include "platform/posix/desktop/session_bus_address.h"

#include <sys/stat.h>

#include "platform/posix/desktop/bus_socket.h"

namespace wallturn::platform::desktop {
namespace {

bool ConnectsWithoutHelper(std::string_view entry)
{
    return entry.starts_with("unix:") || entry.starts_with("tcp:") || entry.starts_with("nonce-tcp:");
}

} // namespace

std::string_view SessionBusVariable(std::string_view value)
{
    if (value == NotForLibdbus) return {};
    // The marker counts only as a whole last entry: "unix:path=/a;not-for-libdbus" gives
    // "unix:path=/a", while a value that merely ends in that text is returned whole.
    if (value.ends_with(NotForLibdbus) && value.size() > NotForLibdbus.size()
        && value[value.size() - NotForLibdbus.size() - 1] == ';')
        return value.substr(0, value.size() - NotForLibdbus.size() - 1);
    return value;
}

std::string SessionBusAddress(const SessionEnvironment& session)
{
    const std::string_view variable = SessionBusVariable(session.busAddress);
    std::string kept;
    std::string_view entries = variable;
    while (!entries.empty()) {
        const std::size_t semicolon = entries.find(';');
        const std::string_view entry = entries.substr(0, semicolon);
        if (ConnectsWithoutHelper(entry)) {
            if (!kept.empty()) kept += ';';
            kept += entry;
        }
        entries = semicolon == std::string_view::npos ? std::string_view{} : entries.substr(semicolon + 1);
    }
    // A variable holding only dropped entries, such as "autolaunch:", gives empty here and does
    // not fall through to the socket.
    if (!kept.empty() || !variable.empty()) return kept;

    if (session.runtimeDirectory.empty() || session.runtimeDirectory.front() != '/') return {};
    const std::string socket = session.runtimeDirectory + "/bus";
    struct stat info {};
    if (::stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return {};
    return "unix:path=" + EscapeBusAddressValue(socket);
}

} // namespace wallturn::platform::desktop
