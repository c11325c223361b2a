// The options window worked through its widgets: typed text, mouse clicks,
// keys, the arrows of the spin box, the list, the menu and the open dialog,
// each reaching its handler with the state changes and boxes it makes.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "qt_program_fixture.h"
#include "support/alpha_bitmaps.h"
#include "support/bitmap_files.h"
#include "ui/qt/choice_views.h"
#include "ui/qt/text_views.h"

namespace {

using namespace wallturn;
using test::MakeBitmap;

// A bitmap of one colour, so a preview of it is that colour everywhere.
std::string Plain(std::uint32_t rgb)
{
    test::BitmapLayout layout;
    layout.width = 3;
    layout.height = 2;
    // The colour is 0xRRGGBB, the same number the tests hand to QColor. QColor's constructor from
    // a QRgb ignores the top byte and makes the colour opaque, so QColor(0x30A050) equals a pixel
    // grabbed from the preview.
    layout.colour = [rgb](int, int) { return rgb; };
    return MakeBitmap(layout);
}

// Two folders tell whether a typed path was taken: the program starts in f.images with a.bmp and
// b.bmp, while c.bmp lies alone in `other`, so rotation.ImageFolder() answers the question. Each
// picture has its own colour, so one preview pixel tells which file is shown. GoogleTest builds a
// new fixture object for each test, so a test may change state freely.
class Input : public ::testing::Test {
protected:
    // The pictures and the wallpaper setting have to be in place before Start: the tests expect
    // both rows in the list and a.bmp selected as soon as the program runs.
    void SetUp() override
    {
        f.images.Write("a.bmp", Plain(0x2040C0));
        f.images.Write("b.bmp", Plain(0xC08020));
        other.Write("c.bmp", Plain(0x30A050));
        f.Wallpaper("a.bmp");
        f.Start();
    }
    app::TWallturnOptions& o() { return f.Options(); }
    QLineEdit* PathBox() { return f.As<QLineEdit>(o().pathEdit); }
    QLineEdit* SpinBox() { return f.As<QLineEdit>(o().intervalEdit); }
    ui::SpinEditView& SpinView() { return *dynamic_cast<ui::SpinEditView*>(f.Window().ViewOf(o().intervalEdit)); }
    // What the preview shows in its middle, once its picture is read.
    QColor PreviewColour()
    {
        // Grabbing without the wait could catch the former picture. The point 133, 100 is the
        // middle of a 267 by 200 preview. It is EXPECT and not ASSERT because an ASSERT macro
        // leaves by a plain return, which a function returning a QColor cannot hold.
        EXPECT_TRUE(f.WaitForPreview());
        return f.WidgetOf(o().preview)->grab().toImage().pixelColor(133, 100);
    }
    // Clicks into the path box and replaces its text by typing.
    void TypeIntoPathBox(const std::string& text)
    {
        // A real click moves the focus the way a user would, so the control left behind gets its
        // exit event. ASSERT_EQ needs this helper to stay void, and on failure it leaves the
        // helper, not the calling test.
        QTest::mouseClick(PathBox(), Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), PathBox());
        f.ClearFocusedText();
        f.Type(QString::fromStdString(text));
    }
    void TypeIntoSpinBox(const QString& text)
    {
        // The focus is moved through the form's model here, and the check proves that the widget
        // followed. Clearing works on whatever has the focus, so a wrong focus would empty another
        // box.
        o().FocusControl(&o().intervalEdit);
        ASSERT_EQ(QApplication::focusWidget(), SpinBox());
        f.ClearFocusedText();
        f.Type(text);
    }

    test::QtProgramFixture f;
    test::TempDir other;
};

// ---- the path box and the order of focus and click -------------------------

