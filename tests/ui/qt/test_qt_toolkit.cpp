// The Qt toolkit behind the controls: the message box as it is built and as
// it runs (modal, with timers going on), the open dialog with its filter,
// initial name and typed names, timers, and calls posted from other threads,
// also through a thread inbox.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QHeaderView>

#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "controls/thread_inbox.h"
#include "support/temp_dir.h"
#include "ui/qt/qt_toolkit.h"

namespace {

using namespace wallturn;
using controls::MessageIcon;

// ---- message boxes ---------------------------------------------------------

struct IconCase {
    MessageIcon icon;
    // The icon the built box must report back for `icon`; one case thus fixes one row of the
    // mapping from the request's icons to Qt's.
    QMessageBox::Icon shown;
};

class MessageBoxIcon : public ::testing::TestWithParam<IconCase> {};

TEST_P(MessageBoxIcon, IsBuiltWithCaptionTextIconAndOneOkButton)
{
    // MakeMessageBox is static and hands back a box that has not been run, so its properties can
    // be read here without entering a modal loop.
    const auto box = ui::QtToolkit::MakeMessageBox({"Wallturn", "Cannot open file /x/a.bmp.", GetParam().icon});
    EXPECT_EQ(box->windowTitle().toStdString(), "Wallturn");
    EXPECT_EQ(box->text().toStdString(), "Cannot open file /x/a.bmp.");
    EXPECT_EQ(box->icon(), GetParam().shown);
    // An assertion rather than an expectation, because the next line takes the front of this list
    // and needs it not to be empty.
    ASSERT_EQ(box->buttons().size(), 1);
    QAbstractButton* ok = box->buttons().front();
    EXPECT_EQ(box->standardButton(ok), QMessageBox::Ok);
    EXPECT_EQ(box->defaultButton(), ok);
    // The one button serves as default and as escape button, which is what lets both Return and
    // Escape close the box in the MessageBoxCloses tests.
    EXPECT_EQ(box->escapeButton(), ok);
    EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
}

INSTANTIATE_TEST_SUITE_P(Icons, MessageBoxIcon, ::testing::Values(
    IconCase{MessageIcon::Error, QMessageBox::Critical},
    IconCase{MessageIcon::Warning, QMessageBox::Warning},
    IconCase{MessageIcon::Information, QMessageBox::Information},
    IconCase{MessageIcon::None, QMessageBox::NoIcon}));

TEST(MessageBox, TextIsShownAsPlainText)
{
    // The text holds something that looks like a tag. Under Qt's automatic text format it could be
    // taken for rich text, and that part of a file's name would vanish from the message.
    const auto box = ui::QtToolkit::MakeMessageBox({"T", "Unable to load <b>.bmp due to x", MessageIcon::Error});
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
}

// Waits until a visible modal widget of the given kind is open, then runs
// `act` on it from inside its modal loop. Each poll schedules a copy of
// itself, so nothing keeps itself alive once `act` has run.
template <typename Widget>
struct ModalPoller {
    std::function<void(Widget&)> act;
    void operator()() const
    {
        // The cast gives null both when no modal widget is open and when the open one is of
        // another kind, so either case leads to another poll. The visibility check keeps `act`
        // from running on a widget that is not on the screen yet.
        if (auto* widget = qobject_cast<Widget*>(QApplication::activeModalWidget()); widget && widget->isVisible()) {
            act(*widget);
            return;
        }
        // The timer gets its own copy of the poller with its own copy of `act`, so this object may
        // go as soon as the call returns. Going back to the event loop between polls is what lets
        // the dialog open at all.
        QTimer::singleShot(10, *this);
    }
};

// Runs `act` on the box once it is shown, from inside its modal loop.
void WhenBoxOpens(std::function<void(QMessageBox&)> act)
{
    // This only schedules the first poll and returns. It has to be called before the call that
    // opens the box, since that one blocks until the box closes; the polls then run from the box's
    // nested loop.
    QTimer::singleShot(0, ModalPoller<QMessageBox>{std::move(act)});
}

class MessageBoxCloses : public ::testing::TestWithParam<Qt::Key> {};

TEST_P(MessageBoxCloses, ByItsKeyWhileTimersGoOn)
{
    // ShowMessageBox below blocks, so everything that happens to the open box is arranged
    // beforehand: the timer is already ticking, and the callback checks the ticks, sends the key
    // and sets a fallback, all from inside the modal loop.
    ui::QtToolkit toolkit;
    int ticks = 0;
    const auto timer = toolkit.CreateTimer([&] { ++ticks; });
    timer->Start(5);
    bool sawTicks = false;
    WhenBoxOpens([&](QMessageBox& box) {
        // The nested loop goes on dispatching: ticks arrive while it is open.
        const int before = ticks;
        // Asks for at least three more ticks: with `before` at 4 the wait ends once `ticks` is 7.
        // A single tick might already have been due when the box opened.
        sawTicks = QTest::qWaitFor([&] { return ticks > before + 2; }, 2000);
        // A user's key press goes to the widget with the focus, so the key is sent there; the box
        // itself takes it when no widget has the focus.
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : &box, GetParam());
        // Should the key not close it, the test fails instead of hanging.
        QTimer::singleShot(2000, &box, [&box] {
            ADD_FAILURE() << "the box did not close";
            box.done(0);
        });
    });
    toolkit.ShowMessageBox({"Wallturn", "Stream read error.", MessageIcon::Error});
    EXPECT_TRUE(sawTicks);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Three ways to the same button: Return presses the default button, Escape the escape button, and
// Space the button that has the focus.
INSTANTIATE_TEST_SUITE_P(Keys, MessageBoxCloses, ::testing::Values(Qt::Key_Return, Qt::Key_Escape, Qt::Key_Space));

// A window with a control that has the focus, for the boxes to belong to.
struct OwnerWindow {
    // Declared before the two edits, which take it as their parent in their initializers. The
    // window deletes them as its children, so the plain pointers are not to be deleted here.
    QWidget window;
    QLineEdit* edit = new QLineEdit(&window);
    QLineEdit* other = new QLineEdit(&window);
    OwnerWindow()
    {
        other->move(0, 30);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        // The second edit gets the focus, not the first, so that a test can tell focus given back
        // to its former place from focus that merely lands on the first control. The window must
        // be active by now, or focusWidget() would not report the edit.
        other->setFocus();
    }
};

TEST(MessageBox, BelongsToTheShownOwnerAndGivesTheFocusBackToItsControl)
{
    OwnerWindow owner;
    ui::QtToolkit toolkit;
    toolkit.dialogOwner = [&owner]() -> QWidget* { return &owner.window; };
    bool checked = false;
    WhenBoxOpens([&](QMessageBox& box) {
        // Bounds the test: the wait for activation below may last longer than this, and the
        // blocking ShowMessageBox returns only when the box is closed. The box is the timer's
        // context, so the call is dropped if the box is destroyed first.
        QTimer::singleShot(3000, &box, [&box] { box.done(0); });
        EXPECT_EQ(box.parentWidget(), &owner.window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&box));
        checked = true;
        box.done(0);
    });
    toolkit.ShowMessageBox({"Wallturn", "Stream read error.", MessageIcon::Error});
    // Shows that the callback ran. Without this, a ShowMessageBox that returned without opening a
    // box would pass over the expectations in it unnoticed.
    EXPECT_TRUE(checked);
    // The focus widget is that of the active window, so the owner has to become active again
    // before the focus is looked at.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&owner.window));
    EXPECT_EQ(QApplication::focusWidget(), owner.other);
}

