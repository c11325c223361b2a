// The options window and the About window as drawn: every control's place,
// size and text, the windows' sizes and borders, texts that fit their fixed
// sizes, the tab order, and where Enter and Escape go from every control.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>

#include <set>

#include "qt_program_fixture.h"
#include "support/bitmap_files.h"
#include "ui/qt/choice_views.h"
#include "ui/qt/resource_pictures.h"
#include "ui/qt/window_style.h"

namespace {

using namespace wallturn;
using test::QtProgramFixture;

// QAbstractButton covers push buttons, check boxes and radio buttons in one cast. The text is
// returned with its & marks. A widget of another class gives an empty string, which the clipping
// test takes as nothing to measure.
QString TextOf(const QWidget* w)
{
    if (auto* label = qobject_cast<const QLabel*>(w)) return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(w)) return button->text();
    if (auto* edit = qobject_cast<const QLineEdit*>(w)) return edit->text();
    if (auto* group = qobject_cast<const QGroupBox*>(w)) return group->title();
    return {};
}

// One row of the expected layout. The position counts from the parent's corner, as QWidget::pos()
// does. With sizedToText set, width and height are not compared.
struct Place {
    const char* form;
    const char* name;
    const char* parent; // the control it lies in, or "client"
    int left, top, width, height;
    const char* text;      // nullptr: the control shows no text of its own
    bool sizedToText = false; // a label whose width and height follow its text
};

// GoogleTest prints a parameter through this operator when a test fails; without it the struct
// would appear as raw bytes.
std::ostream& operator<<(std::ostream& out, const Place& p)
{
    return out << p.form << "." << p.name;
}

// One started program for a whole suite: these tests only look.
class StartedProgram : public ::testing::Test {
protected:
    // Each instantiation of Layout and the Window tests form a suite of their own, and each starts
    // and ends a program in turn through the one static pointer. A test that changed a control
    // here would change what the later tests of its suite see.
    static void SetUpTestSuite()
    {
        fixture_ = new QtProgramFixture;
        fixture_->images.Write("a.bmp", test::MakeBitmap());
        fixture_->Wallpaper("a.bmp");
        fixture_->Start();
    }
    static void TearDownTestSuite()
    {
        delete fixture_;
        fixture_ = nullptr;
    }
    static ui::QtFormWindow& WindowOf(const Place& p)
    {
        // The comparison goes through std::string because p.form is a char pointer, and == on two
        // pointers would compare addresses. A form name other than "AboutBox" means the options
        // window.
        return std::string(p.form) == "AboutBox" ? fixture_->program->AboutWindow() : fixture_->Window();
    }
    static QtProgramFixture* fixture_;
};

QtProgramFixture* StartedProgram::fixture_ = nullptr;

class Layout : public StartedProgram, public ::testing::WithParamInterface<Place> {};
class Window : public StartedProgram {};

TEST_P(Layout, PlaceSizeAndText)
{
    const Place& p = GetParam();
    // findChild searches all levels, so it also reaches Image1 inside Panel1. Both windows have a
    // Panel1 and an Image1, which is why the search starts from the client area of the row's own
    // window. The parent's name is checked next, since the position has a meaning only within the
    // right parent.
    QWidget* w = WindowOf(p).ClientArea()->findChild<QWidget*>(p.name);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->parentWidget(), nullptr);
    EXPECT_EQ(w->parentWidget()->objectName().toStdString(), p.parent);
    EXPECT_EQ(w->pos(), QPoint(p.left, p.top));
    if (p.sizedToText) {
        // These labels grow with the font that the machine provides, so the expected size is
        // measured with the widget's own font. The 41 by 13 listed for Label1 is not read.
        const QFontMetrics metrics(w->font());
        EXPECT_EQ(w->size(), QSize(metrics.horizontalAdvance(TextOf(w)), metrics.height()));
    } else {
        EXPECT_EQ(w->size(), QSize(p.width, p.height));
    }
    // Rows with nullptr skip this check, as the path box does: its text is a path that changes
    // with each run.
    if (p.text) {
        EXPECT_EQ(TextOf(w).toStdString(), p.text);
    }
}