TEST_F(Input, MouseClickOnCancelTakesTheTypedPathBeforeTheWindowHides)
{
    const std::string path = other.WithSlash() + "c.bmp";
    TypeIntoPathBox(path);
    EXPECT_TRUE(o().pathEdit.Modified());
    bool pathTakenWhenHidden = false;
    // The replaced handler samples the folder at the moment of the click, then calls the form's
    // own handler so that the window still hides. The press moves the focus and so takes the path;
    // the click follows only on release. Checking after the click alone could not show that order.
    o().cancelButton.OnClick = [&](controls::TObject*) {
        pathTakenWhenHidden = o().rotation.ImageFolder() == other.WithSlash();
        o().onCancelClicked();
    };
    f.Click(o().cancelButton);
    EXPECT_TRUE(pathTakenWhenHidden);
    EXPECT_FALSE(f.Window().isVisible());
    EXPECT_EQ(o().rotation.ImageFolder(), other.WithSlash());
    EXPECT_EQ(o().rotation.CurrentFile(), "c.bmp");
    auto* list = f.As<QListView>(o().imageList);
    ASSERT_EQ(list->model()->rowCount(), 1);
    EXPECT_TRUE(list->selectionModel()->isSelected(list->model()->index(0, 0)));
    EXPECT_EQ(PreviewColour(), QColor(0x30A050));
    // Cancel keeps the new folder in memory but writes no settings.
    EXPECT_FALSE(f.SettingsWritten());
}

// Escape presses Cancel without moving the focus, so the path box gets no exit event: the text
// stays typed and Modified stays set over hiding and showing. Tab then moves the focus for the
// first time, and only that takes the path.
TEST_F(Input, EscapeHidesWithoutTakingThePathWhichIsTakenWhenTheFocusLaterLeaves)
{
    TypeIntoPathBox(other.WithSlash() + "c.bmp");
    f.Press(Qt::Key_Escape);
    EXPECT_FALSE(f.Window().isVisible());
    EXPECT_EQ(o().rotation.ImageFolder(), f.images.WithSlash());
    EXPECT_TRUE(o().pathEdit.Modified());

    f.ShowFromTray();
    // The focus came back to the path box with the window.
    EXPECT_EQ(QApplication::focusWidget(), PathBox());
    EXPECT_EQ(PathBox()->text().toStdString(), other.WithSlash() + "c.bmp");
    f.Press(Qt::Key_Tab);
    EXPECT_EQ(o().rotation.ImageFolder(), other.WithSlash());
    EXPECT_EQ(o().rotation.CurrentFile(), "c.bmp");
}

// Enter reaches the default button while the focus stays in the path box. OK therefore applies and
// saves the old state: a.bmp from f.images becomes the wallpaper although the box shows c.bmp.
TEST_F(Input, EnterInThePathBoxPressesOkWithoutTakingThePath)
{
    TypeIntoPathBox(other.WithSlash() + "c.bmp");
    f.Press(Qt::Key_Return);
    EXPECT_FALSE(f.Window().isVisible());
    EXPECT_EQ(o().rotation.ImageFolder(), f.images.WithSlash());
    ASSERT_EQ(f.desktop.calls.size(), 1u);
    EXPECT_EQ(f.desktop.calls[0], f.images.WithSlash() + "a.bmp");
    EXPECT_NE(f.SettingsText().find("ImageDirectory=" + f.images.WithSlash()), std::string::npos);
}

// Qt takes the focus from the widget when another window becomes active, but the form's
// ActiveControl stays as it was. The exit event has to follow the form's active control and not
// Qt's focus, or switching windows would load a half-typed path.
TEST_F(Input, ActivatingAnotherWindowRaisesNoExitEvent)
{
    TypeIntoPathBox(other.WithSlash() + "c.bmp");
    QWidget elsewhere;
    elsewhere.setFocusPolicy(Qt::StrongFocus);
    elsewhere.show();
    elsewhere.activateWindow();
    // Activation arrives through the event loop. Without this wait the checks below would pass
    // before any focus change had happened.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    EXPECT_EQ(o().rotation.ImageFolder(), f.images.WithSlash());
    EXPECT_EQ(o().ActiveControl(), &o().pathEdit);

    f.Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.Window()));
    EXPECT_EQ(QApplication::focusWidget(), PathBox());
    EXPECT_EQ(o().rotation.ImageFolder(), f.images.WithSlash());
    // Only a move to another control of the window takes the path.
    f.Click(o().tileCheckBox);
    EXPECT_EQ(o().rotation.ImageFolder(), other.WithSlash());
}

TEST_F(Input, OpeningTheMenuRaisesNoExitEvent)
{
    TypeIntoPathBox(other.WithSlash() + "c.bmp");
    QMenu* file = f.Window().menuBar()->actions()[0]->menu();
    // popup() returns at once, where exec() would hold the test until the menu closed.
    file->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
    file->close();
    EXPECT_EQ(o().rotation.ImageFolder(), f.images.WithSlash());
    EXPECT_EQ(o().ActiveControl(), &o().pathEdit);
}

