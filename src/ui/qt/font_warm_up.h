#pragma once
// Getting the fonts ready is the longest part of start-up: fontconfig reads
// its configuration files, then Qt lists every installed font, all before the
// first text can be measured. Both happen here on threads of their own while
// the main thread connects to the display and puts the program together.
// Nothing is measured or drawn here and the outcome is the same: the same
// configuration and the same font database, only loaded earlier.
#include <future>
#include <thread>

namespace wallturn::ui {

// fontconfig's configuration. Needs nothing of Qt, so it starts first. The
// main thread never waits for it: should this thread not be done when the
// first text is measured (a machine busy with other work gives it little
// time), Qt reads the configuration itself, and whichever is done first is
// the one kept.
class FontconfigWarmUp {
public:
    FontconfigWarmUp();
    ~FontconfigWarmUp();
    FontconfigWarmUp(const FontconfigWarmUp&) = delete;
    FontconfigWarmUp& operator=(const FontconfigWarmUp&) = delete;

    void Wait() const { loaded_.wait(); }

private:
    std::shared_future<void> loaded_;
    std::thread thread_;
};

// Qt's font database, once the configuration is loaded (a database the main
// thread has begun meanwhile is finished there, and this waits for it).
// Needs the application object, and must go before it.
class FontDatabaseWarmUp {
public:
    explicit FontDatabaseWarmUp(const FontconfigWarmUp& configuration);
    ~FontDatabaseWarmUp();
    FontDatabaseWarmUp(const FontDatabaseWarmUp&) = delete;
    FontDatabaseWarmUp& operator=(const FontDatabaseWarmUp&) = delete;

private:
    std::thread thread_;
};

} // namespace wallturn::ui