TEST(MessageBox, StandsAloneInFrontWhileTheOwnerIsHidden)
{
    OwnerWindow owner;
    owner.window.hide();
    QWidget elsewhere; // the user works in another window
    elsewhere.show();
    // The other window must really be active first; otherwise the box becoming active later would
    // not show that it came in front of anything.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    ui::QtToolkit toolkit;
    // The callback still returns the window although it is hidden, so it is the toolkit that has
    // to look at its visibility and leave the box without a parent.
    toolkit.dialogOwner = [&owner]() -> QWidget* { return &owner.window; };
    bool checked = false;
    WhenBoxOpens([&](QMessageBox& box) {
        QTimer::singleShot(3000, &box, [&box] { box.done(0); });
        EXPECT_EQ(box.parentWidget(), nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&box)) << "a tick's failure takes the focus";
        checked = true;
        box.done(0);
    });
    toolkit.ShowMessageBox({"Wallturn", "Cannot open file /x/a.bmp.", MessageIcon::Error});
    EXPECT_TRUE(checked);
    // A box made a child of the hidden window could bring that window up with it.
    EXPECT_FALSE(owner.window.isVisible());
}

// ---- the open dialog -------------------------------------------------------

controls::OpenDialogRequest Request(const std::string& initial)
{
    return {"Windows Bitmaps", "*.BMP", initial};
}

