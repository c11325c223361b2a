// The yardstick of the start-up benchmark: the least a Qt Widgets program does
// to put one window of the options window's size on the screen.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal Qt window"));
    window.setFixedSize(500, 297);
    window.show();
    return QApplication::exec();
}
