// sway (and compositors speaking its IPC): one command for every output,
// sent over the socket SWAYSOCK names. sway parses the command line and runs
// a shell word expansion on the file, so the path goes as a word quoted for
// both.
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/posix/desktop/backend.h"
#include "platform/posix/desktop/desktop_error.h"
#include "platform/posix/desktop/escaping.h"
#include "platform/posix/local_socket_address.h"

namespace wallturn::platform::desktop {
namespace {

constexpr char Label[] = "sway (IPC socket SWAYSOCK)";
constexpr char Magic[] = {'i', '3', '-', 'i', 'p', 'c'};
constexpr std::uint32_t RunCommand = 0;
constexpr std::uint32_t GetOutputs = 3;
constexpr std::size_t HeaderSize = sizeof Magic + 2 * sizeof(std::uint32_t);
// sway answers a command with a short list of results.
constexpr std::uint32_t MaxReply = 1u << 20;

std::string SystemError(const char* step, int code) { return std::string(step) + ": " + std::strerror(code); }

// Waits until `fd` is ready for `events` or the budget is spent.
void AwaitReady(int fd, short events, ChangeBudget& budget)
{
    // The loop turns again after a timeout, an interrupted poll or a wake-up on the budget's
    // descriptor alone, and the check at its top then decides whether to give up.
    for (;;) {
        if (budget.Spent()) throw DesktopError(Label, budget.NoAnswer());
        pollfd entries[] = {{fd, events, 0}, {budget.WakeDescriptor(), POLLIN, 0}};
        const int ready = ::poll(entries, 2, budget.RemainingMs());
        if (ready < 0 && errno != EINTR) throw DesktopError(Label, SystemError("poll", errno));
        // Any event counts, also POLLERR and POLLHUP, which poll reports unasked: the caller's
        // next send or recv then yields the actual error or the end of the stream.
        if (ready > 0 && entries[0].revents != 0) return;
    }
}

void SendAll(int fd, const std::string& bytes, ChangeBudget& budget)
{
    // A stream socket may take only part of the bytes, so `sent` moves on by what each call
    // accepted. The wait is repeated before each attempt, which keeps a slow reader within the
    // budget.
    for (std::size_t sent = 0; sent < bytes.size();) {
        AwaitReady(fd, POLLOUT, budget);
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error, where SIGPIPE would by default end
        // the whole program.
        const ssize_t count = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (count < 0) throw DesktopError(Label, SystemError("send", errno));
        sent += static_cast<std::size_t>(count);
    }
}

std::string ReceiveExactly(int fd, std::size_t size, ChangeBudget& budget)
{
    // The buffer is allocated in full before anything arrives, so a caller must bound a `size`
    // that came from the peer. A size of 0 returns an empty string without touching the socket.
    std::string bytes(size, '\0');
    for (std::size_t got = 0; got < size;) {
        AwaitReady(fd, POLLIN, budget);
        const ssize_t count = ::recv(fd, bytes.data() + got, size - got, MSG_DONTWAIT);
        if (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (count < 0) throw DesktopError(Label, SystemError("receive", errno));
        if (count == 0) throw DesktopError(Label, "the compositor closed the connection without an answer");
        got += static_cast<std::size_t>(count);
    }
    return bytes;
}

std::string Message(std::uint32_t type, const std::string& payload)
{
    std::string message(Magic, sizeof Magic);
    // The length counts the payload alone, not the header. Both words are copied in the machine's
    // own byte order, and Show reads the reply's length the same way.
    const auto length = static_cast<std::uint32_t>(payload.size());
    message.append(reinterpret_cast<const char*>(&length), sizeof length);
    message.append(reinterpret_cast<const char*>(&type), sizeof type);
    return message + payload;
}

// The text of the first "error" member of a reply such as
// [{"success":false,"parse_error":false,"error":"..."}], JSON escapes
// undone as far as plain text needs.
std::string ErrorText(const std::string& reply)
{
    const std::size_t key = reply.find("\"error\"");
    // The first quote after the key's colon opens the value. A missing key carries npos through to
    // the general message below.
    const std::size_t open = key == std::string::npos ? key : reply.find('"', reply.find(':', key));
    if (open == std::string::npos) return "refused the command";
    std::string text;
    for (std::size_t at = open + 1; at < reply.size() && reply[at] != '"'; ++at) {
        // Stepping over the backslash keeps an escaped quote from ending the text: bad \"x\" comes
        // out as bad "x".
        if (reply[at] == '\\' && at + 1 < reply.size()) ++at;
        text += reply[at];
    }
    return text;
}

// The placement as the bg command's mode names it.
const char* BackgroundMode(Placement placement)
{
    switch (placement) {
    case Placement::Tiled: return "tile";
    case Placement::Centred: return "center";
    case Placement::Stretched: return "stretch";
    case Placement::Fit: return "fit";
    case Placement::Fill: return "fill";
    // sway sets each output's background alone and has no mode across
    // them: the nearest is each output filled.
    case Placement::Span: return "fill";
    }
    return "center";
}

bool Succeeded(const std::string& reply)
{
    // One result per command; the one command sent succeeded when no result
    // says otherwise.
    std::string compact;
    // Without its white space, "success": true matches the same search as "success":true.
    for (const char c : reply)
        if (c != ' ' && c != '\n' && c != '\t' && c != '\r') compact += c;
    // An empty list of results holds neither text and so counts as a failure.
    return compact.find("\"success\":true") != std::string::npos && compact.find("\"success\":false") == std::string::npos;
}

// One message of `type` to the compositor, on a connection of its own, and
// its answer.
std::string Ask(const ChangeContext& context, std::uint32_t type, const std::string& payload)
{
    if (context.session.swaySocket.empty()) throw DesktopError(Label, "SWAYSOCK is not set");
    const posix::LocalSocketAddress address(context.session.swaySocket);
    if (!address.Valid()) throw DesktopError(Label, "cannot use the socket path " + context.session.swaySocket);
    const posix::Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.Get() < 0) throw DesktopError(Label, SystemError("socket", errno));
    if (::connect(socket.Get(), address.Get(), address.Size()) != 0) {
        if (errno != EINPROGRESS) throw DesktopError(Label, SystemError(context.session.swaySocket.c_str(), errno));
        AwaitReady(socket.Get(), POLLOUT, context.budget);
    }

    SendAll(socket.Get(), Message(type, payload), context.budget);
    const std::string header = ReceiveExactly(socket.Get(), HeaderSize, context.budget);
    std::uint32_t length = 0;
    std::memcpy(&length, header.data() + sizeof Magic, sizeof length);
    if (header.compare(0, sizeof Magic, Magic, sizeof Magic) != 0 || length > MaxReply)
        throw DesktopError(Label, "the answer is not sway's IPC");
    return ReceiveExactly(socket.Get(), length, context.budget);
}

// The whole number after `"key":` from `from` on, within `reply`.
std::optional<int> NumberAfter(const std::string& reply, const std::string& key, std::size_t from)
{
    std::size_t at = reply.find("\"" + key + "\"", from);
    if (at == std::string::npos) return std::nullopt;
    at = reply.find(':', at);
    if (at == std::string::npos) return std::nullopt;
    ++at;
    while (at < reply.size() && reply[at] == ' ') ++at;
    long value = 0;
    bool digits = false;
    const bool negative = at < reply.size() && reply[at] == '-';
    if (negative) ++at;
    for (; at < reply.size() && reply[at] >= '0' && reply[at] <= '9' && value < (1L << 24); ++at, digits = true)
        value = value * 10 + (reply[at] - '0');
    if (!digits || value >= (1L << 24)) return std::nullopt;
    return static_cast<int>(negative ? -value : value);
}

class SwayBackend final : public Backend {
public:
    explicit SwayBackend(const ChangeContext& context) : context_(context) {}