TEST(OpenDialog, IsBuiltAsAnOpenDialogThatAcceptsAnyName)
{
    const auto dialog = ui::QtToolkit::MakeOpenDialog(Request("*.BMP"));
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::AnyFile);
    // The tests below find the dialog's parts by object name, such as "fileNameEdit" and
    // "listView". Those widgets exist in Qt's own dialog but not in a native one.
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("Windows Bitmaps (*.BMP)")});
    EXPECT_FALSE(dialog->filter() & QDir::CaseSensitive);
    // A pattern as the initial name selects nothing.
    EXPECT_TRUE(dialog->findChild<QLineEdit*>("fileNameEdit")->text().isEmpty());
}

TEST(OpenDialog, OffersEveryFilterWithItsPatternsAndOpensWithTheFirst)
{
    controls::OpenDialogRequest request = Request("*.BMP");
    // Patterns arrive separated by semicolons and must come out separated by spaces, as Qt's name
    // filters want them: "*.BMP;*.JPG;*.PNG" becomes "(*.BMP *.JPG *.PNG)". The request's own
    // filter stays in front of the added ones.
    request.moreFilters = {{"All pictures", "*.BMP;*.JPG;*.PNG"}, {"Photos", "*.jpeg"}};
    const auto dialog = ui::QtToolkit::MakeOpenDialog(request);
    EXPECT_EQ(dialog->nameFilters(),
              (QStringList{QStringLiteral("Windows Bitmaps (*.BMP)"), QStringLiteral("All pictures (*.BMP *.JPG *.PNG)"),
                           QStringLiteral("Photos (*.jpeg)")}));
    EXPECT_EQ(dialog->selectedNameFilter(), QStringLiteral("Windows Bitmaps (*.BMP)"));
}

TEST(OpenDialog, StartsInTheFolderOfTheInitialPathWithItsName)
{
    test::TempDir dir;
    dir.Write("sea.bmp", "x");
    // One string carries both folder and name; the dialog has to split it at the last slash into
    // the directory it lists and the text of its name box.
    const auto dialog = ui::QtToolkit::MakeOpenDialog(Request(dir.WithSlash() + "sea.bmp"));
    EXPECT_EQ(dialog->directory().absolutePath().toStdString(), dir.Path().string());
    EXPECT_EQ(dialog->findChild<QLineEdit*>("fileNameEdit")->text().toStdString(), "sea.bmp");
}

