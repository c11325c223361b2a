#include "ui/qt/form_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "controls/application.h"
#include "ui/qt/control_view_factory.h"
#include "ui/qt/qt_text.h"
#include "ui/qt/resource_pictures.h"
#include "ui/qt/window_manager.h"

namespace wallturn::ui {

namespace {

Qt::WindowFlags FlagsFor(const controls::TForm& form)
{
    // Fixed size: never a maximize box.
    if (!form.SystemMenu)
        return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint;
    if (form.MinimizeBox) flags |= Qt::WindowMinimizeButtonHint;
    return flags;
}

// Focus moves that come from the user working this window. Activation,
// popups and the menu bar give the focus back to where it was.
bool IsMoveBetweenControls(Qt::FocusReason reason)
{
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::MouseFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        return true;
    default:
        return false;
    }
}

} // namespace

QtFormWindow::QtFormWindow(controls::TForm& form, const FormStyle& style, const controls::TMenuItem* menu)
    : QMainWindow(nullptr, FlagsFor(form)), form_(form), client_(new QWidget(this))
{
    setObjectName(QString::fromStdString(form.Name()));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(ToQt(form.Caption()));
    if (!form.Icon.empty()) setWindowIcon(QIcon(ResourcePixmap(form.Icon)));
    client_->setObjectName(QStringLiteral("client"));
    client_->setFont(style.windowFont);
    client_->setFixedSize(form.ClientWidth, form.ClientHeight);
    setCentralWidget(client_);
    if (menu != nullptr) BuildMenu(*menu);
    // The window is exactly its client area plus the menu bar.
    if (form.FixedSize) layout()->setSizeConstraint(QLayout::SetFixedSize);
    BuildControls(style);
    // Sized now, not at the first showing, so that centring knows the size.
    layout()->activate();

    changed_ = form_.Changed.Connect([this] { Sync(); });
    bringToFront_ = form_.BringToFrontRequested.Connect([this] { BringToFront(); });
    centre_ = form_.CentreRequested.Connect([this] { Centre(); });
    form_.ReportsDrawing = true;
    Sync();
}

// The form may outlive its window: with the window gone, nothing reports the
// drawing any more, and work given to the form runs at once again.
QtFormWindow::~QtFormWindow() { form_.ReportsDrawing = false; }

