// The options window with wallturn.ini's "Mask": what the preview reads,
// what the open dialog offers and what OK hands the desktop, for a folder
// of bitmaps, JPEG, PNG and WebP files.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cstdlib>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "core/errors.h"
#include "support/bitmap_files.h"
#include "support/kind_files.h"

namespace {

using namespace wallturn;
using test::OptionsFixture;

// Chosen so that a missing picture, which PreviewColour reports as 1, cannot pass for it: the red
// channel alone is 0x10 against 0.
constexpr std::uint32_t BitmapColour = 0x102030;

// The folder every case starts on, with the JPEG as the current picture.
void MixedFolder(OptionsFixture& f)
{
    test::BitmapLayout bitmap;
    // One colour for the whole bitmap, so the pixel PreviewColour samples has it at whatever size
    // the preview keeps the picture.
    bitmap.colour = [](int, int) { return BitmapColour; };
    f.images.Write("a.bmp", test::MakeBitmap(bitmap));
    f.images.Write("b.jpg", test::SmallJpeg());
    f.images.Write("c.png", test::SmallPng());
    f.images.Write("d.webp", test::SmallWebP());
    f.Wallpaper("b.jpg");
}

// The preview's colour in its middle, as 0xRRGGBB; 1 for no picture.
std::uint32_t PreviewColour(app::TWallturnOptions& w)
{
    const QImage* image = ui::QtImageOf(w.preview.Picture().Graphic());
    if (!image) return 1;
    // The mask drops the alpha byte that QImage::pixel puts on top: 0xFF102030 becomes 0x102030
    // and can be compared with the plain colour constants.
    return image->pixel(image->width() / 2, image->height() / 2) & 0xFFFFFF;
}

// Within 2 per channel: JPEG's colours are not exact.
::testing::AssertionResult Near(std::uint32_t actual, std::uint32_t expected)
{
    // The shift binds tighter than the mask, so shift 8 takes 0x20 out of 0x102030. Both sides
    // become int before the subtraction, because an unsigned difference such as 0x1F - 0x20 would
    // wrap round to a huge number.
    for (const int shift : {0, 8, 16})
        if (std::abs(static_cast<int>(actual >> shift & 0xFF) - static_cast<int>(expected >> shift & 0xFF)) > 2)
            return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not 0x" << expected;
    return ::testing::AssertionSuccess();
}

// The names in row order, so that a comparison checks the sorting as well as the choice of files.
std::vector<std::string> Listed(app::TWallturnOptions& w)
{
    std::vector<std::string> names;
    for (int i = 0; i < w.imageList.Count(); ++i)
        names.push_back(w.imageList.Item(i));
    return names;
}

// With no wallturn.ini written, the listing, the preview and the dialog are each checked to keep
// to bitmaps, although the current wallpaper is a JPEG.
TEST(MaskedWindow, WithoutTheKeyOnlyBitmapsAreListedPreviewedAndOffered)
{
    OptionsFixture f;
    MixedFolder(f);
    auto& w = f.Start();
    f.WaitForPreview();
    EXPECT_EQ(Listed(w), std::vector<std::string>{"a.bmp"});
    EXPECT_EQ(w.rotation.CurrentFile(), "a.bmp") << "the JPEG is not listed, so the rotation goes on from the first";
    EXPECT_TRUE(Near(PreviewColour(w), BitmapColour));
    EXPECT_TRUE(f.toolkit.messageBoxes.empty());

    // Named by hand, the JPEG is still no picture for the preview.
    EXPECT_THROW(w.preview.Picture().LoadFromFile(f.images.WithSlash() + "b.jpg"), core::EInvalidGraphic);
    // The refused load has to leave the earlier picture standing, so the bitmap's colour is still
    // there.
    EXPECT_TRUE(Near(PreviewColour(w), BitmapColour));

    // An answer of nullopt stands for a cancelled dialog. It is queued before the click, which
    // asks for it at once; the request itself is recorded and can be examined afterwards.
    f.toolkit.dialogAnswers = {std::nullopt};
    w.browseButton.Click();
    ASSERT_EQ(f.toolkit.dialogRequests.size(), 1u);
    EXPECT_EQ(f.toolkit.dialogRequests[0].filterName, "Windows Bitmaps");
    EXPECT_EQ(f.toolkit.dialogRequests[0].filterPattern, "*.BMP");
    EXPECT_TRUE(f.toolkit.dialogRequests[0].moreFilters.empty());
}

TEST(MaskedWindow, APreviewRefusesAKindTheMaskDoesNotName)
{
    OptionsFixture f;
    MixedFolder(f);
    f.SettingsIni("[Settings]\nMask=*.bmp;*.png\n");
    auto& w = f.Start();
    f.WaitForPreview();
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(Listed(w), (std::vector<std::string>{"a.bmp", "c.png"}));
    // Caught by hand rather than with EXPECT_THROW, because the message has to be checked too: it
    // names the extension that was refused.
    try {
        w.preview.Picture().LoadFromFile(f.images.WithSlash() + "b.jpg");
        ADD_FAILURE() << "a JPEG was previewed";
    } catch (const core::EInvalidGraphic& e) {
        EXPECT_EQ(e.Message(), "Unknown picture file extension (.jpg)");
    }
}

TEST(MaskedWindow, EveryKindTheMaskNamesIsPreviewedOfferedAndApplied)
{
    OptionsFixture f;
    MixedFolder(f);
    f.SettingsIni("[Settings]\nMask=*.bmp;*.jpg;*.png;*.webp\n");
    auto& w = f.Start();
    f.WaitForPreview();
    EXPECT_EQ(Listed(w), (std::vector<std::string>{"a.bmp", "b.jpg", "c.png", "d.webp"}));
    EXPECT_EQ(w.rotation.CurrentFile(), "b.jpg");
    EXPECT_TRUE(Near(PreviewColour(w), test::SmallJpegColour));
    EXPECT_TRUE(f.toolkit.messageBoxes.empty()) << f.LastBoxText();

    // Row 1, the JPEG, is left out because start-up has already shown it. The bitmap comes last,
    // so every click changes the colour that the check then looks for.
    const struct {
        int row;
        std::uint32_t colour;
    } clicks[] = {{2, test::SmallPngColour}, {3, test::SmallWebPColour}, {0, BitmapColour}};
    for (const auto& click : clicks) {
        w.imageList.UserSelect(click.row);
        // The pixels are read in the background, so without this wait the sample could still come
        // from the picture of the click before.
        f.WaitForPreview();
        EXPECT_TRUE(Near(PreviewColour(w), click.colour)) << "row " << click.row;
    }

    w.imageList.UserSelect(1);
    f.WaitForPreview();
    w.okButton.Click();
    // An ASSERT, since back() on an empty vector is undefined.
    ASSERT_FALSE(f.desktop.calls.empty());
    EXPECT_EQ(f.desktop.calls.back(), f.images.WithSlash() + "b.jpg");
    // One OK click leaves one entry, and with all four kinds in the mask that entry equals
    // AllKinds.
    ASSERT_EQ(f.desktop.kinds.size(), 1u);
    EXPECT_TRUE(f.desktop.kinds[0] == picture::AllKinds);

    f.toolkit.dialogAnswers = {std::nullopt};
    w.browseButton.Click();
    ASSERT_EQ(f.toolkit.dialogRequests.size(), 1u);
    const controls::OpenDialogRequest& asked = f.toolkit.dialogRequests[0];
    EXPECT_EQ(asked.filterName, "Windows Bitmaps") << "bitmaps stay the filter the dialog opens with";
    EXPECT_EQ(asked.filterPattern, "*.BMP");
    ASSERT_EQ(asked.moreFilters.size(), 1u);
    EXPECT_EQ(asked.moreFilters[0].name, "All pictures");
    EXPECT_EQ(asked.moreFilters[0].pattern, "*.BMP;*.JPG;*.JPEG;*.JPE;*.JFIF;*.PNG;*.WEBP");
}

// Naming one JPEG extension brings in all four, and the pattern keeps its own order whatever the
// mask's: "*.webp;*.JPEG" gives the JPEG patterns first and *.WEBP last. A mask that names bitmaps
// alone, or no known kind, adds no second filter.
TEST(MaskedWindow, TheDialogOffersOnlyTheKindsTheMaskNames)
{
    const struct {
        const char* mask;
        std::vector<controls::OpenDialogFilter> more;
    } cases[] = {
        {"*.webp;*.JPEG", {{"All pictures", "*.JPG;*.JPEG;*.JPE;*.JFIF;*.WEBP"}}},
        {"*.bmp;*.dib", {}},
        {"*.txt", {}},
        {"*", {{"All pictures", "*.BMP;*.JPG;*.JPEG;*.JPE;*.JFIF;*.PNG;*.WEBP"}}},
    };
    for (const auto& c : cases) {
        // A new fixture for each mask, so the ini file is in place before Start and the click
        // below is the first request recorded.
        OptionsFixture f;
        MixedFolder(f);
        f.SettingsIni(std::string("[Settings]\nMask=") + c.mask + "\n");
        auto& w = f.Start();
        f.WaitForPreview();
        f.toolkit.dialogAnswers = {std::nullopt};
        w.browseButton.Click();
        ASSERT_EQ(f.toolkit.dialogRequests.size(), 1u);
        const auto& more = f.toolkit.dialogRequests[0].moreFilters;
        // Ends the test on a mismatch, because the loop below indexes both lists by the same i.
        ASSERT_EQ(more.size(), c.more.size()) << c.mask;
        for (std::size_t i = 0; i < more.size(); ++i) {
            EXPECT_EQ(more[i].name, c.more[i].name) << c.mask;
            EXPECT_EQ(more[i].pattern, c.more[i].pattern) << c.mask;
        }
    }
}

} // namespace