TEST_F(Input, PathOfADirectoryChangesNothing)
{
    // The typed path names the folder itself and no file in it. The text is kept as typed and
    // Modified stays set, so nothing counts as taken.
    TypeIntoPathBox(other.Path().string());
    f.Press(Qt::Key_Tab);
    EXPECT_EQ(o().rotation.ImageFolder(), f.images.WithSlash());
    EXPECT_EQ(o().rotation.CurrentFile(), "a.bmp");
    EXPECT_EQ(PathBox()->text().toStdString(), other.Path().string());
    EXPECT_TRUE(o().pathEdit.Modified());
}

TEST_F(Input, ProgramTextReplacesTheBoxButUserTextIsNotEchoedBack)
{
    TypeIntoPathBox("/no/such");
    // QLineEdit::setText moves the cursor to the end even when the text is the same. "/no/such"
    // has 8 characters, so a needless write would take the cursor from 3 to 8, and typing in the
    // middle of a path would jump.
    PathBox()->setCursorPosition(3);
    // A handler putting in the same text leaves the user's cursor alone.
    o().pathEdit.SetText("/no/such");
    EXPECT_EQ(PathBox()->cursorPosition(), 3);
    o().pathEdit.SetText("/else/");
    EXPECT_EQ(PathBox()->text().toStdString(), "/else/");
    EXPECT_FALSE(o().pathEdit.Modified());
}

// ---- the spin box ----------------------------------------------------------

TEST_F(Input, SpinBoxTakesDigitsAndRefusesLettersWithABeep)
{
    // The 4 is taken, the x is refused with one beep, and the 2 is taken: "42". The model's text
    // is compared as well as the widget's, since the two are kept in step on each key.
    TypeIntoSpinBox(QStringLiteral("4x2"));
    EXPECT_EQ(SpinBox()->text().toStdString(), "42");
    EXPECT_EQ(o().intervalEdit.Text(), "42");
    EXPECT_TRUE(o().intervalEdit.Modified());
    EXPECT_EQ(f.toolkit.BeepCount(), 1);
    // Delete and the cursor keys type nothing and are not refused.
    f.Press(Qt::Key_Left);
    // The cursor stands behind the 2 after typing; Left puts it between the digits, and Delete
    // removes the 2.
    f.Press(Qt::Key_Delete);
    EXPECT_EQ(o().intervalEdit.Text(), "4");
    EXPECT_EQ(f.toolkit.BeepCount(), 1);
}

TEST_F(Input, UpAndDownKeysStepWithinOneToSixtyAndClearTheModifiedFlag)
{
    // 59 steps to 60 and then stays there, and 1 stays at 1 on Down. A step writes the text as the
    // program would, so the Modified flag set by typing is cleared.
    TypeIntoSpinBox(QStringLiteral("59"));
    f.Press(Qt::Key_Up);
    EXPECT_EQ(SpinBox()->text().toStdString(), "60");
    EXPECT_FALSE(o().intervalEdit.Modified());
    f.Press(Qt::Key_Up);
    EXPECT_EQ(SpinBox()->text().toStdString(), "60");
    TypeIntoSpinBox(QStringLiteral("1"));
    f.Press(Qt::Key_Down);
    EXPECT_EQ(SpinBox()->text().toStdString(), "1");
}

// Two things happen on leaving, and their order shows: the exit handler stores the 100 as typed,
// and only then does the box pull its text back to 60. The stored interval and the shown one
// therefore differ afterwards.
TEST_F(Input, TypedIntervalIsStoredOnLeavingThenTheBoxCorrectsIt)
{
    TypeIntoSpinBox(QStringLiteral("100"));
    f.Press(Qt::Key_Tab);
    EXPECT_EQ(o().rotation.Interval(), 100);
    EXPECT_EQ(SpinBox()->text().toStdString(), "60");
    EXPECT_EQ(o().ActiveControl(), &o().orderGroup);
}