// The designed layout, in creation order.
INSTANTIATE_TEST_SUITE_P(OptionsWindow, Layout, ::testing::Values(
    Place{"WallturnOptions", "Label3", "client", 8, 232, 105, 17, "Current Directory"},
    Place{"WallturnOptions", "Label4", "client", 296, 192, 81, 17, "Change after"},
    Place{"WallturnOptions", "Label1", "client", 296, 8, 41, 13, "Images", true},
    Place{"WallturnOptions", "Label2", "client", 440, 192, 44, 13, "minutes", true},
    Place{"WallturnOptions", "BitBtn1", "client", 232, 264, 81, 25, "OK"},
    Place{"WallturnOptions", "BitBtn2", "client", 320, 264, 81, 25, "Cancel"},
    Place{"WallturnOptions", "Edit1", "client", 120, 227, 281, 21, nullptr},
    Place{"WallturnOptions", "CheckBox1", "client", 296, 168, 113, 17, "Tile Images"},
    Place{"WallturnOptions", "SpinEdit1", "client", 384, 188, 49, 22, "15"},
    Place{"WallturnOptions", "RadioGroup1", "client", 296, 104, 193, 57, "Show Images"},
    Place{"WallturnOptions", "BitBtn3", "client", 408, 264, 81, 25, "Exit"},
    Place{"WallturnOptions", "FileListBox1", "client", 296, 24, 193, 73, nullptr},
    Place{"WallturnOptions", "Button1", "client", 408, 224, 81, 25, "Browse..."},
    Place{"WallturnOptions", "Panel1", "client", 8, 8, 271, 204, nullptr},
    Place{"WallturnOptions", "Image1", "Panel1", 2, 2, 267, 200, nullptr}));

// The sizes of the two text labels are 0 because sizedToText leaves them unread. ProgramIcon,
// ProductName, Version and Image1 are placed from the corner of Panel1, not of the window.
INSTANTIATE_TEST_SUITE_P(AboutBox, Layout, ::testing::Values(
    Place{"AboutBox", "Panel1", "client", 8, 8, 281, 233, nullptr},
    Place{"AboutBox", "OKButton", "client", 111, 250, 77, 27, "OK"},
    Place{"AboutBox", "ProgramIcon", "Panel1", 8, 8, 32, 32, nullptr},
    Place{"AboutBox", "ProductName", "Panel1", 48, 3, 0, 0, "Wallturn", true},
    Place{"AboutBox", "Version", "Panel1", 48, 29, 0, 0, "Version 1.00", true},
    Place{"AboutBox", "Image1", "Panel1", 80, 80, 124, 86, nullptr}));

// Whether the text of `w` shows whole within its fixed size.
void ExpectTextFits(QWidget* w)
{
    SCOPED_TRACE(w->objectName().toStdString());
    const QFontMetrics metrics(w->font());
    const QString text = TextOf(w);
    // An & in a caption is drawn as an underline below the next letter and takes no width, so it
    // is removed before measuring.
    const int textWidth = metrics.horizontalAdvance(QString(text).remove(QLatin1Char('&')));
    QRect room;
    int needed = textWidth;
    // QPushButton has to be asked for before QAbstractButton, its base class; the other way round,
    // push buttons would be measured as radio buttons.
    if (auto* button = qobject_cast<QPushButton*>(w)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.rect = button->rect();
        room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        // The icon shares the contents area with the text. An icon 16 pixels wide adds 16 + 4 = 20
        // to the width needed.
        if (!button->icon().isNull()) needed += button->iconSize().width() + 4;
    } else if (auto* box = qobject_cast<QAbstractButton*>(w)) {
        QStyleOptionButton option;
        option.initFrom(box);
        option.rect = box->rect();
        // The indicator takes part of the width, so the style is asked for the area left for the
        // text. A button that is no check box is measured as a radio button here.
        const auto element = qobject_cast<QCheckBox*>(box) ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents;
        room = box->style()->subElementRect(element, &option, box);
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        // The caption sits in the frame's top line, so 8 pixels at each end stay out of the count:
        // a group 193 wide leaves 177.
        room = group->rect().adjusted(8, 0, -8, 0);
    } else {
        room = w->rect();
    }
    EXPECT_LE(needed, room.width()) << text.toStdString();
    EXPECT_LE(metrics.height(), room.height()) << text.toStdString();
    // And the control itself lies within its parent.
    EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry())) << text.toStdString();
}

