#pragma once
// The program's windows on Qt widgets, built as the program entry builds
// them: real profile files under a temporary XDG_CONFIG_HOME, the real
// directory listing and picture decoder, and the Qt toolkit with its modal
// boxes overridden, so message boxes and the open dialog are recorded and answered
// instead of blocking. Only the desktop's wallpaper call is recorded.
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include "controls/toolkit.h"
#include "platform/platform.h"
#include "support/fakes.h"
#include "support/recorded_modals.h"
#include "support/temp_dir.h"
#include "ui/qt/program.h"
#include "ui/qt/qt_picture_decoder.h"
#include "ui/qt/qt_toolkit.h"

namespace wallturn::test {

// Sets an environment variable for its own lifetime.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::optional<std::string>& value) : name_(name)
    {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

struct RecordedBox {
    controls::MessageBoxRequest request;
    bool anyWindowVisible; // whether a window of the program showed meanwhile
};

inline bool AnyTopLevelVisible()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget* w) { return w->isVisible(); });
}

class QtProgramFixture {
public:
    QtProgramFixture()
    {
        toolkit.whileBoxOpen = [this](const controls::MessageBoxRequest& request) {
            boxes.push_back({request, AnyTopLevelVisible()});
            if (whileBoxOpen) whileBoxOpen(request);
        };
    }
    ~QtProgramFixture() { program.reset(); }
    QtProgramFixture(const QtProgramFixture&) = delete;
    QtProgramFixture& operator=(const QtProgramFixture&) = delete;

    TempDir config;
    TempDir images;
    ScopedEnvironment configHome{"XDG_CONFIG_HOME", config.Path().string()};
    RecordedModals<ui::QtToolkit> toolkit;
    std::unique_ptr<platform::ProfileService> profiles = platform::CreateProfileService();
    std::unique_ptr<platform::DirectoryService> directories = platform::CreateDirectoryService();
    RecordingWallpaperSetter desktop;
    FixedClock clock{1000};
    ui::QtPictureDecoder decoder;
    // The start at log-in the Preferences window switches; none by default.
    platform::LogInStart* logInStart = nullptr;
    std::unique_ptr<ui::QtProgram> program;

    std::vector<RecordedBox> boxes;
    std::function<void(const controls::MessageBoxRequest&)> whileBoxOpen;
    std::deque<std::optional<std::string>>& dialogAnswers = toolkit.dialogAnswers;
    std::vector<controls::OpenDialogRequest>& dialogRequests = toolkit.dialogRequests;

    // Start-up as the program entry runs it; the options window is shown
    // and active afterwards, and its preview read.
    ui::QtProgram& Start()
    {
        StartShowing();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&program->OptionsWindow()));
        EXPECT_TRUE(WaitForPreview());
        return *program;
    }
    // Start-up up to the showing, for a test that waits for the window itself.
    ui::QtProgram& StartShowing()
    {
        program = std::make_unique<ui::QtProgram>(
            toolkit, "Wallturn", app::ProgramServices{*profiles, *directories, desktop, clock, decoder, "/", logInStart});
        program->Show();
        return *program;
    }
    // Lets the event loop run until the preview's picture, read in the
    // background, is in place (or refused); false when that takes 20 s.
    bool WaitForPreview()
    {
        return QTest::qWaitFor([this] { return !Options().preview.Picture().Reading(); }, 20000);
    }
    app::TWallturnOptions& Options() { return program->Options(); }
    ui::QtFormWindow& Window() { return program->OptionsWindow(); }

    // The settings folder's files.
    void WinIni(const std::string& text) const { config.Write("wallturn/WIN.INI", text); }
    void SettingsIni(const std::string& text) const { config.Write("wallturn/wallturn.ini", text); }
    bool SettingsWritten() const { return std::filesystem::exists(config.Path() / "wallturn" / "wallturn.ini"); }
    std::string SettingsText() const { return config.Read("wallturn/wallturn.ini"); }
    // Points the desktop's "wallpaper" at `name` in the image folder.
    void Wallpaper(const std::string& name) const { WinIni("[Desktop]\nwallpaper=" + images.WithSlash() + name + "\n"); }

    QWidget* WidgetOf(const controls::TControl& control) { return Window().WidgetOf(control); }
    template <typename W> W* As(const controls::TControl& control) { return qobject_cast<W*>(WidgetOf(control)); }

    // Keys go where a real keyboard sends them: to the focused widget.
    static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    static void Type(const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); }
    static void ClearFocusedText()
    {
        Press(Qt::Key_A, Qt::ControlModifier);
        Press(Qt::Key_Backspace);
    }
    void Click(const controls::TControl& control) { QTest::mouseClick(WidgetOf(control), Qt::LeftButton); }

    // The user works elsewhere while the window is hidden, then clicks the
    // tray icon. (The offscreen platform keeps a hidden window focused, which
    // no desktop does; the other window stands for the desktop.)
    void ShowFromTray()
    {
        {
            QWidget desktopWindow;
            desktopWindow.show();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&desktopWindow));
        }
        program->TrayIcon().Activated(QSystemTrayIcon::Trigger);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Window()));
    }

    std::string LastBoxText() const { return boxes.empty() ? "" : boxes.back().request.text; }
};

} // namespace wallturn::test