// Pasting gets letters past the key check that refuses them when typed, which is how the
// conversion on leaving can fail. The interval keeps its 15 because the failed conversion stores
// nothing.
TEST_F(Input, PastedLettersReportTheConversionErrorAndKeepTheText)
{
    o().FocusControl(&o().intervalEdit);
    f.ClearFocusedText();
    QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
    f.Press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(o().intervalEdit.Text(), "abc");
    f.Press(Qt::Key_Tab);
    ASSERT_EQ(f.boxes.size(), 1u);
    EXPECT_EQ(f.boxes[0].request.text, "'abc' is not a valid integer value.");
    EXPECT_EQ(f.boxes[0].request.caption, "Wallturn");
    EXPECT_EQ(f.boxes[0].request.icon, controls::MessageIcon::Error);
    EXPECT_EQ(o().rotation.Interval(), 15);
    EXPECT_EQ(SpinBox()->text().toStdString(), "abc");
    // The focus moved on all the same.
    EXPECT_EQ(o().ActiveControl(), &o().orderGroup);

    // OK fails the same way and the window stays.
    f.Click(o().okButton);
    ASSERT_EQ(f.boxes.size(), 2u);
    EXPECT_EQ(f.LastBoxText(), "'abc' is not a valid integer value.");
    EXPECT_TRUE(f.Window().isVisible());
    EXPECT_FALSE(f.SettingsWritten());
    EXPECT_TRUE(f.desktop.calls.empty());
}

TEST_F(Input, ArrowButtonsStepFocusTheBoxAndRepeatWhileHeld)
{
    TypeIntoPathBox(other.WithSlash() + "c.bmp");
    QToolButton* up = SpinView().UpButton();
    QTest::mousePress(up, Qt::LeftButton);
    // The press moved the focus to the spin box first: the path was taken.
    EXPECT_EQ(o().rotation.ImageFolder(), other.WithSlash());
    EXPECT_EQ(o().ActiveControl(), &o().intervalEdit);
    EXPECT_EQ(SpinBox()->text().toStdString(), "16");
    // The press itself steps from 15 to 16. The wait covers the first delay and three more
    // periods; timers may run late, so only one repeat, 17 or more, is asked for.
    QTest::qWait(controls::TSpinEdit::FirstRepeatMs + 3 * controls::TSpinEdit::RepeatMs);
    QTest::mouseRelease(up, Qt::LeftButton);
    const int held = std::stoi(o().intervalEdit.Text());
    EXPECT_GE(held, 17);
    // Three further periods without a change show that the release stopped the timer.
    QTest::qWait(3 * controls::TSpinEdit::RepeatMs);
    EXPECT_EQ(std::stoi(o().intervalEdit.Text()), held);
    EXPECT_FALSE(o().intervalEdit.Modified());

    QTest::mouseClick(SpinView().DownButton(), Qt::LeftButton);
    EXPECT_EQ(std::stoi(o().intervalEdit.Text()), held - 1);
    // The arrows leave the interval as it was until the user types.
    f.Press(Qt::Key_Tab);
    EXPECT_EQ(o().rotation.Interval(), 15);
}

TEST_F(Input, ABoxOpeningWhileAnArrowIsHeldStopsTheRepeat)
{
    QToolButton* up = SpinView().UpButton();
    QTest::mousePress(up, Qt::LeftButton);
    // Qt sends WindowBlocked to a window that a modal one locks. Sending it by hand gives the same
    // signal without a box that would have to be closed again.
    QEvent blocked(QEvent::WindowBlocked);
    QApplication::sendEvent(&f.Window(), &blocked);
    // Read after the event, since the press has already made its first step. The up button never
    // gets a release in this test, so the event alone has to end both the repeat and the pressed
    // look.
    const std::string after = o().intervalEdit.Text();
    QTest::qWait(controls::TSpinEdit::FirstRepeatMs + 2 * controls::TSpinEdit::RepeatMs);
    EXPECT_EQ(o().intervalEdit.Text(), after);
    EXPECT_FALSE(up->isDown());
}

