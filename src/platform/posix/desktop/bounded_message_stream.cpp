#include "platform/posix/desktop/bounded_message_stream.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

namespace wallturn::platform::desktop {
namespace {

// Every D-Bus message starts with 16 bytes: the byte order, three bytes,
// the body's length, the serial, and the length of the header fields,
// which are padded to 8 before the body.
constexpr gsize FixedHeader = 16;

struct BoundedInput {
    GFilterInputStream parent;
    std::uint64_t limit;
    unsigned char header[FixedHeader];
    gsize headerHave;   // bytes of the current message's fixed header read so far
    std::uint64_t left; // bytes of the current message still to come after its header
    // Written by whichever thread reads, asked by the one that made the call.
    std::atomic<std::uint64_t> refused;
};

struct BoundedInputClass {
    GFilterInputStreamClass parent;
};

GType BoundedInputType();

BoundedInput* Self(gpointer stream) { return G_TYPE_CHECK_INSTANCE_CAST(stream, BoundedInputType(), BoundedInput); }

std::uint32_t Word(const unsigned char* at, bool littleEndian)
{
    return littleEndian ? std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16
                              | std::uint32_t{at[3]} << 24
                        : std::uint32_t{at[3]} | std::uint32_t{at[2]} << 8 | std::uint32_t{at[1]} << 16
                              | std::uint32_t{at[0]} << 24;
}

// The whole message's size by its fixed header; 0 when the header is not
// a D-Bus header at all.
std::uint64_t MessageSize(const unsigned char* header)
{
    if (header[0] != 'l' && header[0] != 'B') return 0;
    const bool little = header[0] == 'l';
    const std::uint64_t fields = Word(header + 12, little);
    return FixedHeader + (fields + 7) / 8 * 8 + Word(header + 4, little);
}

gssize BoundedRead(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable, GError** error)
{
    BoundedInput* self = Self(stream);
    GInputStream* base = self->parent.base_stream;
    // A read never goes past the end of the current header, nor of the
    // current message: each header is judged before anything after it is
    // read.
    const bool inHeader = self->headerHave < FixedHeader;
    const gsize wanted = inHeader ? std::min(count, FixedHeader - self->headerHave)
                                  : static_cast<gsize>(std::min<std::uint64_t>(count, self->left));
    const gssize got = g_input_stream_read(base, buffer, wanted, cancellable, error);
    if (got <= 0) return got;
    const auto bytes = static_cast<gsize>(got);
    if (!inHeader) {
        self->left -= bytes;
        if (self->left == 0) self->headerHave = 0;
        return got;
    }
    std::memcpy(self->header + self->headerHave, buffer, bytes);
    self->headerHave += bytes;
    if (self->headerHave < FixedHeader) return got;
    const std::uint64_t size = MessageSize(self->header);
    if (size == 0) {
        g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_INVALID_DATA, "the bus sent something that is no D-Bus message");
        return -1;
    }
    if (size > self->limit) {
        self->refused = size;
        g_set_error(error, G_IO_ERROR, G_IO_ERROR_MESSAGE_TOO_LARGE, "a message of %" G_GUINT64_FORMAT " bytes",
                    static_cast<guint64>(size));
        return -1;
    }
    self->left = size - FixedHeader;
    if (self->left == 0) self->headerHave = 0;
    return got;
}

GType BoundedInputType()
{
    static const GType type = g_type_register_static_simple(
        G_TYPE_FILTER_INPUT_STREAM, "WallturnBoundedMessageStream", sizeof(BoundedInputClass),
        [](gpointer type_class, gpointer) { G_INPUT_STREAM_CLASS(type_class)->read_fn = BoundedRead; }, sizeof(BoundedInput),
        // GObject hands out zeroed memory; the atomic is started properly.
        [](GTypeInstance* instance, gpointer) { new (&Self(instance)->refused) std::atomic<std::uint64_t>(0); },
        GTypeFlags{});
    return type;
}

// GFilterOutputStream passes every call on; it only wants a type of its own.
struct PassingOutput {
    GFilterOutputStream parent;
};

struct PassingOutputClass {
    GFilterOutputStreamClass parent;
};

GType PassingOutputType()
{
    static const GType type = g_type_register_static_simple(
        G_TYPE_FILTER_OUTPUT_STREAM, "WallturnPassingOutputStream", sizeof(PassingOutputClass), nullptr,
        sizeof(PassingOutput), nullptr, GTypeFlags{});
    return type;
}

} // namespace

GOutputStream* NewPassingOutputStream(GOutputStream* base)
{
    return G_OUTPUT_STREAM(g_object_new(PassingOutputType(), "base-stream", base, nullptr));
}

GInputStream* NewBoundedMessageStream(GInputStream* base, std::uint64_t limit)
{
    gpointer object = g_object_new(BoundedInputType(), "base-stream", base, nullptr);
    Self(object)->limit = limit;
    return G_INPUT_STREAM(object);
}

std::uint64_t RefusedMessageSize(GInputStream* stream)
{
    return Self(stream)->refused;
}

} // namespace wallturn::platform::desktop
