#include "ui/qt/font_warm_up.h"

#include <fontconfig/fontconfig.h>

#include <QFontDatabase>
#include <QStringList>

namespace wallturn::ui {

FontconfigWarmUp::FontconfigWarmUp()
{
    std::promise<void> loaded;
    loaded_ = loaded.get_future().share();
    thread_ = std::thread([done = std::move(loaded)]() mutable {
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
