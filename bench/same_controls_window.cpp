// The floor of the start-up benchmark (startup.sh): the least a Qt Widgets
// program does to draw what the options window shows at its first drawing,
// with nothing of Wallturn behind it. The same controls at the same places
// (the preview panel, the image list, the radio group, the check box, the
// spin box, the path box, the four buttons with their glyphs), the same menu
// bar, a tray icon, the program's style, font and pictures, and the same
// start-up order (fonts warmed up on threads while the display is
// connected); but no settings, no folder, no desktop or session bus, no
// single-instance guard, and only the libraries Qt itself needs.
//
//   same_controls_window FOLDER_TEXT
//
// FOLDER_TEXT is shown in the path box, as the program shows its folder.
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStringListModel>
#include <QSystemTrayIcon>

#include "ui/qt/font_warm_up.h"
#include "ui/qt/program_style.h"
#include "ui/qt/resource_pictures.h"
#include "ui/qt/window_style.h"

namespace {

using wallturn::ui::GlyphIcon;

template <typename Widget>
Widget* Place(Widget* widget, int x, int y, int width, int height)
{
    widget->setGeometry(x, y, width, height);
    return widget;
}

QPushButton* AddButton(QWidget* client, const char* caption, const char* glyph, int x, int y)
{
    auto* button = Place(new QPushButton(QString::fromLatin1(caption), client), x, y, 81, 25);
    button->setIcon(GlyphIcon(glyph));
    return button;
}

} // namespace

int main(int argc, char** argv)
{
    const wallturn::ui::FontconfigWarmUp fontconfig;
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    const wallturn::ui::FontDatabaseWarmUp fontDatabase(fontconfig);
    QApplication::setStyle(new wallturn::ui::ProgramStyle);
    QApplication::setWindowIcon(wallturn::ui::ProgramIcon());

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Same controls window"));
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("&Exit"), &application, &QApplication::quit);
    window.menuBar()->addAction(QStringLiteral("&About"));

    auto* client = new QWidget(&window);
    client->setFont(wallturn::ui::DesignFont(11));
    client->setFixedSize(500, 297);
    window.setCentralWidget(client);

    auto* panel = Place(new QFrame(client), 8, 8, 271, 204);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Place(new QLabel(QStringLiteral("Images"), client), 296, 8, 41, 13);
    Place(new QListView(client), 296, 24, 193, 73)->setModel(new QStringListModel(client));
    auto* group = Place(new QGroupBox(QStringLiteral("Show Images"), client), 296, 104, 193, 57);
    Place(new QRadioButton(QStringLiteral("In Order"), group), 8, 16, 177, 17);
    Place(new QRadioButton(QStringLiteral("Randomly"), group), 8, 34, 177, 17)->setChecked(true);
    Place(new QCheckBox(QStringLiteral("Tile Images"), client), 296, 168, 113, 17);
    Place(new QLabel(QStringLiteral("Change after"), client), 296, 192, 81, 17);
    auto* interval = Place(new QSpinBox(client), 384, 188, 49, 22);
    interval->setRange(1, 60);
    interval->setValue(15);
    Place(new QLabel(QStringLiteral("minutes"), client), 440, 192, 44, 13);
    Place(new QLabel(QStringLiteral("Current Directory"), client), 8, 232, 105, 17);
    Place(new QLineEdit(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString(), client), 120, 227, 281, 21);
    AddButton(client, "Browse...", "browse", 408, 224);
    AddButton(client, "OK", "ok", 232, 264)->setDefault(true);
    AddButton(client, "Cancel", "cancel", 320, 264);
    AddButton(client, "Exit", "exit", 408, 264);

    QSystemTrayIcon tray(wallturn::ui::ProgramIcon());
    tray.setToolTip(QStringLiteral("Wallturn"));
    tray.show();

    window.show();
    return QApplication::exec();
}
