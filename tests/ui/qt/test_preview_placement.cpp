// The preview shows the placement on a real X server (Xvfb, its screen 2 : 1,
// so that the screen's shape stands apart from the preview's 4 : 3): a
// stretched, fit, filled or spanned picture as it will sit on the primary
// screen, tiled and centred ones stretched over the whole preview as ever.
// Read off the pixels Qt drew.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include "qt_program_fixture.h"
#include "support/preview_placements.h"

namespace {

using namespace wallturn;

class PreviewPlacement : public ::testing::TestWithParam<test::PreviewPlacementCase> {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs Xvfb and openbox: " << qgetenv("WALLTURN_TEST_NO_X11").toStdString();
        f.images.Write("edged.bmp", test::EdgedPicture());
    }
    void StartWith(const std::string& desktopKeys)
    {
        f.WinIni("[Desktop]\n" + desktopKeys + "wallpaper=" + f.images.WithSlash() + "edged.bmp\n");
        f.Start();
    }
    QImage Drawn() { return f.WidgetOf(f.Options().preview)->grab().toImage(); }
    static std::uint32_t At(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFFu; }
    static QSize Screen() { return QGuiApplication::primaryScreen()->size(); }
    std::string Mismatches(const test::PreviewPlacementCase& row)
    {
        const QImage image = Drawn();
        EXPECT_EQ(image.size(), QSize(test::PreviewWidth, test::PreviewHeight)) << "the preview keeps its size";
        const auto at = [&](int x, int y) { return At(image, x, y); };
        return test::PreviewMismatches(test::PreviewProbes(row, Screen().width(), Screen().height()), at)
               + test::OutsideMismatches(row, Screen().width(), Screen().height(), at);
    }

    test::QtProgramFixture f;
};

TEST_P(PreviewPlacement, ShowsThePictureAsItWillSit)
{
    const test::PreviewPlacementCase& row = GetParam();
    ASSERT_EQ(Screen(), QSize(1600, 800)) << "the server's screen";
    StartWith(row.desktopKeys);
    EXPECT_EQ(Mismatches(row), "");
}

INSTANTIATE_TEST_SUITE_P(Placements, PreviewPlacement, ::testing::ValuesIn(test::PreviewPlacementCases()),
                         [](const ::testing::TestParamInfo<test::PreviewPlacementCase>& row) {
                             return std::string(row.param.label);
                         });

// The tile box switches a picture placed by its style to tiled and back:
// the preview follows at once.
TEST_F(PreviewPlacement, FollowsTheTileBox)
{
    const auto& cases = test::PreviewPlacementCases();
    const auto find = [&](const char* label) {
        for (const auto& row : cases)
            if (std::string(row.label) == label) return row;
        return cases.front();
    };
    StartWith("TileWallpaper=0\nWallpaperStyle=10\n");
    ASSERT_EQ(Mismatches(find("Fill")), "");
    f.Click(f.Options().tileCheckBox);
    ASSERT_TRUE(f.Options().tileCheckBox.Checked());
    ASSERT_TRUE(f.WaitForPreview());
    EXPECT_EQ(Mismatches(find("TiledWhateverTheStyle")), "") << "tiled";
    f.Click(f.Options().tileCheckBox);
    ASSERT_TRUE(f.WaitForPreview());
    EXPECT_EQ(Mismatches(find("Fill")), "") << "filled again";
}

} // namespace