// A box shown by the exit handler takes the mouse release with it, as a
// modal box does: the press that moved the focus is over when it closes.
TEST_F(Input, PressOnCancelWhoseFocusMoveShowsABoxClicksNothing)
{
    o().FocusControl(&o().intervalEdit);
    f.ClearFocusedText();
    QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
    f.Press(Qt::Key_V, Qt::ControlModifier);
    auto* cancel = f.As<QPushButton>(o().cancelButton);
    // The release is sent from inside the press: mousePress moves the focus, the spin box's exit
    // handler shows the box, and this hook runs while it is open. When mousePress returns the
    // button must be up, and no click may have hidden the window.
    f.whileBoxOpen = [cancel](const controls::MessageBoxRequest&) { QTest::mouseRelease(cancel, Qt::LeftButton); };
    QTest::mousePress(cancel, Qt::LeftButton);
    ASSERT_EQ(f.boxes.size(), 1u);
    EXPECT_EQ(f.LastBoxText(), "'abc' is not a valid integer value.");
    EXPECT_FALSE(cancel->isDown());
    EXPECT_TRUE(f.Window().isVisible());
}

TEST_F(Input, ArrowPressWhoseFocusMoveShowsABoxDoesNotStep)
{
    // Five bytes start like a bitmap but end inside the 14-byte file header, so taking the path
    // fails with a read error and shows a box.
    f.images.Write("short.bmp", "BM123");
    TypeIntoPathBox(f.images.WithSlash() + "short.bmp");
    QToolButton* up = SpinView().UpButton();
    f.whileBoxOpen = [up](const controls::MessageBoxRequest&) { QTest::mouseRelease(up, Qt::LeftButton); };
    QTest::mousePress(up, Qt::LeftButton);
    ASSERT_EQ(f.boxes.size(), 1u);
    EXPECT_EQ(f.LastBoxText(), "Stream read error.");
    QTest::qWait(controls::TSpinEdit::FirstRepeatMs + 2 * controls::TSpinEdit::RepeatMs);
    // The text is still 15, not 16: the step of the press is dropped too, not only the repeats.
    EXPECT_EQ(o().intervalEdit.Text(), "15");
    EXPECT_FALSE(up->isDown());
}

// ---- buttons, boxes and the list -------------------------------------------

TEST_F(Input, CheckBoxByMouseAndSpaceSetsTheTiling)
{
    f.Click(o().tileCheckBox);
    EXPECT_TRUE(f.As<QCheckBox>(o().tileCheckBox)->isChecked());
    EXPECT_EQ(o().rotation.StoredTileWallpaper(), 1);
    // The click left the focus on the check box, so Space toggles the same one back. Each change
    // reaches the rotation at once, without OK.
    f.Press(Qt::Key_Space);
    EXPECT_FALSE(f.As<QCheckBox>(o().tileCheckBox)->isChecked());
    EXPECT_EQ(o().rotation.StoredTileWallpaper(), 0);
}

TEST_F(Input, RadioGroupByMouseAndArrowKeysSetsTheOrder)
{
    auto* group = dynamic_cast<ui::RadioGroupView*>(f.Window().ViewOf(o().orderGroup));
    // On the button's indicator, where a click counts.
    QTest::mouseClick(group->Button(0), Qt::LeftButton, {}, QPoint(6, group->Button(0)->height() / 2));
    // The order is 1 at the start, so the 0 shows that the click took effect.
    EXPECT_EQ(o().rotation.StoredOrder(), 0);
    EXPECT_TRUE(group->Button(0)->isChecked());
    EXPECT_EQ(o().ActiveControl(), &o().orderGroup);
    f.Press(Qt::Key_Down);
    EXPECT_EQ(o().rotation.StoredOrder(), 1);
    EXPECT_TRUE(group->Button(1)->isChecked());
    EXPECT_FALSE(group->Button(0)->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), group->Button(1));
    EXPECT_EQ(o().ActiveControl(), &o().orderGroup);
    f.Press(Qt::Key_Down);
    EXPECT_EQ(o().rotation.StoredOrder(), 1) << "no wrapping round";
    EXPECT_EQ(QApplication::focusWidget(), group->Button(1));
    f.Press(Qt::Key_Left);
    f.Press(Qt::Key_Right);
    EXPECT_EQ(o().rotation.StoredOrder(), 1) << "one column: nothing sideways";
    EXPECT_EQ(QApplication::focusWidget(), group->Button(1));
    f.Press(Qt::Key_Up);
    EXPECT_EQ(o().rotation.StoredOrder(), 0);
    EXPECT_TRUE(group->Button(0)->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), group->Button(0));
    EXPECT_EQ(o().ActiveControl(), &o().orderGroup);
}

