// The start at log-in on the system's registry (Wine's, in the test run's
// own prefix): the per-user Run key's "Wallturn" value, read back with the
// registry's own calls.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/win32/log_in_start_win32.h"

namespace {

using namespace wallturn::platform;

// Turns log-in start on and off and reads the per-user Run value back with the registry's own
// call, independently of the class tested. A missing value or a failed read gives no result, and a
// value that is not a string gives a marker text no expected command equals.
std::optional<std::string> RunValue()
{
    char data[1024] = {};
    DWORD size = sizeof data;
    DWORD type = 0;
    if (RegGetValueA(HKEY_CURRENT_USER, win32::RunKey, win32::RunValue, RRF_RT_ANY, &type, data, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    if (type != REG_SZ) return "(not a string)";
    return std::string(data);
}

TEST(RunKey, TickingWritesTheQuotedPathWithHiddenAndUntickingDeletesIt)
{
    win32::Win32LogInStart start(R"(C:\Program Files\Wallturn\wallturn.exe)");
    // Starts from a known state, whatever an earlier run left in the registry.
    ASSERT_TRUE(start.SetEnabled(false));
    EXPECT_FALSE(start.Enabled());
    EXPECT_EQ(RunValue(), std::nullopt);

    ASSERT_TRUE(start.SetEnabled(true));
    EXPECT_TRUE(start.Enabled());
    EXPECT_EQ(RunValue(), R"("C:\Program Files\Wallturn\wallturn.exe" --hidden)");
    EXPECT_EQ(start.Where(), R"(HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run)");

    ASSERT_TRUE(start.SetEnabled(false));
    EXPECT_FALSE(start.Enabled());
    EXPECT_EQ(RunValue(), std::nullopt);
    EXPECT_TRUE(start.SetEnabled(false)) << "deleting what is gone already is done";
}

TEST(RunKey, TheProgramRunningIsTheOneStarted)
{
    // No path is passed here, so the value must name the running test program.
    const std::unique_ptr<LogInStart> start = CreateLogInStart();
    char self[MAX_PATH + 1] = {};
    ASSERT_GT(GetModuleFileNameA(nullptr, self, sizeof self), 0u);
    ASSERT_TRUE(start->SetEnabled(true));
    EXPECT_EQ(RunValue(), "\"" + std::string(self) + "\" --hidden");
    // Removes the entry, so the test program is not left to start at the next log-in.
    ASSERT_TRUE(start->SetEnabled(false));
    EXPECT_EQ(RunValue(), std::nullopt);
}

} // namespace