    void Show(const Picture& picture, Placement placement) override
    {
        const std::optional<std::string> word = SwayCommandWord(picture.path);
        if (!word) throw DesktopError(Label, "no sway command can carry this file name");
        const std::string command = "output * bg " + *word + " " + BackgroundMode(placement);
        const std::string reply = Ask(context_, RunCommand, command);
        if (!Succeeded(reply)) throw DesktopError(Label, ErrorText(reply));
    }

private:
    ChangeContext context_;
};

} // namespace

std::unique_ptr<Backend> CreateSwayBackend(const ChangeContext& context)
{
    return std::make_unique<SwayBackend>(context);
}

std::vector<Box> SwayOutputs(const ChangeContext& context)
{
    // Each output's "rect" is where it lies in the layout; one that is off
    // has an empty one.
    const std::string reply = Ask(context, GetOutputs, {});
    std::vector<Box> outputs;
    for (std::size_t at = reply.find("\"rect\""); at != std::string::npos; at = reply.find("\"rect\"", at + 1)) {
        const std::size_t end = reply.find('}', at);
        const auto field = [&](const char* key) {
            const std::optional<int> value = NumberAfter(reply, key, at);
            return value && reply.find("\"" + std::string(key) + "\"", at) < end ? value : std::nullopt;
        };
        const std::optional<int> x = field("x"), y = field("y"), width = field("width"), height = field("height");
        if (x && y && width && height && *width > 0 && *height > 0) outputs.push_back({*x, *y, *width, *height});
    }
    return outputs;
}

} // namespace wallturn::platform::desktop