TEST_F(Input, ProgramSelectionOfTheRadioGroupClearsAllButtons)
{
    auto* group = dynamic_cast<ui::RadioGroupView*>(f.Window().ViewOf(o().orderGroup));
    // An index of -1 means that no item is selected. Qt ignores setChecked(false) on the checked
    // button of an exclusive group, as radio buttons are by default, so clearing both takes more
    // than that call. The stored order stays 1 because only the user's choice changes it.
    o().orderGroup.SetItemIndex(-1);
    EXPECT_FALSE(group->Button(0)->isChecked());
    EXPECT_FALSE(group->Button(1)->isChecked());
    EXPECT_EQ(o().rotation.StoredOrder(), 1);
}

TEST_F(Input, ListClickPreviewsTheImageAndKeyboardMovesTheSelection)
{
    auto* list = f.As<QListView>(o().imageList);
    ASSERT_EQ(list->model()->rowCount(), 2);
    EXPECT_TRUE(list->selectionModel()->isSelected(list->model()->index(0, 0)));
    EXPECT_EQ(PreviewColour(), QColor(0x2040C0));
    // A QListView paints its rows in the viewport, and visualRect gives viewport coordinates, so
    // the click goes there and not to the list widget.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
    EXPECT_EQ(o().rotation.CurrentFile(), "b.bmp");
    EXPECT_EQ(PreviewColour(), QColor(0xC08020));
    EXPECT_EQ(o().ActiveControl(), &o().imageList);
    f.Press(Qt::Key_Up);
    EXPECT_EQ(o().rotation.CurrentFile(), "a.bmp");
    EXPECT_EQ(PreviewColour(), QColor(0x2040C0));
    // The rotation's position did not follow the pick.
    EXPECT_EQ(o().rotation.Position(), 1);
}

TEST_F(Input, ProgramSelectionOfTheListRaisesNoClick)
{
    int clicks = 0;
    // This handler takes the place of the form's own, so the count is what tells whether a click
    // was raised.
    o().imageList.OnClick = [&](controls::TObject*) { ++clicks; };
    o().imageList.SetItemIndex(1);
    auto* list = f.As<QListView>(o().imageList);
    EXPECT_TRUE(list->selectionModel()->isSelected(list->model()->index(1, 0)));
    // Getting the focus moves Qt's current row, which is no selection.
    f.Options().FocusControl(&o().imageList);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(o().rotation.CurrentFile(), "a.bmp");
}

TEST_F(Input, AnImageThatIsNotABitmapShowsThePreviewMessage)
{
    f.images.Write("x.bmp", "just text, no bitmap");
    // The list lists what was there at its last build: rebuild it.
    TypeIntoPathBox(f.images.WithSlash() + "x.bmp");
    f.Press(Qt::Key_Tab);
    ASSERT_EQ(f.boxes.size(), 1u);
    EXPECT_EQ(f.boxes[0].request.caption, "Error");
    EXPECT_EQ(f.boxes[0].request.text, "Unable to load x.bmp due to Bitmap image is not valid");
    EXPECT_EQ(f.boxes[0].request.icon, controls::MessageIcon::Error);
    // The preview keeps the last good picture, a.bmp, after a failed load.
    EXPECT_EQ(PreviewColour(), QColor(0x2040C0));
}

// A picture's alpha is not shown: the preview draws each colour as stored,
// as the X11 root window does (the same table in its tests).
TEST_F(Input, AlphaPicturesPreviewInTheirColourAsStored)
{
    // Each row is written under its label, so a label has to be usable as a file name and differ
    // from the others. TypeIntoPathBox brings the focus back to the path box each time round, and
    // Tab takes the path.
    for (const test::AlphaBitmap& row : test::AlphaBitmaps()) {
        SCOPED_TRACE(row.label);
        const std::string name = std::string(row.label) + ".bmp";
        other.Write(name, test::MakeAlphaBitmap(row));
        TypeIntoPathBox(other.WithSlash() + name);
        f.Press(Qt::Key_Tab);
        ASSERT_EQ(o().rotation.CurrentFile(), name);
        EXPECT_EQ(PreviewColour(), QColor(row.rgb));
    }
    EXPECT_TRUE(f.boxes.empty());
}

