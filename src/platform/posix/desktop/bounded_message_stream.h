#pragma once
// What a bus connection reads, cut into D-Bus messages of a bounded size.
// GDBus reads a message's fixed header, then takes room for the whole
// message the header announces and reads it: a peer that answers with tens
// of megabytes is buffered whole, and the buffer is kept for the rest of
// the connection. This stream sits under GDBus and fails the read that
// completes a header announcing more than its limit, so that such a message
// is refused before a byte of it is stored; GDBus then closes the
// connection, and every call on it fails.
#include <cstdint>

#include <gio/gio.h>

namespace wallturn::platform::desktop {

// The most a desktop's answer may hold. Their real answers are a few
// kilobytes (xfconf's list of a channel's properties, a Plasma script's
// output).
inline constexpr std::uint64_t MaxBusMessage = std::uint64_t{1} << 20;

// A new stream reading `base` (not taken over: the new stream holds a
// reference of its own), in messages of at most `limit` bytes.
GInputStream* NewBoundedMessageStream(GInputStream* base, std::uint64_t limit);

// The size the refused message announced, or 0 while none was refused.
std::uint64_t RefusedMessageSize(GInputStream* stream);

// `base` (a reference of its own) behind a stream that only passes the
// bytes on. Beside a bounded input, the output of a socket connection must
// go behind it: GDBus, seeing a socket's output stream, takes the streams
// it was given for the socket connection itself.
GOutputStream* NewPassingOutputStream(GOutputStream* base);

} // namespace wallturn::platform::desktop
