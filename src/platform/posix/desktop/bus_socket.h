#pragma once
// The first two steps of every connection the program makes to a D-Bus bus,
// taken on a plain socket of its own: the address connected, and the
// authentication (EXTERNAL, as this user) answered. Every wait ends at a
// deadline or when a wake descriptor becomes readable, and the bus's
// authentication lines are read to a fixed length at most, so that a peer
// that accepts and says nothing, or that sends a line without end, costs
// neither time nor memory. Standard C++ and POSIX only: start-up uses it
// before anything else is loaded.
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/descriptors.h"

namespace wallturn::platform::desktop {

// The longest authentication line taken from a bus; the longest real one
// lists the mechanisms a bus offers, well under a hundred bytes.
inline constexpr std::size_t MaxAuthenticationLine = 1024;

// One entry of a D-Bus address, "transport:key=value,...", its values
// unescaped.
struct BusAddressEntry {
    std::string transport;
    std::vector<std::pair<std::string, std::string>> values;
    // The value of `key`, or empty.
    std::string Value(std::string_view key) const;
};

// The entries of `address` in their order; an entry that is not of the
// form above is left out.
std::vector<BusAddressEntry> ParseBusAddress(std::string_view address);

// `value` escaped for a D-Bus address (every byte but [-0-9A-Za-z_/.\*] as %XX).
std::string EscapeBusAddressValue(std::string_view value);

struct BusSocket {
    enum class Outcome {
        Ready,       // connected and authenticated
        Unreachable, // no entry took a connection, or the bus closed it
        NoAnswer,    // the deadline came, or the wake descriptor, before the answer
        Rejected,    // the bus turned down this user's credentials (EXTERNAL)
        NotABus,     // what answered speaks no D-Bus
    };
    Outcome outcome = Outcome::Unreachable;
    posix::Descriptor socket; // Ready: connected and authenticated
    std::string problem;      // otherwise: what went wrong, in words for the user
};

// Connects to the first entry of `address` that takes a connection (unix
// path and abstract, tcp and nonce-tcp) and authenticates on it; "BEGIN"
// is sent, so the next bytes on the socket are messages.
BusSocket OpenBusSocket(std::string_view address, std::chrono::steady_clock::time_point deadline, int wake = -1);

} // namespace wallturn::platform::desktop