TEST(OpenDialog, FilterMatchesBitmapsWithoutRegardToCase)
{
    test::TempDir dir;
    // Three spellings that must match "*.BMP" and two that must not; "e.bmpx" shows that the
    // pattern has to cover the whole name, not just its beginning.
    for (const char* name : {"a.bmp", "B.BMP", "c.Bmp", "d.txt", "e.bmpx"}) dir.Write(name, "x");
    const auto dialog = ui::QtToolkit::MakeOpenDialog(Request(dir.WithSlash() + "a.bmp"));
    dialog->show();
    auto* model = dialog->findChild<QFileSystemModel*>();
    auto* view = dialog->findChild<QListView*>("listView");
    ASSERT_NE(model, nullptr);
    ASSERT_NE(view, nullptr);
    std::set<std::string> shown;
    // The file system model reads the folder in the background, so rows turn up some time after
    // show(). The set is built afresh in each poll, and the exact comparison comes after the wait.
    const bool loaded = QTest::qWaitFor([&] {
        shown.clear();
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < view->model()->rowCount(root); ++row)
            shown.insert(view->model()->index(row, 0, root).data().toString().toStdString());
        return shown.size() >= 3;
    }, 5000);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(shown, (std::set<std::string>{"a.bmp", "B.BMP", "c.Bmp"}));
}

TEST(OpenDialog, ShowsEveryDetailOfAFileWholeAtItsFirstSize)
{
    test::TempDir dir;
    dir.Write("a picture of the sea at dawn.bmp", std::string(300 * 1024, 'x'));
    const auto dialog = ui::QtToolkit::MakeOpenDialog(Request(dir.WithSlash() + "a picture of the sea at dawn.bmp"));
    dialog->show();
    auto* view = dialog->findChild<QTreeView*>("treeView");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->isVisible()) << "the dialog opens on its detail view";
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) > 0; }, 5000));
    const QFontMetrics metrics(view->font());
    for (int column = 0; column < 4; ++column) {
        const QString text = view->model()->index(0, column, view->rootIndex()).data().toString();
        SCOPED_TRACE(text.toStdString());
        ASSERT_FALSE(text.isEmpty());
        // The room left for text is the section's width less the margins, and less the icon in the
        // name column. With a 16 pixel icon, a first section 300 wide leaves 300 - (16 + 8) = 276
        // pixels for the name.
        const int room = view->header()->sectionSize(column) - (column == 0 ? view->iconSize().width() + 8 : 6);
        EXPECT_LE(metrics.horizontalAdvance(text), room);
    }
}

// Runs `act` on the open dialog once it is shown and lists its folder, as a
// user would see it before typing.
void WhenDialogOpens(std::function<void(QFileDialog&)> act)
{
    QTimer::singleShot(0, ModalPoller<QFileDialog>{[act = std::move(act)](QFileDialog& dialog) {
        auto* view = dialog.findChild<QListView*>("listView");
        // The folder must hold at least one file that passes the filter, or this waits its full 5
        // seconds and fails; the tests that use this write "a.bmp" first.
        const bool listed = QTest::qWaitFor([view] { return view->model()->rowCount(view->rootIndex()) > 0; }, 5000);
        EXPECT_TRUE(listed);
        // The user types into the name box, which has the focus.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        dialog.findChild<QLineEdit*>("fileNameEdit")->setFocus();
        // `act` has to end the dialog itself. Unlike in the message box tests there is no fallback
        // timer, and RunOpenDialog blocks until the dialog closes.
        act(dialog);
    }});
}

