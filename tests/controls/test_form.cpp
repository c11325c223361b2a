// The form: tab order, where the focus goes, when the exit events come, and
// which button Enter and Escape press from each kind of control.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "controls/application.h"
#include "controls/buttons.h"
#include "controls/edit.h"
#include "controls/file_list_box.h"
#include "controls/form.h"
#include "controls/spin_edit.h"
#include "platform/platform.h"
#include "support/scripted_toolkit.h"

namespace wallturn::controls {
namespace {

// A window laid out like the options window: controls in its creation order
// and tab order, OK the default button, Cancel and Exit cancel buttons.
class TestWindow : public TForm {
public:
    // The handlers set below keep a reference to log, so it must outlive the window. Insertion
    // order here is what Escape goes by when it looks for a cancel button.
    TestWindow(TApplication& app, Toolkit& toolkit, platform::DirectoryService& dirs, std::vector<std::string>& log)
        : TForm(app, "TestWindow"), intervalEdit("SpinEdit1", {}, toolkit), imageList("FileListBox1", {}, dirs)
    {
        okButton.SetDefault(true);
        cancelButton.Cancel = true;
        exitButton.Cancel = true;
        orderGroup.SetItems({"In Order", "Randomly"});
        int order = 0;
        for (TControl* c : std::vector<TControl*>{&imagesLabel, &okButton, &cancelButton, &pathEdit, &tileCheckBox, &intervalEdit,
                                                  &orderGroup, &exitButton, &imageList, &browseButton, &previewPanel}) {
            Insert(*c);
            // The label is inserted but gets no number, so the others run from 0 for OK to 9 for
            // the panel.
            if (c != &imagesLabel) c->SetTabOrder(order++);
        }
        for (TBitBtn* b : {&okButton, &cancelButton, &exitButton, &browseButton})
            b->OnClick = [&log, b](controls::TObject*) { log.push_back("click " + b->Name()); };
        // The text is read when the focus leaves, so the log shows what a handler sees, before the
        // spin box corrects its value.
        for (TEdit* e : std::vector<TEdit*>{&pathEdit, &intervalEdit})
            e->OnExit = [&log, e](controls::TObject*) { log.push_back("exit " + e->Name() + " " + e->Text()); };
    }

    TLabel imagesLabel{"Label1", {}};
    TBitBtn okButton{"BitBtn1", {}};
    TBitBtn cancelButton{"BitBtn2", {}};
    TEdit pathEdit{"Edit1", {}};
    TCheckBox tileCheckBox{"CheckBox1", {}};
    TSpinEdit intervalEdit;
    TRadioGroup orderGroup{"RadioGroup1", {}};
    TBitBtn exitButton{"BitBtn3", {}};
    TFileListBox imageList;
    TBitBtn browseButton{"Button1", {}};
    TPanel previewPanel{"Panel1", {}};

    // Throws for an unknown name instead of returning null: FocusControl ignores null, so a
    // misspelt name would leave the focus where it was without saying so.
    TControl* Find(const std::string& name) const
    {
        for (TControl* c : Controls())
            if (c->Name() == name) return c;
        throw std::invalid_argument("no control " + name);
    }
};

// Has no GoogleTest base because FormKeys gets one through TestWithParam; a second one from here
// would make its Test base ambiguous. The form comes last as its constructor uses every member
// above it.
class FormFixture {
protected:
    test::ScriptedToolkit toolkit;
    TApplication app{toolkit, "Wallturn"};
    std::unique_ptr<platform::DirectoryService> dirs = platform::CreateDirectoryService();
    std::vector<std::string> log;
    TestWindow form{app, toolkit, *dirs, log};