void QtFormWindow::BuildControls(const FormStyle& style)
{
    for (controls::TControl* control : form_.Controls()) {
        std::unique_ptr<ControlView> view = MakeControlView(*control, form_.Application(), client_);
        byWidget_[view->Widget()] = view.get();
        views_.push_back(std::move(view));
    }
    for (const auto& view : views_) {
        const controls::TControl& model = view->Model();
        if (model.Parent != nullptr) {
            if (ControlView* parent = ViewOf(*model.Parent)) view->Widget()->setParent(parent->Widget());
        }
        if (const auto font = style.controlFonts.find(model.Name()); font != style.controlFonts.end())
            view->Widget()->setFont(font->second);
        // The first drawing, in the right parent and font: a label is
        // measured once, and only in a font it shows.
        view->Sync();
        view->Widget()->show();
        for (QWidget* w : view->FocusWidgets()) {
            byWidget_[w] = view.get();
            w->installEventFilter(this);
        }
    }
    // Qt's own chain follows the tab order too (for accessibility tools);
    // Tab itself is routed through the form.
    QWidget* previous = nullptr;
    for (controls::TControl* control : form_.TabOrderList()) {
        QWidget* w = WidgetOf(*control);
        if (w == nullptr) continue;
        if (previous != nullptr) QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

void QtFormWindow::BuildMenu(const controls::TMenuItem& menu)
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    for (const auto& item : menu.Items) {
        controls::TMenuItem* model = item.get();
        if (model->Items.empty()) {
            // A top-level command acts at once.
            QAction* action = bar->addAction(ToQt(model->Caption));
            action->setObjectName(QString::fromStdString(model->Name));
            connect(action, &QAction::triggered, this, [this, model] { Run([model] { model->Click(); }); });
            continue;
        }
        QMenu* dropDown = bar->addMenu(ToQt(model->Caption));
        dropDown->setObjectName(QString::fromStdString(model->Name));
        dropDown->menuAction()->setObjectName(QString::fromStdString(model->Name));
        connect(dropDown, &QMenu::aboutToShow, this, [this, model] { Run([model] { model->Click(); }); });
        for (const auto& sub : model->Items) {
            controls::TMenuItem* command = sub.get();
            QAction* action = dropDown->addAction(ToQt(command->Caption));
            action->setObjectName(QString::fromStdString(command->Name));
            connect(action, &QAction::triggered, this, [this, command] { Run([command] { command->Click(); }); });
        }
    }
}

ControlView* QtFormWindow::ViewOf(const controls::TControl& control) const
{
    for (const auto& view : views_)
        if (&view->Model() == &control) return view.get();
    return nullptr;
}

QWidget* QtFormWindow::WidgetOf(const controls::TControl& control) const
{
    const ControlView* view = ViewOf(control);
    return view ? view->Widget() : nullptr;
}

ControlView* QtFormWindow::ViewHolding(QObject* object) const
{
    for (; object != nullptr && object != this; object = object->parent())
        if (const auto found = byWidget_.find(object); found != byWidget_.end()) return found->second;
    return nullptr;
}

void QtFormWindow::Run(const std::function<void()>& input) const
{
    form_.Application().Dispatch(input);
}

void QtFormWindow::Sync()
{
    setWindowTitle(ToQt(form_.Caption()));
    if (form_.Visible() && !isVisible()) {
        show();
    } else if (!form_.Visible() && isVisible()) {
        const bool hadTheFocus = isActiveWindow();
        hide();
        // The window it was shown over gets the focus back (on X11 the
        // window manager might leave it nowhere).
        if (hadTheFocus && cameOver_ && cameOver_->isVisible() && !cameOver_->isMinimized()) {
            cameOver_->raise();
            cameOver_->activateWindow();
        }
    }
    if (form_.Visible() && form_.WindowState() == controls::TWindowState::Minimized && !isMinimized())
        showMinimized();
    SyncFocus();
}

void QtFormWindow::SyncFocus()
{
    const controls::TControl* active = form_.ActiveControl();
    ControlView* view = active ? ViewOf(*active) : nullptr;
    if (view == nullptr) return;
    // focusWidget() is the widget that has the focus in this window, or will
    // get it when the window is activated.
    if (ViewHolding(focusWidget()) == view) return;
    view->FocusTarget()->setFocus(Qt::TabFocusReason);
}

void QtFormWindow::Centre()
{
    // Where it cannot, the compositor's own rule places the window.
    if (!CanPlaceWindows()) return;
    // It is the frame that is centred. The window manager draws it, and
    // before the first showing only the window manager knows how wide it is;
    // one that does not answer in time is taken to draw none, and the window
    // is placed again once it is framed.
    centredWith_ = ExpectedFrame(*this).value_or(QMargins());
    PlaceCentred(*centredWith_);
}

void QtFormWindow::PlaceCentred(const QMargins& frame)
{
    const QScreen* where = screen() ? screen() : QGuiApplication::primaryScreen();
    if (where == nullptr) return;
    const QRect area = where->availableGeometry();
    const QSize client = sizeHint();
    const QSize whole = client.grownBy(frame);
    const QPoint frameAt(area.left() + (area.width() - whole.width()) / 2,
                         area.top() + (area.height() - whole.height()) / 2);
    // Placed by the window's own area, which the frame then surrounds.
    setGeometry(QRect(frameAt + QPoint(frame.left(), frame.top()), client));
}

void QtFormWindow::BringToFront()
{
    if (QWidget* active = QApplication::activeWindow(); active != nullptr && active != this) cameOver_ = active;
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

void QtFormWindow::SetTaskbarEntry(bool shown)
{
    taskbarEntry_ = shown;
    if (testAttribute(Qt::WA_WState_Created)) ui::SetTaskbarEntry(*this, shown);
}

void QtFormWindow::showEvent(QShowEvent* event)
{
    // Before the window is mapped, so the window manager sees the state the
    // moment the window appears.
    if (!event->spontaneous()) {
        ui::SetTaskbarEntry(*this, taskbarEntry_);
        // A window manager still withdrawing the window from its last showing
        // may drop that state; it handles requests in order, so asking again
        // once the window is mapped settles it.
        QTimer::singleShot(0, this, [this] {
            if (isVisible()) ui::SetTaskbarEntry(*this, taskbarEntry_);
        });
        // The native window exists from the first showing on.
        if (!drawnReported_ && windowHandle() != nullptr) windowHandle()->installEventFilter(this);
    }
    QMainWindow::showEvent(event);
}

bool QtFormWindow::ReportFirstDrawing(QObject* window, QEvent* event)
{
    // Qt draws the whole window, and puts it on screen, while it handles the
    // window's first exposure: that is let through first, and the form
    // hears of it afterwards.
    window->event(event);
    if (windowHandle() != nullptr && windowHandle()->isExposed()) {
        drawnReported_ = true;
        window->removeEventFilter(this);
        // On screen, the window has the window manager's frame: a window
        // manager that answered too late for the centring, or framed the
        // window otherwise than it said, has its frame centred now.
        if (centredWith_ && windowHandle()->frameMargins() != *centredWith_)
            PlaceCentred(windowHandle()->frameMargins());
        centredWith_.reset();
        form_.Drawn();
    }
    return true;
}

bool QtFormWindow::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowActivate: {
        const bool handled = QMainWindow::event(event);
        Run([this] { form_.Activated(); });
        SyncFocus();
        return handled;
    }
    case QEvent::WindowBlocked:
        for (const auto& view : views_) view->WindowBlocked();
        break;
    default:
        break;
    }
    return QMainWindow::event(event);
}