TEST_F(Window, NoCaptionOrLabelIsClipped)
{
    for (ui::QtFormWindow* window : {&fixture_->Window(), &fixture_->program->AboutWindow()}) {
        for (QWidget* w : window->ClientArea()->findChildren<QWidget*>()) {
            if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QGroupBox*>(w)) {
                // Labels that show a picture have no text and are passed over.
                if (!TextOf(w).isEmpty()) ExpectTextFits(w);
            }
        }
    }
}

// The radio items lie inside the group's frame, below its caption, one
// under the other, whatever font the desktop's faces give the window.
class RadioItems : public ::testing::TestWithParam<int> {};

TEST_P(RadioItems, LieInsideTheFrameBelowTheCaption)
{
    // A program of its own, not the shared one, because this test changes a font.
    QtProgramFixture f;
    f.images.Write("a.bmp", test::MakeBitmap());
    f.Wallpaper("a.bmp");
    f.Start();
    auto* group = f.As<QGroupBox>(f.Options().orderGroup);
    ASSERT_NE(group, nullptr);
    group->setFont(ui::DesignFont(GetParam()));
    // The sync comes after the font change and before any geometry is read, so that the view
    // places its items for the new font.
    f.Window().ViewOf(f.Options().orderGroup)->Sync();

    // QGroupBox keeps its own option filling protected, so the option is built by hand. Title,
    // line width and both sub-controls are set because the style works out the caption and the
    // frame from them.
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.lineWidth = 1;
    const QRect caption = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
    const QRect frame = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, group);
    const QList<QRadioButton*> radios = group->findChildren<QRadioButton*>();
    ASSERT_EQ(radios.size(), 2);
    // The first item has to start below the caption and each later one below the item before it.
    // findChildren lists the children in the order they were created, so the items come from the
    // top down.
    int previousBottom = caption.bottom();
    for (QRadioButton* radio : radios) {
        SCOPED_TRACE(radio->text().toStdString());
        const QRect place = radio->geometry();
        // Inside the frame's line, not on it.
        EXPECT_GT(place.top(), std::max(frame.top(), previousBottom));
        EXPECT_LT(place.bottom(), frame.bottom());
        EXPECT_GT(place.left(), frame.left());
        EXPECT_LT(place.right(), frame.right());
        // High enough for its own text and mark.
        EXPECT_GE(place.height(), QFontMetrics(radio->font()).height());
        EXPECT_GE(place.height(), radio->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, nullptr, radio));
        previousBottom = place.bottom();
    }
}

// One height below the window's own 11 pixels, that height itself, and one above it.
INSTANTIATE_TEST_SUITE_P(PixelHeights, RadioItems, ::testing::Values(9, 11, 13));