    std::string Focused() const { return form.ActiveControl() ? form.ActiveControl()->Name() : "(none)"; }
    // The window comes up with the focus on `name`, and the log starts empty.
    void FocusOn(const std::string& name)
    {
        // The first activation puts the focus on OK when nothing has it, so the wanted control is
        // focused after it, and the check below confirms that the focus arrived.
        form.Activated();
        form.FocusControl(form.Find(name));
        ASSERT_EQ(Focused(), name);
        log.clear();
    }
};

class Form : public FormFixture, public ::testing::Test {};

// ---- tab order ----

TEST_F(Form, TabOrderHoldsTheFocusableControlsSorted)
{
    std::vector<std::string> names;
    for (TControl* c : form.TabOrderList()) names.push_back(c->Name());
    const std::vector<std::string> expected{"BitBtn1",     "BitBtn2", "Edit1",        "CheckBox1", "SpinEdit1",
                                            "RadioGroup1", "BitBtn3", "FileListBox1", "Button1"};
    EXPECT_EQ(names, expected) << "the panel has a tab order but takes no focus, the label neither";
}

TEST_F(Form, TabOrderSortsByTabOrderNotCreation)
{
    // OK moves from 0 to 20 and so to the end, Cancel with 1 becomes the first, and Browse's -1
    // takes it out, leaving eight of the nine focusable controls.
    form.okButton.SetTabOrder(20);
    form.browseButton.SetTabOrder(-1); // out of the tab order
    const auto list = form.TabOrderList();
    EXPECT_EQ(list.front()->Name(), "BitBtn2");
    EXPECT_EQ(list.back()->Name(), "BitBtn1");
    EXPECT_EQ(list.size(), 8u);
}

TEST_F(Form, TabWrapsForwardAndBackward)
{
    form.Activated();
    std::vector<std::string> visited;
    // Activation starts on OK, the first of nine. Step 0 goes to BitBtn2, step 7 reaches the
    // ninth, Button1, and step 8 is back on BitBtn1.
    for (int i = 0; i < 10; ++i) {
        form.SelectNext(true);
        visited.push_back(Focused());
    }
    EXPECT_EQ(visited.front(), "BitBtn2");
    EXPECT_EQ(visited[7], "Button1");
    EXPECT_EQ(visited[8], "BitBtn1") << "Tab wraps after the last control";
    EXPECT_EQ(visited[9], "BitBtn2");
    form.FocusControl(&form.okButton);
    form.SelectNext(false);
    EXPECT_EQ(Focused(), "Button1") << "Shift+Tab wraps before the first control";
}

TEST_F(Form, TabWithoutFocusStartsAtAnEnd)
{
    form.SelectNext(true);
    EXPECT_EQ(Focused(), "BitBtn1");
    // The first window has a focus by now, so the backward case needs a new one. Focused() reads
    // the fixture's form, hence the direct comparison below.
    TestWindow other(app, toolkit, *dirs, log);
    other.SelectNext(false);
    EXPECT_EQ(other.ActiveControl(), &other.browseButton);
}

// ---- activation ----

TEST_F(Form, FirstActivationFocusesTheFirstInTabOrderLaterOnesKeepTheLast)
{
    EXPECT_EQ(Focused(), "(none)");
    form.Activated();
    EXPECT_EQ(Focused(), "BitBtn1");
    form.FocusControl(&form.pathEdit);
    log.clear();
    form.Activated();
    form.Hide();
    form.Show();
    form.Activated();
    EXPECT_EQ(Focused(), "Edit1");
    EXPECT_TRUE(log.empty()) << "no exit event on deactivation, hiding or showing";
}

TEST_F(Form, FocusSetBeforeTheFirstActivationIsKept)
{
    // The first activation picks a control only when none has the focus yet.
    form.FocusControl(&form.intervalEdit);
    form.Activated();
    EXPECT_EQ(Focused(), "SpinEdit1");
}

// ---- focus moves and exit events ----

TEST_F(Form, ExitComesOnlyWhenTheFocusMovesToAnotherControl)
{
    FocusOn("Edit1");
    form.pathEdit.UserEdit("C:\\x");
    form.FocusControl(&form.pathEdit); // already there
    form.KeyEnter();                // presses OK, focus stays
    form.Hide();
    form.Show();
    form.Activated();
    EXPECT_EQ(log, (std::vector<std::string>{"click BitBtn1"}));
    form.FocusControl(&form.tileCheckBox);
    EXPECT_EQ(log.back(), "exit Edit1 C:\\x");
}

TEST_F(Form, AMouseClickOnCancelGivesTheExitBeforeTheClick)
{
    // What the binding does for a mouse press and release on a button.
    FocusOn("Edit1");
    form.pathEdit.UserEdit("/pics/sea.bmp");
    // The exit event comes from this focus move, not from Click, so the two calls must keep this
    // order.
    form.FocusControl(&form.cancelButton);
    form.cancelButton.Click();
    EXPECT_EQ(log, (std::vector<std::string>{"exit Edit1 /pics/sea.bmp", "click BitBtn2"}));
}

TEST_F(Form, TabOutOfTheSpinBoxCorrectsAfterItsHandler)
{
    FocusOn("SpinEdit1");
    form.intervalEdit.UserEdit("75");
    form.SelectNext(true);
    EXPECT_EQ(Focused(), "RadioGroup1");
    EXPECT_EQ(log, (std::vector<std::string>{"exit SpinEdit1 75"}));
    // The handler logged 75 as typed; the text becomes 60 only after it has returned.
    EXPECT_EQ(form.intervalEdit.Text(), "60");
}

TEST_F(Form, AFailingExitHandlerStillLetsTheFocusMove)
{
    FocusOn("SpinEdit1");
    form.intervalEdit.UserEdit("75");
    form.intervalEdit.OnExit = [](controls::TObject*) { throw std::runtime_error("'75' is not what I wanted"); };
    // Dispatch turns the exception into a message box and the text shown gains the full stop that
    // the thrown one lacks. The focus has moved all the same, but the correction of the text,
    // which follows the handler, is skipped.
    app.Dispatch([&] { form.FocusControl(&form.tileCheckBox); });
    EXPECT_EQ(Focused(), "CheckBox1");
    EXPECT_EQ(form.intervalEdit.Text(), "75") << "no correction after a failed exit handler";
    ASSERT_EQ(toolkit.messageBoxes.size(), 1u);
    EXPECT_EQ(toolkit.messageBoxes[0].text, "'75' is not what I wanted.");
}

// ---- a mouse press on a spin box arrow ----

TEST_F(Form, ArrowPressTakesTheFocusFirstThenSteps)
{
    FocusOn("Edit1");
    form.pathEdit.UserEdit("C:\\Pictures\\");
    form.intervalEdit.SetText("5");
    int heldAsked = 0;
    // The callback answers whether the mouse button is still down. It is asked once, after the
    // focus has moved and before the step; true as the first argument steps up, 5 to 6.
    const bool pressed = form.intervalEdit.ArrowMouseDown(true, [&] {
        ++heldAsked;
        EXPECT_EQ(log, (std::vector<std::string>{"exit Edit1 C:\\Pictures\\"})) << "the exit event comes first";
        return true;
    });
    EXPECT_TRUE(pressed);
    EXPECT_EQ(heldAsked, 1);
    EXPECT_EQ(Focused(), "SpinEdit1");
    EXPECT_EQ(form.intervalEdit.Text(), "6");
    EXPECT_EQ(toolkit.OnlyRunningInterval(), TSpinEdit::FirstRepeatMs) << "held: it goes on repeating";
    // The repeat timer runs until the release is reported.
    form.intervalEdit.ArrowReleased();
    EXPECT_EQ(toolkit.RunningTimers(), 0);
}

TEST_F(Form, ArrowPressWhoseButtonABoxTookStepsNot)
{
    FocusOn("Edit1");
    form.pathEdit.OnExit = [](controls::TObject*) { throw std::runtime_error("No such folder"); };
    form.intervalEdit.SetText("5");
    bool boxBeforeAsking = false;
    const bool pressed = form.intervalEdit.ArrowMouseDown(false, [&] {
        // Recorded at the moment of the question: the failed exit event has been shown already,
        // and since the answer is no, neither the step nor the repeat timer follows.
        boxBeforeAsking = toolkit.messageBoxes.size() == 1;
        return false; // the box took the release of the button
    });
    EXPECT_FALSE(pressed);
    EXPECT_TRUE(boxBeforeAsking) << "the failed exit event is reported like any event's";
    EXPECT_EQ(Focused(), "SpinEdit1");
    EXPECT_EQ(form.intervalEdit.Text(), "5");
    EXPECT_EQ(toolkit.RunningTimers(), 0);
}

TEST_F(Form, ArrowPressAfterAFailedExitStillStepsWhileHeld)
{
    FocusOn("Edit1");
    form.pathEdit.OnExit = [](controls::TObject*) { throw std::runtime_error("No such folder"); };
    form.intervalEdit.SetText("5");
    // No Dispatch is needed around this call, unlike FocusControl above: ArrowMouseDown reports
    // the failed exit itself and goes on, stepping 5 down to 4.
    EXPECT_TRUE(form.intervalEdit.ArrowMouseDown(false, [] { return true; }));
    EXPECT_EQ(form.intervalEdit.Text(), "4");
    ASSERT_EQ(toolkit.messageBoxes.size(), 1u);
    EXPECT_EQ(toolkit.messageBoxes[0].text, "No such folder.");
    form.intervalEdit.ArrowReleased();
}

TEST_F(Form, AnExitHandlerThatMovesTheFocusItselfWins)
{
    FocusOn("Edit1");
    // The handler calls FocusControl from inside the outer FocusControl. Its choice stands, and
    // the move to Button1 that caused it is dropped.
    form.pathEdit.OnExit = [&](controls::TObject*) { form.FocusControl(&form.pathEdit); };
    form.FocusControl(&form.browseButton);
    EXPECT_EQ(Focused(), "Edit1");
}

TEST_F(Form, FocusGoesOnlyToFocusableControlsOfThisForm)
{
    FocusOn("Edit1");
    TestWindow other(app, toolkit, *dirs, log);
    // Each call is refused for its own reason: a control of another window, a label, a panel that
    // has a tab order but takes no focus, and null. A refusal raises no exit event.
    form.FocusControl(&other.tileCheckBox);
    form.FocusControl(&form.imagesLabel);
    form.FocusControl(&form.previewPanel);
    form.FocusControl(nullptr);
    EXPECT_EQ(Focused(), "Edit1");
    EXPECT_TRUE(log.empty());
}

// ---- Enter and Escape from every kind of control ----

struct KeyCase {
    // The control's name also becomes the test's name, so it must be unique in the table and made
    // of letters and digits.
    const char* focused;
    std::vector<std::string> enter;  // log after Enter
    std::vector<std::string> escape; // log after Escape
    int enterBeeps;
};

class FormKeys : public FormFixture, public ::testing::TestWithParam<KeyCase> {};

TEST_P(FormKeys, Enter)
{
    FocusOn(GetParam().focused);
    form.KeyEnter();
    EXPECT_EQ(log, GetParam().enter);
    EXPECT_EQ(toolkit.beeps, GetParam().enterBeeps);
    EXPECT_EQ(Focused(), GetParam().focused);
}

TEST_P(FormKeys, Escape)
{
    FocusOn(GetParam().focused);
    form.KeyEscape();
    EXPECT_EQ(log, GetParam().escape);
    EXPECT_EQ(toolkit.beeps, 0);
    EXPECT_EQ(Focused(), GetParam().focused);
}

const std::vector<std::string> ok{"click BitBtn1"};
const std::vector<std::string> cancel{"click BitBtn2"};

// A focused button takes Enter for itself, other controls leave it to OK. The spin box keeps both
// keys: Enter beeps once and Escape does nothing. Escape on BitBtn3, itself a cancel button, still
// presses BitBtn2, which was inserted earlier.
INSTANTIATE_TEST_SUITE_P(Controls, FormKeys,
                         ::testing::Values(KeyCase{"BitBtn1", ok, cancel, 0},
                                           KeyCase{"BitBtn2", {"click BitBtn2"}, cancel, 0},
                                           KeyCase{"Edit1", ok, cancel, 0}, KeyCase{"CheckBox1", ok, cancel, 0},
                                           KeyCase{"SpinEdit1", {}, {}, 1}, KeyCase{"RadioGroup1", ok, cancel, 0},
                                           KeyCase{"BitBtn3", {"click BitBtn3"}, cancel, 0},
                                           KeyCase{"FileListBox1", ok, cancel, 0},
                                           KeyCase{"Button1", {"click Button1"}, cancel, 0}),
                         [](const auto& row) { return std::string(row.param.focused); });

TEST_F(Form, EscapePressesTheFirstCancelButtonInCreationOrderNotTabOrder)
{
    form.cancelButton.SetTabOrder(30);
    form.exitButton.SetTabOrder(0);
    FocusOn("Edit1");
    form.KeyEscape();
    EXPECT_EQ(log, cancel);
}

TEST_F(Form, EnterWithoutFocusPressesTheDefaultButton)
{
    form.KeyEnter();
    EXPECT_EQ(log, ok);
}

TEST_F(Form, EnterAndEscapeWithoutSuchButtonsDoNothing)
{
    form.okButton.SetDefault(false);
    form.cancelButton.Cancel = false;
    form.exitButton.Cancel = false;
    // The focus is on a control that is not a TBitBtn, as a focused one would take Enter even
    // without being the default.
    FocusOn("CheckBox1");
    form.KeyEnter();
    form.KeyEscape();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(toolkit.beeps, 0);
}

// ---- showing, hiding, closing ----

TEST_F(Form, ShowRaisesEveryTimeAndCentresOnlyTheFirstTime)
{
    form.Position = TPosition::ScreenCenter;
    int centred = 0, raised = 0, redraws = 0;
    const auto centring = form.CentreRequested.Connect([&] {
        EXPECT_FALSE(redraws) << "the place is set before the window appears";
        ++centred;
    });
    const auto raising = form.BringToFrontRequested.Connect([&] { ++raised; });
    const auto redrawing = form.Changed.Connect([&] { ++redraws; });
    EXPECT_FALSE(form.ShownBefore());
    form.Show();
    EXPECT_TRUE(form.Visible());
    EXPECT_TRUE(form.ShownBefore());
    form.Show(); // already visible: only to the front
    form.Hide();
    EXPECT_FALSE(form.Visible());
    form.Show();
    EXPECT_EQ(centred, 1);
    EXPECT_EQ(raised, 3);
    // All three Show calls raise the window, but only the first Show, the Hide and the last Show
    // alter its visibility, which makes three redraws.
    EXPECT_EQ(redraws, 3);
}

TEST_F(Form, AFormAtItsDesignedPlaceIsNotCentred)
{
    int centred = 0;
    const auto centring = form.CentreRequested.Connect([&] { ++centred; });
    form.Show();
    EXPECT_EQ(centred, 0);
}

TEST_F(Form, ClosingTheMainFormEndsTheProgramAnotherIsHidden)
{
    TestWindow about(app, toolkit, *dirs, log);
    int terminateRequests = 0;
    const auto terminating = app.TerminateRequested.Connect([&] { ++terminateRequests; });
    about.Show();
    about.Close();
    EXPECT_FALSE(about.Visible());
    EXPECT_FALSE(app.Terminated());
    // This form was created with the application before the other and counts as the main form:
    // closing it sets Terminated and sends one request, where closing the other only hid it.
    form.Show();
    form.Close();
    EXPECT_TRUE(app.Terminated());
    EXPECT_EQ(terminateRequests, 1);
}

TEST_F(Form, WindowStateChangesRedrawOnlyOnAChange)
{
    int redraws = 0;
    const auto redrawing = form.Changed.Connect([&] { ++redraws; });
    // The state is Normal from the start, so only the next two of the three calls count as
    // changes.
    form.SetWindowState(TWindowState::Normal);
    form.SetWindowState(TWindowState::Minimized);
    form.SetWindowState(TWindowState::Normal);
    EXPECT_EQ(redraws, 2);
    EXPECT_EQ(form.WindowState(), TWindowState::Normal);
}

// ---- work that waits for the first drawing ----

TEST_F(Form, WorkRunsAtOnceWhereNoBindingReportsTheDrawing)
{
    // ReportsDrawing is left off here, so there is no drawing to wait for and the work runs inside
    // this call, which is also why its exception reaches the caller.
    form.AfterFirstDrawing([&] { log.push_back("work"); });
    EXPECT_EQ(log, std::vector<std::string>{"work"});
    // And what it throws goes to the caller, as any call's failure does.
    EXPECT_THROW(form.AfterFirstDrawing([] { throw std::runtime_error("no such folder"); }), std::runtime_error);
    EXPECT_TRUE(toolkit.messageBoxes.empty());
}

TEST_F(Form, WorkWaitsForTheReportedDrawingAndRunsOnce)
{
    // Has to be set before the work is handed over, since AfterFirstDrawing decides at the call
    // whether to wait.
    form.ReportsDrawing = true;
    form.AfterFirstDrawing([&] { log.push_back("first"); });
    form.AfterFirstDrawing([&] { log.push_back("second"); });
    form.Show();
    EXPECT_TRUE(log.empty()) << "shown, not yet drawn";
    form.Drawn();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    form.Drawn();
    form.RunWaitingWork();
    EXPECT_EQ(log.size(), 2u) << "each runs once";
    form.AfterFirstDrawing([&] { log.push_back("after"); });
    EXPECT_EQ(log.back(), "after") << "once drawn, at once";
}

TEST_F(Form, WaitingWorkRunsEarlyForWhatMustFindItDoneAndNotAgainAtTheDrawing)
{
    form.ReportsDrawing = true;
    form.AfterFirstDrawing([&] { log.push_back("work"); });
    // Takes the work off the list as it runs it, so the later Drawn finds nothing.
    form.RunWaitingWork();
    EXPECT_EQ(log, std::vector<std::string>{"work"});
    form.Drawn();
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(Form, FailingWaitingWorkShowsTheErrorBoxAndLeavesNoWorkBehind)
{
    form.ReportsDrawing = true;
    form.AfterFirstDrawing([] { throw std::runtime_error("File not found"); });
    EXPECT_NO_THROW(form.Drawn());
    ASSERT_EQ(toolkit.messageBoxes.size(), 1u);
    EXPECT_EQ(toolkit.messageBoxes[0].text, "File not found.");
    EXPECT_EQ(toolkit.messageBoxes[0].icon, MessageIcon::Error);
    // The failed work was removed although it threw; were it still waiting, a second box would
    // appear here.
    form.RunWaitingWork();
    EXPECT_EQ(toolkit.messageBoxes.size(), 1u);
}

TEST_F(Form, AnEventWhileTheWaitingWorkIsInABoxFindsNothingToRun)
{
    // The work's box runs a nested loop, as a real box does; an event that
    // comes in meanwhile must not start the work a second time.
    form.ReportsDrawing = true;
    int runs = 0;
    // Runs in the middle of the work, while its box is open. The work must be off the list before
    // it starts, or this call would start it again and runs would pass 1.
    toolkit.whileBoxOpen = [&](const MessageBoxRequest&) {
        form.RunWaitingWork();
        log.push_back("event in the box");
    };
    form.AfterFirstDrawing([&] {
        ++runs;
        toolkit.ShowMessageBox({"Wallturn", "Unable to load a.bmp", MessageIcon::Error});
    });
    form.Drawn();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(log, std::vector<std::string>{"event in the box"});
}

TEST_F(Form, NewCaptionIsDrawnTheSameIsNot)
{
    int redraws = 0;
    const auto redrawing = form.Changed.Connect([&] { ++redraws; });
    // The form's caption starts as something else, so the first call is a change and the second,
    // with the same text, is not.
    form.SetCaption("Wallturn");
    form.SetCaption("Wallturn");
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(form.Caption(), "Wallturn");
}

} // namespace
} // namespace wallturn::controls

namespace wallturn::controls {
namespace {

// ---- access keys ----

TEST_F(Form, AnAccessKeyFocusesAndPressesTheControlThatMarksItsLetter)
{
    form.tileCheckBox.SetCaption("&Tile Images");
    form.browseButton.SetCaption("&Browse...");
    form.orderGroup.SetItems({"In &Order", "&Randomly"});
    form.exitButton.SetCaption("Fish && Chips"); // no access key: "&&" is a plain '&'
    FocusOn("Edit1");
    // Each press starts from the focus the one before left. The t leaves Edit1, whose empty text
    // is logged, and ticks the box; R picks item 1 and o item 0. Letter case does not count, so t
    // matches Tile.
    const struct {
        char letter;
        const char* focused;
        const char* logged;
    } presses[] = {
        {'t', "CheckBox1", "exit Edit1 "}, {'R', "RadioGroup1", ""}, {'b', "Button1", "click Button1"}, {'o', "RadioGroup1", ""},
    };
    for (const auto& press : presses) {
        log.clear();
        EXPECT_TRUE(form.KeyAccess(press.letter)) << press.letter;
        EXPECT_EQ(Focused(), press.focused) << press.letter;
        const std::string logged = log.empty() ? "" : log.back();
        EXPECT_EQ(logged, press.logged) << press.letter;
    }
    EXPECT_TRUE(form.tileCheckBox.Checked());
    EXPECT_EQ(form.orderGroup.ItemIndex(), 0) << "Alt+R chose Randomly, Alt+O In Order";
    log.clear();
    // The c and & are taken from the caption Fish && Chips, where && marks nothing; x and z are
    // marked by no caption.
    for (const char unmarked : {'c', 'x', '&', 'z'}) EXPECT_FALSE(form.KeyAccess(unmarked)) << unmarked;
    EXPECT_EQ(Focused(), "RadioGroup1") << "a letter no control marks leaves the focus";
    EXPECT_TRUE(log.empty());
}

} // namespace
} // namespace wallturn::controls
