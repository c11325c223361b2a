// The program's widget style: Fusion, whose menu bar overflow icon is read
// only when it is first asked for, and is then the very icon Fusion gives.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include <QApplication>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolButton>

#include "ui/qt/program_style.h"

namespace {

using wallturn::ui::ProgramStyle;

// QIcon has no comparison of its own, so icons are compared as 16 by 16 images. Converting to one
// format matters because QImage takes two images of different formats as unequal. A null icon
// gives a null image, and two of those are equal, so callers check for null first.
QImage ImageOf(const QIcon& icon)
{
    return icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The direction travels in the option, which Fusion heeds before the application's own direction.
// The reference icon therefore stays right while a test has the application turned the other way.
QIcon FusionsOwn(QStyle::StandardPixmap which, Qt::LayoutDirection direction)
{
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QStyleOption option;
    option.direction = direction;
    return fusion->standardIcon(which, &option);
}

QImage FusionIcon(QStyle::StandardPixmap which, Qt::LayoutDirection direction)
{
    return ImageOf(FusionsOwn(which, direction));
}

TEST(ProgramStyle, IsTheApplicationsStyleAndFusion)
{
    const auto* style = qobject_cast<const QProxyStyle*>(QApplication::style());
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->baseStyle()->name(), QStringLiteral("fusion"));
}

struct DeferredCase {
    QStyle::StandardPixmap which;
    Qt::LayoutDirection direction;
};

// googletest prints the parameter with this; the last case reads "vertical, right to left".
std::ostream& operator<<(std::ostream& out, const DeferredCase& c)
{
    return out << (c.which == QStyle::SP_ToolBarHorizontalExtensionButton ? "horizontal" : "vertical") << ", "
               << (c.direction == Qt::LeftToRight ? "left to right" : "right to left");
}

class DeferredIcons : public ::testing::TestWithParam<DeferredCase> {
protected:
    // The layout direction belongs to the whole application and the test leaves it turned. Later
    // tests compare with left to right icons, and this runs even after a failed ASSERT.
    void TearDown() override { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }
};

TEST_P(DeferredIcons, AreFusionsIconForTheDirectionAtTheTimeOfAsking)
{
    const DeferredCase c = GetParam();
    ProgramStyle style;
    // No option is passed below, so the application's direction at that moment is what the style
    // has to remember.
    QGuiApplication::setLayoutDirection(c.direction);
    const QIcon icon = style.standardIcon(c.which);
    // Read only later, when the application may have turned the other way.
    QGuiApplication::setLayoutDirection(c.direction == Qt::LeftToRight ? Qt::RightToLeft : Qt::LeftToRight);
    ASSERT_FALSE(icon.isNull());
    const QImage expected = FusionIcon(c.which, c.direction);
    ASSERT_FALSE(expected.isNull());
    EXPECT_EQ(ImageOf(icon), expected);
    // Equal pixels at 16 by 16 would not show that other sizes had been lost.
    EXPECT_EQ(icon.availableSizes(), FusionsOwn(c.which, c.direction).availableSizes());
}

INSTANTIATE_TEST_SUITE_P(OverflowButtons, DeferredIcons, ::testing::Values(
    DeferredCase{QStyle::SP_ToolBarHorizontalExtensionButton, Qt::LeftToRight},
    DeferredCase{QStyle::SP_ToolBarHorizontalExtensionButton, Qt::RightToLeft},
    DeferredCase{QStyle::SP_ToolBarVerticalExtensionButton, Qt::LeftToRight},
    DeferredCase{QStyle::SP_ToolBarVerticalExtensionButton, Qt::RightToLeft}));

TEST(ProgramStyle, TheMenuBarsOverflowButtonShowsFusionsIcon)
{
    QMenuBar bar;
    const auto* button = bar.findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(ImageOf(button->icon()), FusionIcon(QStyle::SP_ToolBarHorizontalExtensionButton, Qt::LeftToRight));
}

TEST(ProgramStyle, OtherIconsAreFusionsAsTheyAre)
{
    ProgramStyle style;
    // SP_ArrowBack follows the layout direction, so this expects the application to stand at left
    // to right.
    for (const QStyle::StandardPixmap which :
         {QStyle::SP_MessageBoxWarning, QStyle::SP_DialogOkButton, QStyle::SP_DirIcon, QStyle::SP_ArrowBack}) {
        SCOPED_TRACE(static_cast<int>(which));
        EXPECT_EQ(ImageOf(style.standardIcon(which)), FusionIcon(which, Qt::LeftToRight));
    }
}

} // namespace
