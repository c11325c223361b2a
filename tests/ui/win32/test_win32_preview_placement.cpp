// The preview shows the placement on the real Windows API (Wine when
// cross-built): a stretched, fit, filled or spanned picture as it will sit
// on the primary screen, tiled and centred ones stretched over the whole
// preview as ever. Read off what the preview's own window paints.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>

#include "support/preview_placements.h"
#include "ui/win32/control_window_kinds.h"
#include "ui/win32/win32_program_fixture.h"

namespace {

using wallturn::test::win32::Backslashed;
using wallturn::test::win32::SavedDesktopKeys;
using wallturn::test::win32::Win32ProgramTest;
namespace test = wallturn::test;

// What the preview's window paints, in a bitmap of the preview's size.
class PaintedPreview {
public:
    explicit PaintedPreview(wallturn::ui::PaintedWindow& window)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = test::PreviewWidth;
        info.bmiHeader.biHeight = -test::PreviewHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        old_ = SelectObject(dc_, bitmap_);
        const RECT area{0, 0, test::PreviewWidth, test::PreviewHeight};
        window.Paint(dc_, area);
        GdiFlush();
    }
    ~PaintedPreview()
    {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    PaintedPreview(const PaintedPreview&) = delete;
    PaintedPreview& operator=(const PaintedPreview&) = delete;
    // 0xRRGGBB.
    std::uint32_t At(int x, int y) const
    {
        const COLORREF colour = GetPixel(dc_, x, y);
        return (std::uint32_t{GetRValue(colour)} << 16) | (std::uint32_t{GetGValue(colour)} << 8) | GetBValue(colour);
    }

private:
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
};

class Win32PreviewPlacement : public Win32ProgramTest,
                              public ::testing::WithParamInterface<test::PreviewPlacementCase> {
protected:
    // The placement's keys as WIN.INI would hold them, the picture named.
    void StartWith(const std::string& desktopKeys)
    {
        images.Write("edged.bmp", test::EdgedPicture());
        for (const char* key : {"TileWallpaper", "WallpaperStyle"}) {
            const std::string line = std::string(key) + "=";
            const std::size_t at = desktopKeys.find(line);
            SavedDesktopKeys::Set(key, at == std::string::npos
                                           ? std::nullopt
                                           : std::optional(desktopKeys.substr(at + line.size(),
                                                                              desktopKeys.find('\n', at) - at - line.size())));
        }
        SavedDesktopKeys::Set("wallpaper", Backslashed(images) + "edged.bmp");
        Start();
        ASSERT_FALSE(Options().preview.Picture().Empty()) << "the preview shows edged.bmp";
    }
    std::string Mismatches(const test::PreviewPlacementCase& row) const
    {
        auto* window = dynamic_cast<wallturn::ui::PaintedWindow*>(program->OptionsWindow().ViewOf(Options().preview));
        if (window == nullptr) return "the preview has no window of its own";
        RECT size;
        GetClientRect(window->Handle(), &size);
        if (size.right != test::PreviewWidth || size.bottom != test::PreviewHeight) return "the preview's size changed";
        const PaintedPreview painted(*window);
        const auto at = [&](int x, int y) { return painted.At(x, y); };
        const int width = GetSystemMetrics(SM_CXSCREEN);
        const int height = GetSystemMetrics(SM_CYSCREEN);
        std::string found = test::PreviewMismatches(test::PreviewProbes(row, width, height), at);
        // Where the screen's shape is the preview's own there is nothing around it.
        const test::PreviewScreen shape = test::ScreenInPreview(width, height);
        if (shape.x >= 4 || shape.y >= 4) found += test::OutsideMismatches(row, width, height, at);
        return found;
    }
};

TEST_P(Win32PreviewPlacement, ShowsThePictureAsItWillSit)
{
    StartWith(GetParam().desktopKeys);
    ASSERT_GT(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)) << "a screen wider than it is tall";
    EXPECT_EQ(Mismatches(GetParam()), "");
}

INSTANTIATE_TEST_SUITE_P(Placements, Win32PreviewPlacement, ::testing::ValuesIn(test::PreviewPlacementCases()),
                         [](const ::testing::TestParamInfo<test::PreviewPlacementCase>& row) {
                             return std::string(row.param.label);
                         });

} // namespace