// The file list shows that it has the focus, however it got it: a dotted
// mark round the current row, gone when the focus leaves. (The row's own
// colour may shade with the focus too; the mark is a line of another colour.)
TEST(FileList, MarksTheCurrentRowWhileItHasTheFocus)
{
    QtProgramFixture f;
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) f.images.Write(name, test::MakeBitmap());
    f.Wallpaper("b.bmp");
    f.Start();
    auto* list = f.As<QListView>(f.Options().imageList);
    ASSERT_NE(list, nullptr);
    const QRect row = list->visualRect(list->currentIndex());
    ASSERT_TRUE(row.isValid());
    // Pixels of the row's top and bottom edges that stand out from the row's
    // fill (taken right of the short name); a shade of the fill is no mark.
    const auto markPixels = [&] {
        // The grab is made anew on each call, so the same lambda can measure the list with and
        // without the focus.
        const QImage shot = list->viewport()->grab().toImage();
        const QColor fill = shot.pixelColor(row.right() - 3, row.center().y());
        const auto standsOut = [&](int x, int y) {
            const QColor c = shot.pixelColor(x, y);
            // The sum of the three channel differences runs from 0 to 765. A shade 40 off in each
            // channel gives 120 and does not count, while black on white gives 765.
            return std::abs(c.red() - fill.red()) + std::abs(c.green() - fill.green())
                + std::abs(c.blue() - fill.blue()) > 150;
        };
        int marked = 0;
        for (int x = row.left(); x <= row.right(); ++x)
            marked += standsOut(x, row.top()) + standsOut(x, row.bottom());
        return marked;
    };

    // Many styles draw a focus mark only after the keyboard was used. Focus given with the mouse
    // as its reason is therefore the harder case.
    list->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(list->hasFocus());
    // A line with every other pixel set, on both edges, marks about row.width() pixels. Half of
    // that is asked for, which leaves room for styles that dot differently.
    EXPECT_GE(markPixels(), row.width() / 2);
    f.WidgetOf(f.Options().tileCheckBox)->setFocus(Qt::MouseFocusReason);
    ASSERT_FALSE(list->hasFocus());
    // A few stray pixels are let through; a mark of any real length would exceed 4.
    EXPECT_LE(markPixels(), 4);
}

TEST_F(Window, TheWindowFontIsABoldSansSerifOfElevenPixels)
{
    const QFont font = fixture_->Window().ClientArea()->font();
    EXPECT_EQ(font.pixelSize(), 11);
    EXPECT_TRUE(font.bold());
    // Text lines are as high as the designed 13 pixels, or the labels clip.
    EXPECT_LE(QFontMetrics(font).height(), 13);
    // The path box must not bring a font of its own.
    EXPECT_EQ(fixture_->WidgetOf(fixture_->Options().pathEdit)->font(), font);
}

TEST_F(Window, OptionsWindowIsAFixedClientAreaWithMinimizeButNoMaximize)
{
    ui::QtFormWindow& w = fixture_->Window();
    EXPECT_EQ(w.windowTitle().toStdString(), "Wallturn");
    EXPECT_EQ(w.ClientArea()->size(), QSize(500, 297));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    // QRect::bottom() is the last row inside the rectangle, top + height - 1, so the row below the
    // menu bar is one more.
    EXPECT_EQ(w.ClientArea()->geometry().top(), w.menuBar()->geometry().bottom() + 1);
    const Qt::WindowFlags flags = w.windowFlags();
    // The window type is a field and not a single bit: Qt::Dialog contains the bit of Qt::Window.
    // It is masked out and compared whole, as testing the bit alone would accept a dialog too.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Window);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(w.windowIcon().isNull());
}

TEST_F(Window, AboutWindowIsADialogWithoutBorderIcons)
{
    ui::QtFormWindow& w = fixture_->program->AboutWindow();
    EXPECT_EQ(w.windowTitle().toStdString(), "About R.T.K.");
    EXPECT_EQ(w.ClientArea()->size(), QSize(298, 283));
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_EQ(w.size(), QSize(298, 283)); // no menu bar
    const Qt::WindowFlags flags = w.windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_FALSE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    // The product name has a larger font than the window's 11 pixels.
    EXPECT_EQ(w.ClientArea()->findChild<QWidget*>("ProductName")->font().pixelSize(), 19);
}

