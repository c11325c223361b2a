#pragma once
// Owning handles for the GLib objects the desktop calls use.
#include <memory>

#include <gio/gio.h>

namespace wallturn::platform::desktop {

struct GObjectRelease {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct GVariantRelease {
    void operator()(GVariant* value) const { g_variant_unref(value); }
};
struct GErrorRelease {
    void operator()(GError* error) const { g_error_free(error); }
};

template <typename T>
using GObjectHandle = std::unique_ptr<T, GObjectRelease>;
using GVariantHandle = std::unique_ptr<GVariant, GVariantRelease>;
using GErrorHandle = std::unique_ptr<GError, GErrorRelease>;

// While it lives, GLib sources and signals that objects made on this thread
// attach (GSettings' change notices, a connection's "closed") go to a main
// context of its own instead of the program's, and are dropped with it.
class PrivateMainContext {
public:
    PrivateMainContext() : context_(g_main_context_new()) { g_main_context_push_thread_default(context_); }
    ~PrivateMainContext()
    {
        while (g_main_context_iteration(context_, FALSE)) {
        }
        g_main_context_pop_thread_default(context_);
        g_main_context_unref(context_);
    }
    PrivateMainContext(const PrivateMainContext&) = delete;
    PrivateMainContext& operator=(const PrivateMainContext&) = delete;

private:
    GMainContext* context_;
};

} // namespace wallturn::platform::desktop