bool QtFormWindow::RouteKey(ControlView& view, QKeyEvent& key)
{
    const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    const bool plain = (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
    switch (key.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (!plain) return false;
        Run([this, forward = key.key() == Qt::Key_Tab && !(mods & Qt::ShiftModifier)] { form_.SelectNext(forward); });
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods & (Qt::ControlModifier | Qt::MetaModifier)) return false;
        Run([this] { form_.KeyEnter(); });
        return true;
    case Qt::Key_Escape:
        if (!plain) return false;
        Run([this] { form_.KeyEscape(); });
        return true;
    default:
        return view.FilterKey(key);
    }
}

bool QtFormWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Expose && !drawnReported_ && watched == windowHandle())
        return ReportFirstDrawing(watched, event);
    ControlView* view = ViewHolding(watched);
    if (view == nullptr) return QMainWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // Keep Escape and Enter from shortcuts the widget's window might hold.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::KeyPress:
        return RouteKey(*view, *static_cast<QKeyEvent*>(event));
    case QEvent::InputMethod:
        return view->FilterInputMethod(*static_cast<QInputMethodEvent*>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // The focus moved before this press reached the control; an exit
        // handler that showed a box meanwhile took the release with it. Such
        // a press is over already and must not leave the control pressed.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton
            && !(QGuiApplication::mouseButtons() & Qt::LeftButton))
            return true;
        break;
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (IsMoveBetweenControls(reason)) Run([this, view] { form_.FocusControl(&view->Model()); });
        break;
    }
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void QtFormWindow::closeEvent(QCloseEvent* event)
{
    // The close box, the system menu's Close and Alt+F4: the model decides
    // (the main form ends the program, any other is hidden).
    event->ignore();
    Run([this] { form_.Close(); });
}

void QtFormWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange) {
        // Minimizing concerns the application as a whole.
        controls::TApplication& application = form_.Application();
        const bool minimized = isMinimized();
        if (minimized && !application.Minimized()) Run([&application] { application.Minimize(); });
        else if (!minimized && application.Minimized() && isVisible())
            Run([&application] { application.Restore(); });
    }
    QMainWindow::changeEvent(event);
}

} // namespace wallturn::ui