TEST(OpenDialog, ATypedNameThatDoesNotExistIsAccepted)
{
    test::TempDir dir;
    dir.Write("a.bmp", "x");
    ui::QtToolkit toolkit;
    WhenDialogOpens([](QFileDialog& dialog) {
        auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
        // The box already holds "a.bmp" from the request; selecting it makes the typed characters
        // replace it rather than add to it.
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("new picture"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    const std::optional<std::string> chosen = toolkit.RunOpenDialog(Request(dir.WithSlash() + "a.bmp"));
    ASSERT_TRUE(chosen.has_value());
    // The typed name is completed with the listed folder, but no ".bmp" is added to it.
    EXPECT_EQ(*chosen, dir.WithSlash() + "new picture");
}

TEST(OpenDialog, ChoosingAFileGivesItsFullPath)
{
    test::TempDir dir;
    dir.Write("a.bmp", "x");
    dir.Write("b.bmp", "x");
    ui::QtToolkit toolkit;
    WhenDialogOpens([](QFileDialog& dialog) {
        auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("b.bmp"));
        // Called by name through the meta-object, because QFileDialog declares accept() as
        // protected.
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    EXPECT_EQ(toolkit.RunOpenDialog(Request(dir.WithSlash() + "a.bmp")), dir.WithSlash() + "b.bmp");
}

TEST(OpenDialog, CancelGivesNothing)
{
    test::TempDir dir;
    dir.Write("a.bmp", "x");
    ui::QtToolkit toolkit;
    WhenDialogOpens([](QFileDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
    EXPECT_EQ(toolkit.RunOpenDialog(Request(dir.WithSlash() + "a.bmp")), std::nullopt);
}

// ---- timers and the beep ---------------------------------------------------

TEST(Timer, RepeatsUntilStoppedAndRestartsWithANewInterval)
{
    ui::QtToolkit toolkit;
    int ticks = 0;
    const auto timer = toolkit.CreateTimer([&] { ++ticks; });
    timer->Start(10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 2000));
    timer->Stop();
    // The count is taken after Stop, and the 50 ms that follow would have room for about five
    // ticks at this interval. The same timer object must then start again.
    const int stopped = ticks;
    QTest::qWait(50);
    EXPECT_EQ(ticks, stopped);
    timer->Start(10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks > stopped; }, 2000));
}

TEST(Timer, AFailingHandlerDoesNotEscapeIntoTheEventLoop)
{
    ui::QtToolkit toolkit;
    int ticks = 0;
    const auto timer = toolkit.CreateTimer([&] {
        ++ticks;
        throw std::runtime_error("tick failed");
    });
    timer->Start(5);
    // Two ticks, not one: the second shows that the timer goes on after its handler threw.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 2; }, 2000));
}

// ---- calls posted to the GUI thread ------------------------------------------

TEST(PostedCall, FromAnotherThreadRunsOnTheGuiThreadInOrder)
{
    ui::QtToolkit toolkit;
    std::vector<int> ran;
    std::vector<std::thread::id> threads;
    std::thread poster([&] {
        for (int i = 0; i < 100; ++i)
            toolkit.PostToGuiThread([&ran, &threads, i] {
                ran.push_back(i);
                threads.push_back(std::this_thread::get_id());
            });
    });
    poster.join();
    EXPECT_TRUE(ran.empty()) << "ran before the event loop turned";
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran.size() == 100; }, 5000));
    for (int i = 0; i < 100; ++i) EXPECT_EQ(ran[static_cast<std::size_t>(i)], i);
    // The set folds the hundred recorded ids into one, which must be that of the test's own
    // thread.
    EXPECT_EQ(std::set<std::thread::id>(threads.begin(), threads.end()),
              std::set<std::thread::id>{std::this_thread::get_id()});
}

TEST(PostedCall, RunsWhileAModalBoxIsOpen)
{
    ui::QtToolkit toolkit;
    bool ran = false;
    bool ranWhileOpen = false;
    WhenBoxOpens([&](QMessageBox& box) {
        // Joining here blocks the GUI thread, so PostToGuiThread must return without waiting for
        // the call to run, or the two threads would wait for each other.
        std::thread([&toolkit, &ran] { toolkit.PostToGuiThread([&ran] { ran = true; }); }).join();
        ranWhileOpen = QTest::qWaitFor([&] { return ran; }, 2000);
        box.done(0);
    });
    toolkit.ShowMessageBox({"Wallturn", "Stream read error.", MessageIcon::Error});
    EXPECT_TRUE(ranWhileOpen);
}

TEST(PostedCall, AFailingCallDoesNotEscapeIntoTheEventLoop)
{
    ui::QtToolkit toolkit;
    bool after = false;
    toolkit.PostToGuiThread([] { throw std::runtime_error("posted call failed"); });
    // A second call behind the throwing one shows that the queue is still worked off after the
    // failure.
    toolkit.PostToGuiThread([&] { after = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return after; }, 2000));
}

