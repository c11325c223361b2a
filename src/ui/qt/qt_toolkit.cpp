#include "ui/qt/qt_toolkit.h"

#include <algorithm>
#include <exception>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLocale>
#include <QMimeDatabase>
#include <QScreen>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QTreeView>

#include "ui/qt/qt_text.h"

namespace wallturn::ui {

namespace {

QMessageBox::Icon BoxIcon(controls::MessageIcon icon)
{
    switch (icon) {
    case controls::MessageIcon::Information: return QMessageBox::Information;
    case controls::MessageIcon::Warning: return QMessageBox::Warning;
    case controls::MessageIcon::Error: return QMessageBox::Critical;
    case controls::MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// The detail view's columns wide enough for what they show at their widest
// (a size in KiB or MiB, the type of a bitmap, a date in the user's short
// form), measured in the view's font rather than guessed in pixels; the name
// column takes what is left, and the dialog grows to leave it room.
void WidenColumns(QFileDialog& dialog)
{
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (view == nullptr) return;
    const QFontMetrics metrics(view->font());
    const int padding = 4 * view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 8;
    // The forms the file system model gives each column, at their widest.
    const QLocale locale = QLocale::system();
    const QStringList samples[] = {
        {locale.formattedDataSize(999), locale.formattedDataSize(1023 * 1024 + 1000),
         locale.formattedDataSize(1023LL * 1024 * 1024 + 1000 * 1024)},
        {QMimeDatabase().mimeTypeForFile(QStringLiteral("a.bmp"), QMimeDatabase::MatchExtension).comment()},
        {locale.toString(QDateTime(QDate(2026, 12, 28), QTime(23, 58, 58)), QLocale::ShortFormat)},
    };
    QHeaderView* header = view->header();
    header->setStretchLastSection(false);
    int details = 0;
    for (int column = 1; column <= 3; ++column) {
        int width = metrics.horizontalAdvance(view->model()->headerData(column, Qt::Horizontal).toString());
        for (const QString& text : samples[column - 1]) width = std::max(width, metrics.horizontalAdvance(text));
        width += padding;
        header->resizeSection(column, width);
        details += width;
    }
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    // Room for a name of some 40 characters beside the details and the sidebar.
    int wanted = details + metrics.horizontalAdvance(QString(40, QLatin1Char('n'))) + 220;
    if (const QScreen* screen = dialog.screen()) wanted = std::min(wanted, screen->availableGeometry().width());
    if (dialog.width() < wanted) dialog.resize(wanted, dialog.height());
}

bool HasWildcard(const QString& name)
{
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

class QtTimerHandle final : public controls::TimerHandle {
public:
    explicit QtTimerHandle(std::function<void()> onFire) : onFire_(std::move(onFire))
    {
        // A coarse timer may be 5 % off: three seconds on the minute's tick.
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // Handlers reach the timer through the application's guard; an
            // exception must still never unwind through Qt's event loop.
            try {
                if (onFire_) onFire_();
            } catch (const std::exception& e) {
                qWarning("Unhandled failure in a timer: %s", e.what());
            } catch (...) {
                qWarning("Unhandled failure in a timer");
            }
        });
    }
    void Start(int intervalMs) override { timer_.start(intervalMs); }
    void Stop() override { timer_.stop(); }

private:
    QTimer timer_;
    std::function<void()> onFire_;
};

} // namespace

void QtToolkit::Beep()
{
    ++beeps_;
    QApplication::beep();
}

QWidget* QtToolkit::Owner() const
{
    QWidget* owner = dialogOwner ? dialogOwner() : nullptr;
    return owner != nullptr && owner->isVisible() && !owner->isMinimized() ? owner : nullptr;
}

int QtToolkit::RunInFront(QDialog& dialog)
{
    // Where the focus was: Qt remembers each window's focused control, so
    // activating the window again gives it back to that control.
    const QPointer<QWidget> window = QApplication::activeWindow();
    dialog.show();
    dialog.raise();
    // A box that belongs to no shown window (a tick's failure while the
    // options window is hidden) must still take the focus.
    dialog.activateWindow();
    const int result = dialog.exec();
    dialog.hide();
    if (window && window->isVisible() && !window->isMinimized()) {
        window->raise();
        window->activateWindow();
    }
    return result;
}

std::unique_ptr<QMessageBox> QtToolkit::MakeMessageBox(const controls::MessageBoxRequest& request, QWidget* owner)
{
    auto box = std::make_unique<QMessageBox>(BoxIcon(request.icon), ToQt(request.caption), ToQt(request.text),
                                             QMessageBox::Ok, owner);
    box->setTextFormat(Qt::PlainText);
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    // The program's other windows are disabled while the box is open.
    box->setWindowModality(Qt::ApplicationModal);
    return box;
}

void QtToolkit::ShowMessageBox(const controls::MessageBoxRequest& request)
{
    RunInFront(*MakeMessageBox(request, Owner()));
}

std::unique_ptr<QFileDialog> QtToolkit::MakeOpenDialog(const controls::OpenDialogRequest& request, QWidget* owner)
{
    auto dialog = std::make_unique<QFileDialog>(owner);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setWindowTitle(QStringLiteral("Open"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name that does not exist is accepted; the caller decides.
    dialog->setFileMode(QFileDialog::AnyFile);
    // Qt separates a filter's patterns with blanks.
    const auto nameFilter = [](const std::string& name, const std::string& pattern) {
        return ToQt(name) + QStringLiteral(" (") + ToQt(pattern).replace(QLatin1Char(';'), QLatin1Char(' '))
            + QStringLiteral(")");
    };
    QStringList filters{nameFilter(request.filterName, request.filterPattern)};
    for (const controls::OpenDialogFilter& more : request.moreFilters) filters.push_back(nameFilter(more.name, more.pattern));
    dialog->setNameFilters(filters);
    // "*.BMP" matches a.bmp too.
    dialog->setFilter(dialog->filter() & ~QDir::CaseSensitive);

    WidenColumns(*dialog);
    // A pattern as the initial name (the first use) only selects the filter;
    // a path opens the dialog on its folder with its name filled in.
    if (!request.initialFolder.empty()) dialog->setDirectory(PathToQt(request.initialFolder));
    const QString initial = PathToQt(request.initialFileName);
    if (!initial.isEmpty() && !HasWildcard(initial)) {
        const QFileInfo info(initial);
        if (info.isAbsolute()) dialog->setDirectory(info.absolutePath());
        dialog->selectFile(info.fileName());
    }
    return dialog;
}

std::optional<std::string> QtToolkit::RunOpenDialog(const controls::OpenDialogRequest& request)
{
    const auto dialog = MakeOpenDialog(request, Owner());
    if (RunInFront(*dialog) != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog->selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
    return PathFromQt(QDir::cleanPath(QFileInfo(chosen.front()).absoluteFilePath()));
}

std::unique_ptr<controls::TimerHandle> QtToolkit::CreateTimer(std::function<void()> onFire)
{
    return std::make_unique<QtTimerHandle>(std::move(onFire));
}

controls::ScreenSize QtToolkit::PrimaryScreenSize()
{
    // In the screen's own pixels, as a wallpaper is laid out on it.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return {};
    const QSize size = screen->geometry().size() * screen->devicePixelRatio();
    return {size.width(), size.height()};
}

void QtToolkit::PostToGuiThread(std::function<void()> call)
{
    QMetaObject::invokeMethod(
        &postedCalls_,
        [call = std::move(call)] {
            // As for a timer: no exception may unwind through Qt's event loop.
            try {
                call();
            } catch (const std::exception& e) {
                qWarning("Unhandled failure in a posted call: %s", e.what());
            } catch (...) {
                qWarning("Unhandled failure in a posted call");
            }
        },
        Qt::QueuedConnection);
}

} // namespace wallturn::ui
