#include "ui/qt/font_warm_up.h"

#include <sys/resource.h>
#include <unistd.h>

#include <fontconfig/fontconfig.h>

#include <QFontDatabase>
#include <QStringList>

namespace wallturn::ui {

FontconfigWarmUp::FontconfigWarmUp()
{
    std::promise<void> loaded;
    loaded_ = loaded.get_future().share();
    thread_ = std::thread([done = std::move(loaded)]() mutable {
        // The lowest priority (on Linux, of this thread alone): it is only
        // meant to get ahead of the main thread, never to take the processor
        // from it or from the display server that answers it.
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
        // Loads fontconfig's current configuration, the one Qt then uses.
        FcInit();
        done.set_value();
    });
}

FontconfigWarmUp::~FontconfigWarmUp()
{
    thread_.join();
}

FontDatabaseWarmUp::FontDatabaseWarmUp(const FontconfigWarmUp& configuration)
    : thread_([&configuration] {
          configuration.Wait();
          // The font database is safe to use from any thread; the first use
          // fills it, and a use on the main thread meanwhile waits for it.
          QFontDatabase::families();
      })
{
}

FontDatabaseWarmUp::~FontDatabaseWarmUp()
{
    thread_.join();
}

} // namespace wallturn::ui