// Nothing a posted call holds outlives the toolkit, and it never runs.
TEST(PostedCall, CallsStillWaitingWhenTheToolkitGoesAreDroppedUnrun)
{
    const auto held = std::make_shared<int>(0);
    bool ran = false;
    {
        ui::QtToolkit toolkit;
        std::thread([&toolkit, &ran, held] { toolkit.PostToGuiThread([&ran, held] { ran = true; }); }).join();
    }
    // Turns the event loop once the toolkit is gone, so that a call left in the queue would get
    // its chance to run and be noticed.
    QTest::qWait(20);
    EXPECT_FALSE(ran);
    // A count of 1 is the test's own pointer; a higher one would mean that a dropped call's
    // captures still live somewhere.
    EXPECT_EQ(held.use_count(), 1);
}

// The calls posted after one that opens a box run while it is open, in
// their order.
TEST(PostedCall, CallsPostedAfterOneThatOpensABoxRunWhileItIsOpen)
{
    ui::QtToolkit toolkit;
    std::vector<int> ran;
    bool laterRanWhileOpen = false;
    WhenBoxOpens([&](QMessageBox& box) {
        // The call that opened the box has not returned yet, so the size gets to 3 only if the
        // box's nested loop takes up the two calls behind it. Work that waited for the first call
        // to end would show up only after the box had closed.
        laterRanWhileOpen = QTest::qWaitFor([&] { return ran.size() == 3; }, 2000);
        box.done(0);
    });
    toolkit.PostToGuiThread([&] {
        ran.push_back(0);
        toolkit.ShowMessageBox({"Wallturn", "Stream read error.", MessageIcon::Error});
    });
    toolkit.PostToGuiThread([&] { ran.push_back(1); });
    // One of the later calls is posted from the GUI thread and one from another thread; both have
    // to keep their place in the same order.
    std::thread([&] { toolkit.PostToGuiThread([&] { ran.push_back(2); }); }).join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return laterRanWhileOpen; }, 5000));
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
}

// The inbox crosses through the toolkit's posted calls: a task from another
// thread runs on the GUI thread while the inbox lives, and one posted before
// the inbox went never runs, though the event loop comes to it after.
TEST(PostedCall, AThreadInboxRunsTasksOnTheGuiThreadWhileItLives)
{
    ui::QtToolkit toolkit;
    std::vector<std::thread::id> ranOn;
    {
        const controls::TThreadInbox inbox(toolkit);
        const controls::TThreadInbox::Poster post = inbox.MakePoster();
        std::thread([&] { post([&] { ranOn.push_back(std::this_thread::get_id()); }); }).join();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !ranOn.empty(); }, 5000));
        EXPECT_EQ(ranOn, std::vector<std::thread::id>{std::this_thread::get_id()});
    }

    int ranAfterItWent = 0;
    auto gone = std::make_unique<controls::TThreadInbox>(toolkit);
    // The poster is kept beyond its inbox and used on both sides of the reset: one task is waiting
    // when the inbox goes, the other is posted after. Neither may run.
    const controls::TThreadInbox::Poster postToGone = gone->MakePoster();
    std::thread([&] { postToGone([&] { ++ranAfterItWent; }); }).join();
    gone.reset();
    std::thread([&] { postToGone([&] { ++ranAfterItWent; }); }).join();
    int probe = 0;
    const controls::TThreadInbox later(toolkit);
    const controls::TThreadInbox::Poster postLater = later.MakePoster();
    std::thread([&] { postLater([&] { ++probe; }); }).join();
    // The probe goes through the same toolkit after the two tasks of the inbox that went. As
    // posted calls run in order, its turn means that theirs has passed, so the zero below is not
    // just a matter of looking too early.
    EXPECT_TRUE(QTest::qWaitFor([&] { return probe > 0; }, 5000));
    EXPECT_EQ(probe, 1);
    EXPECT_EQ(ranAfterItWent, 0);
}

TEST(Beep, IsCounted)
{
    ui::QtToolkit toolkit;
    toolkit.Beep();
    toolkit.Beep();
    EXPECT_EQ(toolkit.BeepCount(), 2);
}

} // namespace
