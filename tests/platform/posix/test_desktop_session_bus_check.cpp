// The check of the session bus at start: a bus that answers is left to
// libdbus; a missing or silent one, or an address of nothing to connect to,
// is refused by libdbus at once afterwards, while the program's own rule
// still finds what the session named.
#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>

#include "platform/posix/desktop_fixture.h"
#include "platform/posix/descriptors.h"
#include "platform/posix/desktop/session_bus_address.h"
#include "platform/posix/desktop/session_bus_check.h"

namespace wallturn::test {
namespace {

using namespace std::chrono_literals;
using platform::desktop::CheckSessionBusAtStart;
using platform::desktop::ReadSessionEnvironment;
using platform::desktop::SessionBusAddress;

const char* const Python = "/usr/bin/python3";

enum class Bus {
    None,       // nothing named, nothing in the runtime folder
    Silent,     // a socket that takes connections and never answers
    Answering,  // a real bus
    Autolaunch, // only an address libdbus would start a bus for
};

struct Row {
    const char* name;
    Bus bus;
    bool inRuntimeFolder; // the bus is found as $XDG_RUNTIME_DIR/bus, not named
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class SessionBusCheckTest : public DesktopFixture, public testing::WithParamInterface<Row> {
protected:
    // A socket whose connections wait in its queue, never taken.
    std::string Silent(const std::filesystem::path& path)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.string().copy(address.sun_path, sizeof address.sun_path - 1);
        silent_ = platform::posix::Descriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (::bind(silent_.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
            || ::listen(silent_.Get(), 8) != 0)
            return {};
        return "unix:path=" + path.string();
    }

    // What libdbus makes of the session bus now, as a program of its own
    // would find it (python3-dbus is libdbus).
    std::optional<std::string> LibdbusSays()
    {
        return RunForOutput({Python, "-c",
                             "import dbus\n"
                             "try:\n"
                             "    print('connected', dbus.SessionBus().get_unique_name())\n"
                             "except dbus.exceptions.DBusException as error:\n"
                             "    print(error.get_dbus_name())\n"});
    }

    platform::posix::Descriptor silent_;
    std::optional<SessionBus> bus_;
};

TEST_P(SessionBusCheckTest, LeavesLibdbusOnlyABusThatAnswered)
{
    if (!RunForOutput({Python, "-c", "import dbus"})) GTEST_SKIP() << Python << " lacks dbus (python3-dbus)";
    const std::filesystem::path runtimeBus = temp.Path() / "runtime" / "bus";
    std::string address;
    switch (GetParam().bus) {
    case Bus::None: break;
    case Bus::Silent: address = Silent(GetParam().inRuntimeFolder ? runtimeBus : temp.Path() / "silent"); break;
    case Bus::Answering:
        bus_.emplace();
        if (!bus_->Running()) GTEST_SKIP() << "no D-Bus session could be started (dbus-run-session)";
        address = bus_->Address();
        break;
    case Bus::Autolaunch: address = "autolaunch:"; break;
    }
    if (GetParam().inRuntimeFolder) environment.Unset("DBUS_SESSION_BUS_ADDRESS");
    else if (GetParam().bus == Bus::None) environment.Unset("DBUS_SESSION_BUS_ADDRESS");
    else environment.Set("DBUS_SESSION_BUS_ADDRESS", address);
    const std::string found = SessionBusAddress(ReadSessionEnvironment());

    const auto start = std::chrono::steady_clock::now();
    const std::string answered = CheckSessionBusAtStart(300ms);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << "the check waited past its patience";
    EXPECT_EQ(SessionBusAddress(ReadSessionEnvironment()), found) << "the program's own rule finds the same bus";

    const std::optional<std::string> libdbus = LibdbusSays();
    ASSERT_TRUE(libdbus) << "libdbus did not say within 20 s";
    if (GetParam().bus == Bus::Answering) {
        EXPECT_EQ(answered, found);
        EXPECT_TRUE(libdbus->starts_with("connected :")) << *libdbus;
    } else {
        EXPECT_EQ(answered, "");
        EXPECT_EQ(*libdbus, "org.freedesktop.DBus.Error.BadAddress\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Sessions, SessionBusCheckTest,
                         testing::Values(Row{"NoBus", Bus::None, false}, Row{"Silent", Bus::Silent, false},
                                         Row{"SilentInTheRuntimeFolder", Bus::Silent, true},
                                         Row{"Answering", Bus::Answering, false},
                                         Row{"OnlyAutolaunch", Bus::Autolaunch, false}),
                         [](const testing::TestParamInfo<Row>& row) { return std::string(row.param.name); });

} // namespace
} // namespace wallturn::test
