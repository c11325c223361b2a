// Linked into every test program. A test skips when a peer it exists to talk
// to (an X server, a window manager, a D-Bus service, Wine) cannot be reached.
// On a developer's machine that stays a skip. In CI (CI=true) every peer is
// installed, so a peer out of reach is a fault of the set-up or of the
// program: there a skip is reported and counted as a failure.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

bool RunningInCi()
{
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::strcmp(ci, "true") == 0;
}

// Wraps gtest's own printer. Besides the exit code it must also keep the
// printer's "[  SKIPPED ]" lines out of the output, since CTest takes any such
// line as the mark of a skipped test whatever the exit code.
class SkipsFailPrinter : public testing::TestEventListener {
public:
    explicit SkipsFailPrinter(testing::TestEventListener* printer) : printer_(printer) {}

    void OnTestProgramStart(const testing::UnitTest& unit) override { printer_->OnTestProgramStart(unit); }
    void OnTestIterationStart(const testing::UnitTest& unit, int iteration) override
    {
        printer_->OnTestIterationStart(unit, iteration);
    }
    void OnEnvironmentsSetUpStart(const testing::UnitTest& unit) override { printer_->OnEnvironmentsSetUpStart(unit); }
    void OnEnvironmentsSetUpEnd(const testing::UnitTest& unit) override { printer_->OnEnvironmentsSetUpEnd(unit); }
    void OnTestSuiteStart(const testing::TestSuite& suite) override { printer_->OnTestSuiteStart(suite); }
    void OnTestStart(const testing::TestInfo& info) override { printer_->OnTestStart(info); }
    void OnTestPartResult(const testing::TestPartResult& result) override { printer_->OnTestPartResult(result); }
    void OnTestEnd(const testing::TestInfo& info) override
    {
        if (!info.result()->Skipped()) {
            printer_->OnTestEnd(info);
            return;
        }
        ++skipped_;
        std::printf("[  FAILED  ] %s.%s was skipped: under CI=true every peer a test needs is installed\n",
                    info.test_suite_name(), info.name());
    }
    void OnTestSuiteEnd(const testing::TestSuite& suite) override { printer_->OnTestSuiteEnd(suite); }
    void OnEnvironmentsTearDownStart(const testing::UnitTest& unit) override
    {
        printer_->OnEnvironmentsTearDownStart(unit);
    }
    void OnEnvironmentsTearDownEnd(const testing::UnitTest& unit) override { printer_->OnEnvironmentsTearDownEnd(unit); }
    void OnTestIterationEnd(const testing::UnitTest& unit, int iteration) override
    {
        // gtest's summary would list the skipped tests under its own mark.
        if (skipped_ == 0)
            printer_->OnTestIterationEnd(unit, iteration);
        else
            std::printf("[  FAILED  ] %d test(s) skipped, %d failed\n", skipped_, unit.failed_test_count());
    }
    void OnTestProgramEnd(const testing::UnitTest& unit) override
    {
        printer_->OnTestProgramEnd(unit);
        if (skipped_ == 0) return;
        std::fflush(stdout);
        std::fflush(stderr);
        // RUN_ALL_TESTS would return 0 for a skip; nothing of the test program
        // runs after its last listener but the return from main.
        std::_Exit(1);
    }

private:
    std::unique_ptr<testing::TestEventListener> printer_;
    int skipped_ = 0;
};

const bool installed = [] {
    if (RunningInCi()) {
        testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
        if (testing::TestEventListener* printer = listeners.Release(listeners.default_result_printer()))
            listeners.Append(new SkipsFailPrinter(printer));
    }
    return true;
}();

} // namespace
