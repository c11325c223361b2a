#pragma once
// The profile files of a rotation test: the system's own, wallturn.ini in
// the Windows directory and the desktop keys where the system keeps them,
// cleared for the test and put back after it. Tests that use them share the
// resource lock of the tests that change the desktop.
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/platform.h"
#include "platform/win32/win32_test_support.h"

namespace wallturn::test {

class ScratchProfileFiles {
public:
    platform::ProfileService& Service() { return *files_; }
    // Replaces `file` with `text`; only wallturn.ini is a file of its own
    // here (the desktop keys are the system's).
    void Write(const std::string& file, const std::string& text) const
    {
        if (file != "wallturn.ini") throw std::logic_error("no scratch copy of " + file);
        settings_.Write(text);
    }

private:
    win32::SavedDesktopKeys desktopKeys_;
    win32::SavedFile settings_{"wallturn.ini"};
    std::unique_ptr<platform::ProfileService> files_ = platform::CreateProfileService();
};

} // namespace wallturn::test
