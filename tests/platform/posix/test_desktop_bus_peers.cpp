// Peers on the session bus that answer nothing, too much or without end: a
// "bus" that accepts and then speaks no D-Bus, a Plasma shell whose answer
// or error runs to megabytes, an xfconf whose desktop channel lists far more
// than any desktop holds. Each change ends within its budget with one line
// of sane length that says what the peer did, and the memory it takes is
// bounded while it runs and given back after it.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/posix/desktop_fixture.h"
#include "platform/common/report_line.h"
#include "platform/posix/descriptors.h"

namespace wallturn::test {
namespace {

const char* const Python = "/usr/bin/python3";

long StatusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field)) return std::stol(line.substr(std::string(field).size()));
    return -1;
}

// How far this process's resident memory rose above what it was when the
// object was made, at its highest.
class PeakGrowth {
public:
    PeakGrowth()
    {
        // Resets the kernel's record of the peak to the resident size now.
        std::ofstream("/proc/self/clear_refs") << "5";
        start_ = StatusKiB("VmHWM:");
    }
    long KiB() const { return StatusKiB("VmHWM:") - start_; }

private:
    long start_ = 0;
};

// Far above what a change takes (a thread, a connection, a few buffers),
// far below what the peers below offer.
constexpr long PeakBoundKiB = 16 * 1024;

void ExpectPeakWithinBound(const PeakGrowth& peak)
{
    std::printf("peak of resident memory: %ld KiB above the start of the change\n", peak.KiB());
#ifndef __SANITIZE_ADDRESS__
    // (AddressSanitizer holds freed memory back on purpose.)
    EXPECT_LT(peak.KiB(), PeakBoundKiB) << "the change took " << peak.KiB() << " KiB at its peak";
#else
    (void)peak;
#endif
}

// A socket at the address of the session bus that takes every connection
// and then does one thing wrong.
enum class FakeBusKind {
    Silent,      // says nothing, ever
    EndlessLine, // sends one authentication line that never ends
    NotDBus,     // answers as another protocol's server would
    FullQueue,   // takes no connection at all: its queue is full
};