// The About window's OK button: its check mark 2 pixels from the left edge,
// "OK" centred in the room right of it.
TEST_F(Window, AboutOkButtonHasItsGlyphAtTheLeftAndItsCaptionCentredInTheRest)
{
    auto* button = fixture_->program->AboutWindow().ClientArea()->findChild<QPushButton*>("OKButton");
    ASSERT_NE(button, nullptr);
    const QImage shot = button->grab().toImage();
    // The glyph is brought to ARGB32 so that its pixel values carry an alpha to test.
    const QImage glyph = ui::ResourcePixmap("ok").toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(glyph.size(), QSize(16, 16));
    // With a button 27 high and a glyph 16 high, the top is (27 - 16) / 2 = 5.
    const int glyphTop = (button->height() - glyph.height()) / 2;
    int opaque = 0;
    for (int y = 0; y < glyph.height(); ++y) {
        for (int x = 0; x < glyph.width(); ++x) {
            // Only fully opaque pixels are compared. The others let the button's face through, so
            // their colour on the button differs from the one in the glyph.
            if (qAlpha(glyph.pixel(x, y)) != 255) continue;
            ++opaque;
            EXPECT_EQ(shot.pixel(2 + x, glyphTop + y), glyph.pixel(x, y)) << "glyph pixel " << x << ", " << y;
        }
    }
    // Without this, a glyph with hardly any opaque pixels would pass the loop having compared next
    // to nothing.
    ASSERT_GT(opaque, 20);

    // The caption's dark pixels, right of the glyph and inside the bevel.
    const int roomLeft = 2 + glyph.width();
    // For a button 77 wide the room for the caption runs from 2 + 16 = 18 to 76.
    const int roomRight = button->width() - 1;
    // The two limits start crossed, at 76 and 18. If no dark pixel is found they stay so, and the
    // ASSERT_LT below reports a missing caption.
    int textLeft = roomRight, textRight = roomLeft;
    for (int x = roomLeft + 1; x < roomRight - 3; ++x) {
        for (int y = 4; y < button->height() - 4; ++y) {
            // The grey value runs from 0 to 255. Below 80 lie the dark strokes of the letters; the
            // face of the button and the light edges of smoothed letters stay out.
            if (qGray(shot.pixel(x, y)) < 80) {
                textLeft = std::min(textLeft, x);
                textRight = std::max(textRight, x);
            }
        }
    }
    ASSERT_LT(textLeft, textRight) << "the caption is drawn";
    // The free space on both sides is compared. A caption from 39 to 55 leaves 39 - 18 = 21 at the
    // left and 76 - 55 = 21 at the right; up to 3 pixels of difference pass.
    EXPECT_LE(std::abs((textLeft - roomLeft) - (roomRight - textRight)), 3)
        << "caption from " << textLeft << " to " << textRight << " in " << roomLeft << ".." << roomRight;
}

TEST_F(Window, MenuBarHoldsFileWithPreferencesAndExitAndAboutAsACommand)
{
    QMenuBar* bar = fixture_->Window().menuBar();
    const QList<QAction*> top = bar->actions();
    ASSERT_EQ(top.size(), 2);
    EXPECT_EQ(top[0]->text().toStdString(), "&File");
    ASSERT_NE(top[0]->menu(), nullptr);
    ASSERT_EQ(top[0]->menu()->actions().size(), 2);
    EXPECT_EQ(top[0]->menu()->actions()[0]->text().toStdString(), "&Preferences...");
    EXPECT_EQ(top[0]->menu()->actions()[1]->text().toStdString(), "&Exit");
    EXPECT_EQ(top[1]->text().toStdString(), "&About");
    // About has no menu below it, so choosing it in the bar runs it directly.
    EXPECT_EQ(top[1]->menu(), nullptr);
    for (QAction* action : {top[0], top[0]->menu()->actions()[0], top[0]->menu()->actions()[1], top[1]})
        EXPECT_TRUE(action->shortcut().isEmpty());
}

