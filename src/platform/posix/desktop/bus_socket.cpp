/*
 * Turns a D-Bus address into a connected and authenticated socket: the address is split into
 * entries, these are tried in order over Unix or TCP sockets, and the first that connects goes
 * through the line exchange that ends with BEGIN. The helpers report through Step, which either
 * lets the caller go on or carries the BusSocket to hand back. The sockets are non-blocking, and
 * AwaitReady does the waiting before a send or receive and after an unfinished connect. One
 * absolute deadline and one wake descriptor are passed down to these waits, so time spent on one
 * entry is gone for the next.
 */
#include "platform/posix/desktop/bus_socket.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <optional>

#include "platform/common/hex_digit.h"
#include "platform/posix/local_socket_address.h"

namespace wallturn::platform::desktop {
namespace {

using Clock = std::chrono::steady_clock;
using Outcome = BusSocket::Outcome;

using platform::HexDigit;

// Undoes the %XX escapes of an address value: "%2f" gives 2 * 16 + 15 = 47, the slash. A "%"
// without two hex digits after it makes the whole value invalid, which is told apart from a valid
// empty value by nullopt.
std::optional<std::string> Unescape(std::string_view text)
{
    std::string plain;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '%') {
            plain += text[at];
            continue;
        }
        // Both digits must lie inside the text: "%2" has size 2, and 0 + 2 >= 2 ends it here
        // before text[2] is read.
        if (at + 2 >= text.size()) return std::nullopt;
        const int high = HexDigit(text[at + 1]);
        const int low = HexDigit(text[at + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        plain += static_cast<char>(high * 16 + low);
        // Skips the two digits; the loop's own step skips the "%".
        at += 2;
    }
    return plain;
}

std::string SystemError(const std::string& step, int code) { return step + ": " + std::strerror(code); }

enum class Wait { Ready, Deadline, Woken, Failed };

// Waits until `fd` is ready for `events`, the deadline comes or `wake`
// becomes readable.
Wait AwaitReady(int fd, short events, Clock::time_point deadline, int wake)
{
    for (;;) {
        // Rounded up, so that a last fraction of a millisecond becomes a poll of 1 ms and not a
        // run of polls with a timeout of 0. The time left is worked out anew on each pass, so
        // interruptions don't lengthen the wait.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return Wait::Deadline;
        pollfd entries[] = {{fd, events, 0}, {wake, POLLIN, 0}};
        // The cap of a minute keeps the value within poll's int. When a longer deadline is still
        // ahead, poll returns 0, neither entry has events, and the loop waits again.
        const int ready = ::poll(entries, wake >= 0 ? 2 : 1, static_cast<int>(std::min<long long>(left.count(), 60'000)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return Wait::Failed;
        // Asked before the socket, so a wake wins when both are ready.
        if (wake >= 0 && entries[1].revents != 0) return Wait::Woken;
        // Any event counts, also POLLERR and POLLHUP, which poll reports unasked: the caller's
        // next call on the socket then finds out the error.
        if (ready > 0 && entries[0].revents != 0) return Wait::Ready;
    }
}

// How a step ends: on with the connection, or the connection's result.
struct Step {
    bool ok = true;
    BusSocket result{};
};

Step Stop(Outcome outcome, std::string problem)
{
    Step step;
    step.ok = false;
    step.result.outcome = outcome;
    step.result.problem = std::move(problem);
    return step;
}

// Turns the end of a wait into a step. A deadline and a wake both become NoAnswer, the outcome
// that stops the search through further addresses; a failed poll is Unreachable, which does not.
Step Waited(Wait wait, const std::string& what)
{
    switch (wait) {
    case Wait::Ready: return {};
    case Wait::Deadline:
    case Wait::Woken: return Stop(Outcome::NoAnswer, "no answer to " + what);
    case Wait::Failed: break;
    }
    return Stop(Outcome::Unreachable, SystemError("poll", errno));
}

Step SendAll(int fd, std::string_view bytes, Clock::time_point deadline, int wake)
{
    for (std::size_t sent = 0; sent < bytes.size();) {
        if (Step step = Waited(AwaitReady(fd, POLLOUT, deadline, wake), "the connection"); !step.ok) return step;
        // MSG_NOSIGNAL makes a connection closed by the peer an EPIPE error here instead of a
        // SIGPIPE that would end the program. The send may take only part of the bytes; the loop
        // goes on from `sent`.
        const ssize_t count = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (count < 0) return Stop(Outcome::Unreachable, SystemError("send", errno));
        sent += static_cast<std::size_t>(count);
    }
    return {};
}

// One line of the bus's side of the authentication, without its CR LF.
// Read a byte at a time: what follows the line belongs to the messages.
Step ReadLine(int fd, Clock::time_point deadline, int wake, std::string& line)
{
    line.clear();
    for (;;) {
        if (Step step = Waited(AwaitReady(fd, POLLIN, deadline, wake), "the authentication"); !step.ok) return step;
        char c = 0;
        const ssize_t count = ::recv(fd, &c, 1, MSG_DONTWAIT);
        if (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (count < 0) return Stop(Outcome::Unreachable, SystemError("receive", errno));
        if (count == 0) return Stop(Outcome::Unreachable, "the bus closed the connection during the authentication");
        // Only CR LF ends a line; a line feed without the CR before it is kept as part of the
        // text. This test comes before the one for length, so 1023 characters and their CR fill
        // the line to 1024 and the line feed still ends it.
        if (c == '\n' && !line.empty() && line.back() == '\r') {
            line.pop_back();
            return {};
        }
        if (line.size() == MaxAuthenticationLine)
            return Stop(Outcome::NotABus, "the bus's authentication line runs past " + std::to_string(MaxAuthenticationLine)
                                              + " bytes, which is no answer of a bus");
        line += c;
    }
}

std::string HexOf(std::string_view text)
{
    static constexpr char Digits[] = "0123456789abcdef";
    std::string hex;
    // Unsigned, so that a byte above 127 gives an index from 0 to 15 and not a negative one. User
    // id 1000, as the text "1000", becomes "31303030".
    for (const unsigned char c : text) {
        hex += Digits[c >> 4];
        hex += Digits[c & 15];
    }
    return hex;
}

// The printable start of what the bus said, for the user.
std::string Shown(std::string_view said)
{
    std::string shown;
    for (const char c : said.substr(0, 80)) shown += (c >= ' ' && c < 127) ? c : '?';
    return shown;
}

// Owns the socket from here on: it moves into the result only after BEGIN has been sent, and every
// earlier return drops it.
BusSocket Authenticate(posix::Descriptor socket, Clock::time_point deadline, int wake)
{
    const int fd = socket.Get();
    // On Linux the bus reads the credentials off the socket itself; the
    // leading NUL byte is where other systems would pass them.
    const std::string hello = std::string(1, '\0') + "AUTH EXTERNAL " + HexOf(std::to_string(::geteuid())) + "\r\n";
    if (Step step = SendAll(fd, hello, deadline, wake); !step.ok) return std::move(step.result);
    std::string line;
    if (Step step = ReadLine(fd, deadline, wake, line); !step.ok) return std::move(step.result);
    // The 9 below is the length of "REJECTED " with its space; the min keeps substr in range when
    // the bus sends the bare word of 8 characters.
    if (line.starts_with("REJECTED"))
        return Stop(Outcome::Rejected, "the bus does not let this user in by its credentials (it offers: "
                                          + Shown(line.substr(std::min<std::size_t>(line.size(), 9))) + ")")
            .result;
    if (!line.starts_with("OK "))
        return Stop(Outcome::NotABus, "the authentication was answered with \"" + Shown(line) + "\"").result;
    if (Step step = SendAll(fd, "BEGIN\r\n", deadline, wake); !step.ok) return std::move(step.result);
    BusSocket ready;
    ready.outcome = Outcome::Ready;
    ready.socket = std::move(socket);
    return ready;
}

// A connection under way on a non-blocking socket, finished or given up.
Step FinishConnect(int fd, int connected, Clock::time_point deadline, int wake, const std::string& where)
{
    if (connected == 0) return {};
    // A Unix socket whose queue of connections is full says so at once;
    // a program that connects blocking would wait until the bus takes it.
    if (errno == EAGAIN) return Stop(Outcome::Unreachable, where + ": the bus takes no more connections");
    // Reads the errno of the caller's connect, so nothing that may change errno can be put between
    // that call and this function.
    if (errno != EINPROGRESS) return Stop(Outcome::Unreachable, SystemError(where, errno));
    if (Step step = Waited(AwaitReady(fd, POLLOUT, deadline, wake), "the connection to " + where); !step.ok)
        return step;
    // A writable socket only says that the attempt is over. SO_ERROR tells how it ended, and 0
    // means connected.
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
    if (error != 0) return Stop(Outcome::Unreachable, SystemError(where, error));
    return {};
}

posix::Descriptor StreamSocket(int family)
{
    return posix::Descriptor(::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
}

struct Connected {
    Step step;
    posix::Descriptor socket;
};

Connected ConnectUnix(const BusAddressEntry& entry, Clock::time_point deadline, int wake)
{
    const std::string path = entry.Value("path");
    const std::string abstract = entry.Value("abstract");
    // An empty value counts as a missing one, and when both keys are given the path is used.
    if (path.empty() && abstract.empty())
        return {Stop(Outcome::Unreachable, "no socket to connect to in a unix address of only "
                                               + (entry.values.empty() ? std::string("its name") : entry.values.front().first)),
                {}};
    posix::Descriptor socket = StreamSocket(AF_UNIX);
    if (!socket.Valid()) return {Stop(Outcome::Unreachable, SystemError("socket", errno)), {}};
    int connected = -1;
    const std::string where = path.empty() ? "@" + abstract : path;
    if (!path.empty()) {
        const posix::LocalSocketAddress address(path);
        if (!address.Valid()) return {Stop(Outcome::Unreachable, "cannot use the socket path " + path), {}};
        connected = ::connect(socket.Get(), address.Get(), address.Size());
    } else {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (abstract.size() + 1 > sizeof address.sun_path)
            return {Stop(Outcome::Unreachable, "the abstract socket name is too long: " + abstract), {}};
        // The zeroed first byte of sun_path marks the name as abstract, so the name starts at the
        // second byte and must leave room for it.
        std::copy(abstract.begin(), abstract.end(), address.sun_path + 1);
        // The size takes in exactly the NUL byte and the name, since an abstract name has no
        // terminator and further zero bytes would become part of it. For "bus" it is the offset of
        // sun_path + 1 + 3.
        const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + abstract.size());
        connected = ::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), size);
    }
    Step step = FinishConnect(socket.Get(), connected, deadline, wake, where);
    return {std::move(step), std::move(socket)};
}

// The nonce a nonce-tcp bus wants first: the 16 bytes of its file.
std::optional<std::string> Nonce(const std::string& file)
{
    // O_NONBLOCK keeps the open from waiting for a writer if the path names a FIFO.
    const posix::Descriptor in(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!in.Valid()) return std::nullopt;
    std::string nonce(16, '\0');
    std::size_t got = 0;
    while (got < nonce.size()) {
        const ssize_t count = ::read(in.Get(), nonce.data() + got, nonce.size() - got);
        if (count < 0 && errno == EINTR) continue;
        // A file that ends before 16 bytes gives no nonce; bytes after the sixteenth are never
        // read.
        if (count <= 0) return std::nullopt;
        got += static_cast<std::size_t>(count);
    }
    return nonce;
}

Connected ConnectTcp(const BusAddressEntry& entry, Clock::time_point deadline, int wake)
{
    std::string host = entry.Value("host");
    if (host.empty()) host = "localhost";
    const std::string port = entry.Value("port");
    const std::string family = entry.Value("family");
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | AI_ADDRCONFIG;
    // Any other value, or none, leaves both address families open.
    hints.ai_family = family == "ipv4" ? AF_INET : family == "ipv6" ? AF_INET6 : AF_UNSPEC;
    addrinfo* found = nullptr;
    const std::string where = host + " port " + port;
    if (const int failed = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found); failed != 0)
        return {Stop(Outcome::Unreachable, where + ": " + ::gai_strerror(failed)), {}};
    Connected result{Stop(Outcome::Unreachable, where + ": no address"), {}};
    for (const addrinfo* at = found; at != nullptr; at = at->ai_next) {
        posix::Descriptor socket = StreamSocket(at->ai_family);
        if (!socket.Valid()) continue;
        Step step = FinishConnect(socket.Get(), ::connect(socket.Get(), at->ai_addr, at->ai_addrlen), deadline, wake, where);
        result = {std::move(step), std::move(socket)};
        // A refused address leads on to the next one the host name gave, and the last failure is
        // the one reported. NoAnswer ends the loop, as the deadline and the wake are shared by all
        // of them.
        if (result.step.ok || result.step.result.outcome == Outcome::NoAnswer) break;
    }
    ::freeaddrinfo(found);
    if (!result.step.ok || entry.transport != "nonce-tcp") return result;
    const std::optional<std::string> nonce = Nonce(entry.Value("noncefile"));
    if (!nonce) return {Stop(Outcome::Unreachable, "cannot read the bus's nonce file " + entry.Value("noncefile")), {}};
    // The nonce has to be the first thing on the connection, ahead of the NUL byte that
    // Authenticate sends.
    result.step = SendAll(result.socket.Get(), *nonce, deadline, wake);
    return result;
}

} // namespace

// When a key occurs twice the first one counts. A key with an empty value looks the same as a
// missing key.
std::string BusAddressEntry::Value(std::string_view key) const
{
    for (const auto& [name, value] : values)
        if (name == key) return value;
    return {};
}

std::vector<BusAddressEntry> ParseBusAddress(std::string_view address)
{
    std::vector<BusAddressEntry> entries;
    while (!address.empty()) {
        const std::size_t semicolon = address.find(';');
        const std::string_view text = address.substr(0, semicolon);
        address = semicolon == std::string_view::npos ? std::string_view{} : address.substr(semicolon + 1);
        const std::size_t colon = text.find(':');
        // Also passes over the empty text between two semicolons.
        if (colon == std::string_view::npos || colon == 0) continue;
        BusAddressEntry entry{std::string(text.substr(0, colon)), {}};
        std::string_view pairs = text.substr(colon + 1);
        bool valid = true;
        // One bad pair drops its whole entry, while the other entries stay. "unix:path=/a,,guid=b"
        // is dropped for its empty pair, but a comma at the very end is accepted, since nothing is
        // left to read after it. An entry without pairs is kept with no values.
        while (valid && !pairs.empty()) {
            const std::size_t comma = pairs.find(',');
            const std::string_view pair = pairs.substr(0, comma);
            pairs = comma == std::string_view::npos ? std::string_view{} : pairs.substr(comma + 1);
            const std::size_t equals = pair.find('=');
            // The test for npos has to come first: npos + 1 wraps to 0, and the whole pair would
            // be taken for the value.
            const std::optional<std::string> value =
                equals == std::string_view::npos ? std::nullopt : Unescape(pair.substr(equals + 1));
            valid = equals != std::string_view::npos && equals > 0 && value.has_value();
            if (valid) entry.values.emplace_back(std::string(pair.substr(0, equals)), *value);
        }
        if (valid) entries.push_back(std::move(entry));
    }
    return entries;
}

// The inverse of Unescape: a space (32) becomes "%20" and a colon "%3a", so a value cannot be cut
// at the separators ParseBusAddress looks for.
std::string EscapeBusAddressValue(std::string_view value)
{
    static constexpr char Digits[] = "0123456789abcdef";
    std::string escaped;
    for (const unsigned char c : value) {
        const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-'
            || c == '_' || c == '/' || c == '.' || c == '\\' || c == '*';
        if (plain) {
            escaped += static_cast<char>(c);
        } else {
            escaped += '%';
            escaped += Digits[c >> 4];
            escaped += Digits[c & 15];
        }
    }
    return escaped;
}

BusSocket OpenBusSocket(std::string_view address, Clock::time_point deadline, int wake)
{
    BusSocket none;
    none.problem = "its address names nothing to connect to";
    for (const BusAddressEntry& entry : ParseBusAddress(address)) {
        Connected connected;
        if (entry.transport == "unix") connected = ConnectUnix(entry, deadline, wake);
        else if (entry.transport == "tcp" || entry.transport == "nonce-tcp") connected = ConnectTcp(entry, deadline, wake);
        else continue;
        // The first entry that connects settles the result, even when its bus then rejects the
        // user or turns out to be no bus.
        if (connected.step.ok) return Authenticate(std::move(connected.socket), deadline, wake);
        // As libdbus does: the next entry only when this one took no connection.
        if (connected.step.result.outcome == Outcome::NoAnswer) return std::move(connected.step.result);
        // Keeps the latest failure, so that the user is told about the last entry tried. Entries
        // with other transports are skipped and leave the message as it was.
        none = std::move(connected.step.result);
    }
    return none;
}

} // namespace wallturn::platform::desktop