class FakeBus {
public:
    FakeBus(const std::filesystem::path& path, FakeBusKind kind) : kind_(kind)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string text = path.string();
        if (text.size() >= sizeof address.sun_path) return;
        text.copy(address.sun_path, text.size());
        listening_ = platform::posix::Descriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        const bool full = kind == FakeBusKind::FullQueue;
        if (::bind(listening_.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
            || ::listen(listening_.Get(), full ? 0 : 8) != 0)
            return;
        // With room for one waiting connection, one that is never taken fills it.
        if (full) {
            waiting_ = platform::posix::Descriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
            if (::connect(waiting_.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return;
        }
        address_ = "unix:path=" + text;
        thread_ = std::thread([this] { Serve(); });
    }
    ~FakeBus()
    {
        stopping_ = true;
        if (thread_.joinable()) thread_.join();
    }
    FakeBus(const FakeBus&) = delete;
    FakeBus& operator=(const FakeBus&) = delete;

    const std::string& Address() const { return address_; }

private:
    // One client at a time, as long as the test runs.
    void Serve()
    {
        const std::string chunk(64 * 1024, 'A');
        platform::posix::Descriptor client;
        while (!stopping_) {
            if (kind_ == FakeBusKind::FullQueue) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                continue;
            }
            pollfd entries[] = {{listening_.Get(), POLLIN, 0}, {client.Get(), POLLOUT, 0}};
            const bool talking = client.Valid() && kind_ == FakeBusKind::EndlessLine;
            if (::poll(entries, talking ? 2 : 1, 50) <= 0) continue;
            if (entries[0].revents & POLLIN) {
                client = platform::posix::Descriptor(::accept4(listening_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
                if (kind_ == FakeBusKind::NotDBus) {
                    const std::string banner = "SSH-2.0-OpenSSH_9.2p1\r\n";
                    (void)::send(client.Get(), banner.data(), banner.size(), MSG_NOSIGNAL);
                }
            }
            if (talking && (entries[1].revents & POLLOUT)
                && ::send(client.Get(), chunk.data(), chunk.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0
                && errno != EAGAIN)
                client.Close();
        }
    }

    FakeBusKind kind_;
    platform::posix::Descriptor listening_;
    platform::posix::Descriptor waiting_;
    std::string address_;
    std::atomic<bool> stopping_ = false;
    std::thread thread_;
};

struct FakeBusRow {
    const char* name;
    FakeBusKind kind;
    std::string said; // what the line says of the bus, after its socket's path
};

void PrintTo(const FakeBusRow& row, std::ostream* out) { *out << row.name; }

class PeerTest : public DesktopFixture {
protected:
    // One change, its peak of memory within the bound; what it said.
    std::string ChangeWithinPeakBound()
    {
        const std::string picture = Picture("sea.bmp");
        StandardErrorCapture errors;
        const PeakGrowth peak;
        Apply(picture, true);
        ExpectPeakWithinBound(peak);
        return errors.Text();
    }
};

class FakeBusTest : public PeerTest, public testing::WithParamInterface<FakeBusRow> {};

TEST_P(FakeBusTest, IsToldInOneLineWithinTheBudgetAndCostsNoMemory)
{
    const std::filesystem::path socket = temp.Path() / "bus";
    const FakeBus bus(socket, GetParam().kind);
    ASSERT_FALSE(bus.Address().empty());
    environment.Set("DBUS_SESSION_BUS_ADDRESS", bus.Address());
    environment.Set("XDG_CURRENT_DESKTOP", "KDE");
    std::string said = GetParam().said;
    if (said.starts_with(": ")) said = socket.string() + said;
    EXPECT_EQ(ChangeWithinPeakBound(), "wallturn: D-Bus session bus: " + said + "; the wallpaper was not changed\n");
}

INSTANTIATE_TEST_SUITE_P(
    Buses, FakeBusTest,
    testing::Values(FakeBusRow{"Silent", FakeBusKind::Silent, "no answer within 3 s"},
                    FakeBusRow{"EndlessLine", FakeBusKind::EndlessLine,
                               "the bus's authentication line runs past 1024 bytes, which is no answer of a bus"},
                    FakeBusRow{"NotDBus", FakeBusKind::NotDBus,
                               "the authentication was answered with \"SSH-2.0-OpenSSH_9.2p1\""},
                    FakeBusRow{"FullQueue", FakeBusKind::FullQueue, ": the bus takes no more connections"}),
    [](const testing::TestParamInfo<FakeBusRow>& row) { return std::string(row.param.name); });

// A private session bus with a stand-in peer run by dbus-run-session.
class StandInTest : public PeerTest {
protected:
    bool StartStandIn(const std::string& script, std::vector<std::string> arguments, const char* desktop)
    {
        if (!RunForOutput({Python, "-c", "import dbus, dbus.service, dbus.mainloop.glib; from gi.repository import GLib"})) {
            ADD_FAILURE() << Python << " lacks the dbus and gi modules (python3-dbus, python3-gi)";
            return false;
        }
        arguments.insert(arguments.begin(), {Python, (TestScriptDirectory() / script).string()});
        bus_.emplace(arguments);
        if (!bus_->Running()) {
            ADD_FAILURE() << "no D-Bus session with " << script << " could be started";
            return false;
        }
        environment.Set("DBUS_SESSION_BUS_ADDRESS", bus_->Address());
        environment.Set("XDG_CURRENT_DESKTOP", desktop);
        return true;
    }

    std::optional<SessionBus> bus_;
};

const std::string PlasmaLabel = "wallturn: Plasma shell (D-Bus org.kde.PlasmaShell.evaluateScript): ";
const std::string XfconfLabel = "wallturn: xfconf (D-Bus org.xfce.Xfconf): ";
const std::string NotChanged = "; the wallpaper was not changed\n";

struct AnswerRow {
    const char* mode;
    std::string line;
};

void PrintTo(const AnswerRow& row, std::ostream* out) { *out << row.mode; }

class PlasmaAnswerTest : public StandInTest, public testing::WithParamInterface<AnswerRow> {};

// The shell's answer is refused as its header comes in, before a byte of
// it is stored.
TEST_P(PlasmaAnswerTest, TooLongIsRefusedBeforeItIsRead)
{
    if (!StartStandIn("plasma_shell_stand_in.py", {(temp.Path() / "scripts").string(), GetParam().mode}, "KDE"))
        return;
    EXPECT_EQ(ChangeWithinPeakBound(), PlasmaLabel + GetParam().line + NotChanged);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, PlasmaAnswerTest,
    testing::Values(AnswerRow{"answer-bytes:67108864",
                              "answered with a message of 64.0 MiB, more than the 1.0 MiB taken from a desktop"},
                    AnswerRow{"refuse-bytes:33554432",
                              "answered with a message of 32.0 MiB, more than the 1.0 MiB taken from a desktop"}));

TEST_F(StandInTest, ALongErrorIsToldInOneLineOfSaneLength)
{
    if (!StartStandIn("plasma_shell_stand_in.py", {(temp.Path() / "scripts").string(), "refuse-bytes:524288"}, "KDE"))
        return;
    const std::string picture = Picture("sea.bmp");
    StandardErrorCapture errors;
    Apply(picture, true);
    const std::string text = errors.Text();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line";
    EXPECT_LE(text.size(), std::string("wallturn: \n").size() + platform::MaxReportLine);
    // What failed at the start, what was done at the end, and how much of
    // the shell's text is left out between.
    EXPECT_TRUE(text.starts_with(PlasmaLabel + "xxxxxxxxxx")) << text;
    EXPECT_TRUE(text.ends_with("xxxxxxxxxx (org.freedesktop.DBus.Error.Failed)" + NotChanged)) << text;
    EXPECT_NE(text.find(" bytes left out ...] "), std::string::npos) << text;
}

// Answers just under the limit, change after change: what a change reads
// goes with it.
TEST_F(StandInTest, AnswersAreNotKeptFromChangeToChange)
{
    if (!StartStandIn("plasma_shell_stand_in.py", {(temp.Path() / "scripts").string(), "answer-bytes:1000000"}, "KDE"))
        return;
    const std::string picture = Picture("sea.bmp");
    StandardErrorCapture errors;
    // The first changes make what every change shares (GLib's types, the
    // bus's own thread).
    for (int change = 0; change < 3; ++change) Apply(picture, true);
    const long before = StatusKiB("VmRSS:");
    for (int change = 0; change < 20; ++change) Apply(picture, true);
    const long after = StatusKiB("VmRSS:");
    std::printf("resident memory: %ld KiB after 3 changes, %ld KiB after 20 more\n", before, after);
    EXPECT_EQ(errors.Text(), "");
#ifndef __SANITIZE_ADDRESS__
    // (AddressSanitizer holds freed memory back on purpose.)
    EXPECT_LT(after - before, 2 * 1024) << "20 changes kept " << after - before << " KiB";
#else
    (void)before;
    (void)after;
#endif
}

struct XfconfRow {
    const char* name;
    int pictures;
    int others;
    std::string line;     // empty: the change is made
    std::size_t settings; // SetProperty calls the stand-in got
};

void PrintTo(const XfconfRow& row, std::ostream* out) { *out << row.name; }

class XfconfAnswerTest : public StandInTest, public testing::WithParamInterface<XfconfRow> {};

TEST_P(XfconfAnswerTest, AChannelBeyondAnyDesktopIsRefusedWholeAndQuickly)
{
    const std::filesystem::path record = temp.Path() / "settings-made";
    if (!StartStandIn("xfconf_stand_in.py",
                      {std::to_string(GetParam().pictures), std::to_string(GetParam().others), record.string()}, "XFCE"))
        return;
    EXPECT_EQ(ChangeWithinPeakBound(), GetParam().line.empty() ? "" : XfconfLabel + GetParam().line + NotChanged);
    std::ifstream made(record);
    std::size_t settings = 0;
    for (std::string line; std::getline(made, line);) ++settings;
    EXPECT_EQ(settings, GetParam().settings) << "a change is made whole or not at all";
}

INSTANTIATE_TEST_SUITE_P(
    Channels, XfconfAnswerTest,
    testing::Values(XfconfRow{"TwoHundredThousandPictures", 200000, 0,
                              "answered with a message of 15.3 MiB, more than the 1.0 MiB taken from a desktop", 0},
                    XfconfRow{"TwoHundredThousandProperties", 1, 200000,
                              "answered with a message of 10.7 MiB, more than the 1.0 MiB taken from a desktop", 0},
                    XfconfRow{"MorePicturesThanAnyDesktop", 513, 0,
                              "the xfce4-desktop channel holds 513 pictures, more than the 512 of any desktop's "
                              "monitors and workspaces",
                              0},
                    XfconfRow{"AsManyPicturesAsTheMost", 512, 0, "", 2 * 512}),
    [](const testing::TestParamInfo<XfconfRow>& row) { return std::string(row.param.name); });

} // namespace
} // namespace wallturn::test