TEST_F(Window, ButtonsCarryTheirGlyphs)
{
    auto& o = fixture_->Options();
    for (const controls::TBitBtn* b : {&o.okButton, &o.cancelButton, &o.exitButton, &o.browseButton}) {
        const QIcon icon = fixture_->As<QPushButton>(*b)->icon();
        ASSERT_FALSE(icon.isNull()) << b->Name();
        // value(0) gives an invalid QSize for an empty list, so an icon without sizes fails the
        // comparison, where an index into the list would be out of range.
        EXPECT_EQ(icon.availableSizes().value(0), QSize(16, 16)) << b->Name();
    }
    // The OK and Cancel glyphs are greyed when disabled.
    for (const controls::TBitBtn* b : {&o.okButton, &o.cancelButton}) {
        const QIcon icon = fixture_->As<QPushButton>(*b)->icon();
        EXPECT_NE(icon.pixmap(16, QIcon::Disabled).toImage(), icon.pixmap(16, QIcon::Normal).toImage()) << b->Name();
    }
    EXPECT_TRUE(fixture_->As<QPushButton>(o.okButton)->isDefault());
    EXPECT_FALSE(fixture_->As<QPushButton>(o.cancelButton)->isDefault());
}

// ---- the program's pictures -----------------------------------------------

struct PictureCase {
    const char* name;
    int width, height;
    int maxColours; // 0: any number (24-bit)
};

std::ostream& operator<<(std::ostream& out, const PictureCase& c)
{
    return out << c.name;
}

class Pictures : public ::testing::TestWithParam<PictureCase> {};

TEST_P(Pictures, HaveTheirSizeAndColourDepth)
{
    const PictureCase& c = GetParam();
    const QImage image = ui::ResourcePixmap(c.name).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(image.isNull()) << c.name;
    EXPECT_EQ(image.size(), QSize(c.width, c.height));
    // The colours are counted with their alpha, so a transparent pixel counts as one colour more.
    // A palette picture may reach its limit of 256; "browse" has 0 and skips the upper check.
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
    if (c.maxColours > 0) {
        EXPECT_LE(static_cast<int>(colours.size()), c.maxColours);
    }
    // A picture, not a blank.
    EXPECT_GE(colours.size(), 3u);
}

