// The entry of the tests that need a window manager: a private X session,
// then the QApplication on it. Listing the tests needs no session; without
// Xvfb or openbox the tests run on the offscreen platform and skip.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include <QApplication>

#include "ui/qt/program.h"
#include "x11_session.h"

int main(int argc, char** argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i) listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    std::unique_ptr<wallturn::test::X11Session> session;
    if (!listing) session = std::make_unique<wallturn::test::X11Session>();
    if (session && session->Running()) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        if (session) qputenv("WALLTURN_TEST_NO_X11", session->Problem().c_str());
    }
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    int result = 0;
    {
        QApplication application(argc, argv);
        wallturn::ui::PrepareApplication();
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
