// The Qt tests' entry: one QApplication on the offscreen platform (unless
// the run names another), set up as the program sets itself up.
#include <gtest/gtest.h>

#include <QApplication>

#include "ui/qt/program.h"

int main(int argc, char** argv)
{
    // Also when CTest lists the tests, which runs without the test environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication application(argc, argv);
    wallturn::ui::PrepareApplication();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