TEST_P(Pictures, AreTheirXpmFilesPixelForPixel)
{
    const PictureCase& c = GetParam();
    // The file is read straight from the resources directory named at build time, so that
    // directory has to exist where the tests run. It bypasses ResourcePixmap and gives a second
    // source to compare with.
    const QImage file(QStringLiteral(WALLTURN_RESOURCES_DIR "/%1.xpm").arg(QLatin1String(c.name)), "XPM");
    ASSERT_FALSE(file.isNull()) << c.name;
    const QPixmap shown = ui::ResourcePixmap(c.name);
    // QImage compares pixel data of the same format, so both sides are converted to ARGB32 first.
    EXPECT_EQ(shown.toImage().convertToFormat(QImage::Format_ARGB32), file.convertToFormat(QImage::Format_ARGB32))
        << c.name;
    // The conversion above gives opaque pictures an alpha too. Whether the picture had an alpha
    // channel is lost there and has to be compared apart.
    EXPECT_EQ(shown.hasAlphaChannel(), file.hasAlphaChannel()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Resources, Pictures, ::testing::Values(
    PictureCase{"wallturn", 32, 32, 256},
    PictureCase{"ok", 16, 16, 256},
    PictureCase{"ok_disabled", 16, 16, 256},
    PictureCase{"cancel", 16, 16, 256},
    PictureCase{"cancel_disabled", 16, 16, 256},
    PictureCase{"exit", 16, 16, 256},
    PictureCase{"browse", 16, 16, 0},
    PictureCase{"about", 124, 86, 256}));

TEST(PicturesByName, AnUnknownNameGivesNoPicture)
{
    // A wrong name is no error: the caller gets a null pixmap or a null icon, so a misspelt name
    // shows up only as a missing picture.
    EXPECT_TRUE(ui::ResourcePixmap("no-such-picture").isNull());
    EXPECT_TRUE(ui::GlyphIcon("no-such-picture").isNull());
    EXPECT_TRUE(ui::ResourcePixmap("").isNull());
}

// ---- keyboard --------------------------------------------------------------

class Keyboard : public ::testing::Test {
protected:
    // The recording handlers take the place of the form's own, so OK, Cancel and Exit neither hide
    // the window nor end the program, and one test can press several keys in a row. Each lambda
    // holds its own copy of b, which changes with each turn of the loop.
    void SetUp() override
    {
        f.images.Write("a.bmp", test::MakeBitmap());
        f.images.Write("b.bmp", test::MakeBitmap());
        f.Wallpaper("a.bmp");
        f.Start();
        auto& o = f.Options();
        // Which button the keys press; the handlers themselves are tested
        // with the window's input.
        for (controls::TBitBtn* b : {&o.okButton, &o.cancelButton, &o.exitButton, &o.browseButton})
            b->OnClick = [this, b](controls::TObject*) { pressed.push_back(b->Name()); };
    }
    // Names the form's active control after checking it against Qt's focus. In the spin box and
    // the radio group the focus lies on an inner widget, so an ancestor of the focused widget is
    // accepted as well. A control has to be active when this is called.
    std::string FocusedControl()
    {
        controls::TControl* active = f.Options().ActiveControl();
        ui::ControlView* view = f.Window().ViewOf(*active);
        QWidget* focused = QApplication::focusWidget();
        // The model and the widgets agree on where the focus is.
        EXPECT_TRUE(view && focused && (view->Widget() == focused || view->Widget()->isAncestorOf(focused)))
            << active->Name() << " / " << (focused ? focused->objectName().toStdString() : "none");
        return active->Name();
    }
    QtProgramFixture f;
    std::vector<std::string> pressed;
};

// The list starts with the control that has the focus when the window first opens, and the loops
// below count from there.
const std::vector<std::string> kTabOrder = {"BitBtn1", "BitBtn2", "Edit1", "CheckBox1", "SpinEdit1",
                                            "RadioGroup1", "BitBtn3", "FileListBox1", "Button1"};

TEST_F(Keyboard, FirstActivationFocusesOkAndTabCyclesThroughTheOrder)
{
    EXPECT_EQ(FocusedControl(), "BitBtn1");
    // The index runs from 1 to 9. The last step, 9 % 9 = 0, checks that Tab goes from Button1 back
    // to BitBtn1.
    for (std::size_t i = 1; i <= kTabOrder.size(); ++i) {
        f.Press(Qt::Key_Tab);
        EXPECT_EQ(FocusedControl(), kTabOrder[i % kTabOrder.size()]);
    }
    // The focus is on BitBtn1 again, so the first step back has to reach entry 8, Button1, and the
    // last one entry 0. The test sits before the decrement because an unsigned index is never
    // below zero.
    for (std::size_t i = kTabOrder.size(); i-- > 0;) {
        // Qt reports Shift+Tab as a key of its own, Key_Backtab.
        f.Press(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(FocusedControl(), kTabOrder[i]);
    }
}

TEST_F(Keyboard, TabWorksFromInsideTheSpinBoxAndTheRadioGroup)
{
    auto& o = f.Options();
    o.FocusControl(&o.intervalEdit);
    EXPECT_EQ(FocusedControl(), "SpinEdit1");
    f.Press(Qt::Key_Tab);
    EXPECT_EQ(FocusedControl(), "RadioGroup1");
    // The focus is on the selected item's button.
    EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), "RadioGroup1.1");
    // One Tab leaves the whole group; the keys that move between its items are the arrows.
    f.Press(Qt::Key_Tab);
    EXPECT_EQ(FocusedControl(), "BitBtn3");
}

