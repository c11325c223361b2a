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

// fontconfig's configuration. Needs nothing of Qt, so it starts first.
class FontconfigWarmUp {
public:
    FontconfigWarmUp();
    ~FontconfigWarmUp();
    FontconfigWarmUp(const FontconfigWarmUp&) = delete;
    FontconfigWarmUp& operator=(const FontconfigWarmUp&) = delete;

    // Before the first text is measured: Qt would otherwise read the
    // configuration itself, a second time, while this is still at it.
    void Wait() const { loaded_.wait(); }

private:
    std::shared_future<void> loaded_;
    std::thread thread_;
};

// Qt's font database, once the configuration is loaded. Needs the application
// object, and must go before it.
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
