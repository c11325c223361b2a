// The Preferences window on real Qt widgets under Xvfb, at the scale the
// run gives (QT_SCALE_FACTOR 1, 1.5 and 2): opened from the File menu,
// every control whole and apart from the others, used from the keyboard
// alone, and a screenshot saved for each scale.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QRadioButton>
#include <QTest>

#include "platform/posix/log_in_start_posix.h"
#include "qt_program_fixture.h"
#include "support/bitmap_files.h"

namespace {

using namespace wallturn;

class PreferencesView : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs Xvfb and openbox: " << qgetenv("WALLTURN_TEST_NO_X11").toStdString();
        f.images.Write("a.bmp", test::MakeBitmap(test::BitmapLayout{}));
        f.Wallpaper("a.bmp");
        f.logInStart = &logInStart;
        f.Start();
        // From the File menu, as the user opens it.
        QMenu* file = f.Window().menuBar()->actions()[0]->menu();
        ASSERT_EQ(file->actions()[0]->text().toStdString(), "&Preferences...");
        file->actions()[0]->trigger();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
    }
    ui::QtFormWindow& Window() { return f.program->PreferencesWindow(); }
    app::TPreferences& P() { return f.program->Preferences(); }
    QWidget* WidgetOf(const controls::TControl& control) { return Window().WidgetOf(control); }

    test::QtProgramFixture f;
    test::TempDir autostartHome;
    platform::posix::PosixLogInStart logInStart{autostartHome.Path().string(), "/usr/local/bin/wallturn"};
};

// Whether `widget` has the room its text needs: its whole width, and the
// font's height (a check box's own hint adds the style's focus frame
// around it, which the designed 17 pixels leave out, at any scale).
std::string CutOff(const QWidget* widget, const std::string& name)
{
    const QSize need(widget->sizeHint().width(), widget->fontMetrics().height());
    if (need.width() <= widget->width() && need.height() <= widget->height()) return {};
    return name + " needs " + std::to_string(need.width()) + "x" + std::to_string(need.height()) + ", has " +
           std::to_string(widget->width()) + "x" + std::to_string(widget->height()) + "\n";
}

TEST_F(PreferencesView, EveryControlIsWholeAndApartAndTheWindowIsSaved)
{
    std::string faults;
    std::vector<std::pair<std::string, QRect>> placed;
    const QRect client = Window().centralWidget()->rect();
    for (const controls::TControl* control : P().Controls()) {
        QWidget* widget = WidgetOf(*control);
        ASSERT_NE(widget, nullptr) << control->Name();
        EXPECT_TRUE(widget->isVisible()) << control->Name();
        const QRect where(widget->mapTo(Window().centralWidget(), QPoint(0, 0)), widget->size());
        if (!client.contains(where)) faults += control->Name() + " leaves the window\n";
        if (!qobject_cast<QGroupBox*>(widget)) faults += CutOff(widget, control->Name());
        for (const auto& [other, rect] : placed)
            if (rect.intersects(where)) faults += control->Name() + " overlaps " + other + "\n";
        placed.emplace_back(control->Name(), where);
    }
    // The group's own buttons, inside its frame and one under the other.
    const QList<QRadioButton*> radios = WidgetOf(P().placementGroup)->findChildren<QRadioButton*>();
    ASSERT_EQ(radios.size(), 5);
    for (int i = 0; i < radios.size(); ++i) {
        const std::string name = radios[i]->text().toStdString();
        faults += CutOff(radios[i], name);
        if (!WidgetOf(P().placementGroup)->contentsRect().contains(radios[i]->geometry()))
            faults += name + " leaves its group\n";
        if (i > 0 && radios[i - 1]->geometry().intersects(radios[i]->geometry()))
            faults += name + " overlaps the button above\n";
    }
    EXPECT_EQ(faults, "");

    const QString folder = QStringLiteral(WALLTURN_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString scale = QString::fromUtf8(qgetenv("QT_SCALE_FACTOR").isEmpty() ? "1" : qgetenv("QT_SCALE_FACTOR"));
    const QImage shot = Window().grab().toImage();
    const double ratio = scale.toDouble();
    EXPECT_NEAR(shot.width(), Window().width() * ratio, 1.0) << "drawn at the scale asked for";
    EXPECT_TRUE(shot.save(folder + "/preferences-scale-" + scale + ".png"));
}

TEST_F(PreferencesView, AccessKeysTabAndEnterDoItAllWithoutAMouse)
{
    QTest::keyClick(&Window(), Qt::Key_S, Qt::AltModifier); // &Stretch
    QTest::keyClick(&Window(), Qt::Key_N, Qt::AltModifier); // P&NG
    QTest::keyClick(&Window(), Qt::Key_L, Qt::AltModifier); // &log in
    // An access key presses its button as a click does, which Qt lets go of
    // a moment later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return P().logInBox.Checked(); }, 5000));
    EXPECT_EQ(P().placementGroup.ItemIndex(), 3);
    EXPECT_TRUE(P().pngBox.Checked());
    EXPECT_EQ(QApplication::focusWidget(), WidgetOf(P().logInBox)) << "an access key moves the focus too";

    // Tab from the log-in box reaches OK; Enter there presses it.
    f.Press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), WidgetOf(P().okButton));
    f.Press(Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Window().isVisible(); }, 5000));
    EXPECT_EQ(f.config.Read("wallturn/WIN.INI").find("WallpaperStyle=2") != std::string::npos, true);
    EXPECT_NE(f.SettingsText().find("Mask=*.bmp;*.png"), std::string::npos);
    EXPECT_TRUE(logInStart.Enabled());
}

TEST_F(PreferencesView, EscapeLeavesEverything)
{
    QTest::keyClick(&Window(), Qt::Key_P, Qt::AltModifier); // S&pan
    QTest::keyClick(&Window(), Qt::Key_W, Qt::AltModifier); // &WebP
    ASSERT_TRUE(QTest::qWaitFor([&] { return P().webpBox.Checked(); }, 5000));
    EXPECT_EQ(P().placementGroup.ItemIndex(), 4);
    f.Press(Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Window().isVisible(); }, 5000));
    EXPECT_EQ(f.config.Read("wallturn/WIN.INI").find("WallpaperStyle"), std::string::npos);
    EXPECT_FALSE(f.SettingsWritten());
    EXPECT_FALSE(logInStart.Enabled());
}

} // namespace