// One row of the key table: the control with the focus, and the names of the buttons that Enter
// and Escape press. An empty name means that no button is pressed.
struct KeyCase {
    const char* focus;
    const char* enterPresses; // "" for none
    bool enterBeeps;
    const char* escapePresses;
};

std::ostream& operator<<(std::ostream& out, const KeyCase& c)
{
    return out << c.focus;
}

class EnterAndEscape : public Keyboard, public ::testing::WithParamInterface<KeyCase> {
protected:
    void FocusNamed(const std::string& name)
    {
        // A name that fits no control leaves the focus where it was, and the check below then
        // reports it.
        for (controls::TControl* c : f.Options().Controls())
            if (c->Name() == name) f.Options().FocusControl(c);
        ASSERT_EQ(FocusedControl(), name);
    }
};

TEST_P(EnterAndEscape, Enter)
{
    FocusNamed(GetParam().focus);
    // The count is read after the focus is set, so only beeps made by the key itself are compared.
    const int beeps = f.toolkit.BeepCount();
    f.Press(Qt::Key_Return);
    const std::vector<std::string> none;
    // The first character of an empty name is the terminating zero, so the condition is false and
    // an empty list is expected.
    EXPECT_EQ(pressed, *GetParam().enterPresses ? std::vector<std::string>{GetParam().enterPresses} : none);
    EXPECT_EQ(f.toolkit.BeepCount() - beeps, GetParam().enterBeeps ? 1 : 0);
    // The keypad's Enter does the same.
    pressed.clear();
    f.Press(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(pressed, *GetParam().enterPresses ? std::vector<std::string>{GetParam().enterPresses} : none);
    // Enter presses a button elsewhere without moving the focus to it.
    EXPECT_EQ(FocusedControl(), GetParam().focus);
}

TEST_P(EnterAndEscape, Escape)
{
    FocusNamed(GetParam().focus);
    const int beeps = f.toolkit.BeepCount();
    f.Press(Qt::Key_Escape);
    const std::vector<std::string> none;
    EXPECT_EQ(pressed, *GetParam().escapePresses ? std::vector<std::string>{GetParam().escapePresses} : none);
    // Escape makes no beep, not even in the spin box, where it presses nothing.
    EXPECT_EQ(f.toolkit.BeepCount(), beeps);
}

// A focused button takes Enter itself; from the path box, the check box, the radio group and the
// list Enter goes to the default button, BitBtn1. Escape goes to BitBtn2. The spin box is the
// exception to both: it keeps the two keys, with a beep for Enter only.
INSTANTIATE_TEST_SUITE_P(EveryControl, EnterAndEscape, ::testing::Values(
    KeyCase{"BitBtn1", "BitBtn1", false, "BitBtn2"},
    KeyCase{"BitBtn2", "BitBtn2", false, "BitBtn2"},
    KeyCase{"Edit1", "BitBtn1", false, "BitBtn2"},
    KeyCase{"CheckBox1", "BitBtn1", false, "BitBtn2"},
    KeyCase{"SpinEdit1", "", true, ""},
    KeyCase{"RadioGroup1", "BitBtn1", false, "BitBtn2"},
    KeyCase{"BitBtn3", "BitBtn3", false, "BitBtn2"},
    KeyCase{"FileListBox1", "BitBtn1", false, "BitBtn2"},
    KeyCase{"Button1", "Button1", false, "BitBtn2"}));

// Space presses the button that has the focus, BitBtn3, and not the default one.
TEST_F(Keyboard, SpaceClicksTheFocusedButton)
{
    f.Options().FocusControl(&f.Options().exitButton);
    f.Press(Qt::Key_Space);
    EXPECT_EQ(pressed, std::vector<std::string>{"BitBtn3"});
}

} // namespace