TEST_F(Input, OkAppliesSavesAndHides)
{
    f.Click(o().tileCheckBox);
    TypeIntoSpinBox(QStringLiteral("7"));
    f.Click(o().okButton);
    EXPECT_FALSE(f.Window().isVisible());
    ASSERT_EQ(f.desktop.calls.size(), 1u);
    EXPECT_EQ(f.desktop.calls[0], f.images.WithSlash() + "a.bmp");
    const std::string settings = f.SettingsText();
    EXPECT_NE(settings.find("ScrollTime=7"), std::string::npos) << settings;
    // The order was not touched, so the 1 from the start is what gets saved.
    EXPECT_NE(settings.find("Random=1"), std::string::npos) << settings;
    EXPECT_NE(f.config.Read("wallturn/WIN.INI").find("TileWallpaper=1"), std::string::npos);
    // OK only hides the window; the program goes on running.
    EXPECT_FALSE(f.program->Application().Terminated());
}

TEST_F(Input, ExitButtonAndFileExitEndTheProgramAndSaveNothing)
{
    // Exit neither saves nor applies: no settings are written and no wallpaper call is made.
    f.Click(o().exitButton);
    EXPECT_TRUE(f.program->Application().Terminated());
    EXPECT_FALSE(f.SettingsWritten());
    EXPECT_TRUE(f.desktop.calls.empty());
}

TEST_F(Input, FileExitEndsTheProgram)
{
    QMenu* file = f.Window().menuBar()->actions()[0]->menu();
    ASSERT_EQ(file->actions().size(), 2);
    // The text is checked before the trigger, so a changed menu order fails here and does not run
    // another command.
    ASSERT_EQ(file->actions()[1]->text().toStdString(), "&Exit");
    file->actions()[1]->trigger();
    EXPECT_TRUE(f.program->Application().Terminated());
    EXPECT_FALSE(f.SettingsWritten());
}

TEST_F(Input, BrowseTakesTheChosenFile)
{
    // The answer has to be queued before the click, because the dialog is asked while the click is
    // handled. No answer is queued for the second use below, and the folder stays as it was.
    f.dialogAnswers.push_back(other.WithSlash() + "c.bmp");
    f.Click(o().browseButton);
    ASSERT_EQ(f.dialogRequests.size(), 1u);
    EXPECT_EQ(f.dialogRequests[0].filterName, "Windows Bitmaps");
    EXPECT_EQ(f.dialogRequests[0].filterPattern, "*.BMP");
    EXPECT_EQ(f.dialogRequests[0].initialFileName, "*.BMP");
    EXPECT_EQ(PathBox()->text().toStdString(), other.WithSlash() + "c.bmp");
    EXPECT_EQ(o().rotation.ImageFolder(), other.WithSlash());
    EXPECT_EQ(o().rotation.CurrentFile(), "c.bmp");
    EXPECT_EQ(PreviewColour(), QColor(0x30A050));

    // The next use starts from the file chosen last.
    f.Click(o().browseButton);
    ASSERT_EQ(f.dialogRequests.size(), 2u);
    EXPECT_EQ(f.dialogRequests[1].initialFileName, other.WithSlash() + "c.bmp");
    EXPECT_EQ(o().rotation.ImageFolder(), other.WithSlash());
}

TEST_F(Input, BrowseWithANameThatDoesNotExistOnlyShowsIt)
{
    // The name has no extension, so the dialog's ".BMP" is added: "new" becomes "new.BMP". No such
    // file exists, so the path box shows the name while folder and file stay.
    f.dialogAnswers.push_back(other.WithSlash() + "new");
    f.Click(o().browseButton);
    EXPECT_EQ(PathBox()->text().toStdString(), other.WithSlash() + "new.BMP");
    EXPECT_EQ(o().rotation.ImageFolder(), f.images.WithSlash());
    EXPECT_EQ(o().rotation.CurrentFile(), "a.bmp");
}

TEST_F(Input, AboutMenuCommandShowsTheAboutWindow)
{
    QAction* about = f.Window().menuBar()->actions()[1];
    about->trigger();
    EXPECT_TRUE(f.program->AboutWindow().isVisible());
}

} // namespace
