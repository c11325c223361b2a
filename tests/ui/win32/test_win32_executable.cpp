// The resources of wallturn.exe as Windows reads them: the program icon in
// 32 x 32 and 16 x 16 (the tray icon's picture), the version information
// (the About window's product name and version) and the manifest.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/about_box.h"
#include "controls/application.h"
#include "support/recorded_modals.h"
#include "ui/win32/resource_pictures.h"
#include "ui/win32/win32_toolkit.h"

namespace {

// The build passes the host's path; Wine's drive Z: is the host's root.
std::string ExecutablePath()
{
    return std::string("Z:") + WALLTURN_EXECUTABLE;
}

// Each test gets its own mapping of the program file, opened before the body and released after
// it. The version test reads the file by its path instead, yet still stops here if the mapping
// fails.
class ExecutableResources : public ::testing::Test {
protected:
    void SetUp() override
    {
        // As a data file the module is mapped for its resources only: its entry point is not run
        // and its imports are not resolved.
        module = LoadLibraryExA(ExecutablePath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr) << ExecutablePath() << " error " << GetLastError();
    }
    void TearDown() override
    {
        // TearDown also runs after the assertion in SetUp has failed, when there is no module to
        // free.
        if (module) FreeLibrary(module);
    }

    // Copies the resource's bytes, zeros included, so the result stays valid after the module is
    // freed. A resource that is not found gives an empty string, which the callers test for. Type
    // comes first here, while FindResourceA takes the name first.
    std::string Resource(LPCSTR type, LPCSTR name) const
    {
        HRSRC found = FindResourceA(module, name, type);
        if (found == nullptr) return {};
        HGLOBAL loaded = LoadResource(module, found);
        const auto* bytes = static_cast<const char*>(LockResource(loaded));
        return bytes ? std::string(bytes, SizeofResource(module, found)) : std::string();
    }

    HMODULE module = nullptr;
};

#pragma pack(push, 2)
// Packed to 2 bytes an entry takes 14; by default the compiler would pad it to 16, and both the
// size check and the step from entry to entry would go wrong.
struct IconGroupEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

TEST_F(ExecutableResources, IconHasTheTrayPictureIn32And16PixelsOf256Colours)
{
    const std::string group = Resource(RT_GROUP_ICON, MAKEINTRESOURCEA(1));
    ASSERT_GE(group.size(), 6u) << "no icon group 1, the one Explorer shows";
    WORD count = 0;
    // The count is the third 16-bit word of the 6-byte group header. With two entries the group
    // must be 6 + 2 * 14 = 34 bytes.
    std::memcpy(&count, group.data() + 4, sizeof count);
    ASSERT_EQ(group.size(), 6u + count * sizeof(IconGroupEntry));
    std::vector<int> sizes;
    for (WORD i = 0; i < count; ++i) {
        IconGroupEntry entry{};
        std::memcpy(&entry, group.data() + 6 + i * sizeof entry, sizeof entry);
        sizes.push_back(entry.width);
        EXPECT_EQ(entry.width, entry.height);
        EXPECT_EQ(entry.bitCount, 8) << "256 colours";

        // The image itself: a bitmap header, the palette, the colour indexes
        // bottom-up, then the mask.
        const std::string image = Resource(RT_ICON, MAKEINTRESOURCEA(entry.id));
        ASSERT_FALSE(image.empty());
        BITMAPINFOHEADER header{};
        std::memcpy(&header, image.data(), sizeof header);
        EXPECT_EQ(header.biWidth, entry.width);
        // An icon's header counts the colour rows and the mask rows together, so a 32-pixel icon
        // says 64.
        EXPECT_EQ(header.biHeight, 2 * entry.width);
        // Only the larger icon is compared pixel by pixel; the smaller one has had its header
        // checked by now.
        if (entry.width != 32) continue;
        const wallturn::ui::XpmPicture* tray = wallturn::ui::ResourcePicture("wallturn");
        ASSERT_NE(tray, nullptr);
        ASSERT_EQ(tray->width, 32);
        // The palette's 256 entries of 4 bytes follow the header, then 32 * 32 index bytes. Rows
        // of 32 bytes need no padding, so the mask starts right after them.
        const auto* palette = reinterpret_cast<const RGBQUAD*>(image.data() + header.biSize);
        const auto* indexes = reinterpret_cast<const BYTE*>(palette + 256);
        const BYTE* mask = indexes + 32 * 32;
        int differing = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const std::uint32_t want = tray->pixels[static_cast<std::size_t>(y * 32 + x)];
                const int row = 31 - y;
                // A mask row is 32 bits, or 4 bytes, with the leftmost pixel in the highest bit: x
                // = 10 is byte 1, shifted right by 5.
                const bool transparent = (mask[row * 4 + x / 8] >> (7 - x % 8)) & 1;
                const RGBQUAD c = palette[indexes[row * 32 + x]];
                const std::uint32_t got = transparent ? 0u
                                                      : 0xFF000000u | (std::uint32_t{c.rgbRed} << 16) |
                                                            (std::uint32_t{c.rgbGreen} << 8) | c.rgbBlue;
                // Where the tray picture is transparent only the mask bit counts, whatever colour
                // lies under it. Elsewhere the whole opaque word must match, so a pixel wrongly
                // masked, read as 0, differs too.
                if ((want >> 24) == 0 ? !transparent : got != want) ++differing;
            }
        EXPECT_EQ(differing, 0) << "pixels that differ from the tray icon's";
    }
    // The order is checked as well: the larger icon comes first in the group.
    EXPECT_EQ(sizes, (std::vector<int>{32, 16}));
}

// The value found points into the block, so it is copied out. A missing or empty string gives an
// empty result.
std::string VersionString(const std::vector<char>& block, const char* name)
{
    char* value = nullptr;
    UINT length = 0;
    // Strings are looked up under this one language and code page; a table stored under another
    // pair would not be found.
    const std::string query = std::string("\\StringFileInfo\\040904E4\\") + name;
    if (!VerQueryValueA(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length) || length == 0)
        return {};
    return std::string(value);
}

TEST_F(ExecutableResources, VersionInformationNamesTheProductAsTheAboutWindowDoes)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(ExecutablePath().c_str(), &ignored);
    ASSERT_GT(size, 0u) << "no version information";
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(ExecutablePath().c_str(), 0, size, block.data()));

    wallturn::test::RecordedModals<wallturn::ui::Win32Toolkit> toolkit;
    // Set before the application is built, so that a box opened while it or the About window is
    // constructed fails the test.
    toolkit.whileBoxOpen = [](const wallturn::controls::MessageBoxRequest& request) {
        ADD_FAILURE() << "error box: " << request.text;
    };
    wallturn::controls::TApplication application(toolkit, "Wallturn");
    const wallturn::app::TAboutBox about(application);
    EXPECT_EQ(VersionString(block, "ProductName"), about.productName.Caption());
    EXPECT_EQ("Version " + VersionString(block, "ProductVersion"), about.version.Caption());
    EXPECT_EQ(VersionString(block, "OriginalFilename"), "wallturn.exe");
    EXPECT_FALSE(VersionString(block, "FileVersion").empty());
}

TEST_F(ExecutableResources, ManifestAsksForCommonControls6AndNoScaling)
{
    // The manifest is searched as plain text, so the quotes, spacing and attribute order in the
    // strings below must match the resource exactly.
    const std::string manifest = Resource(RT_MANIFEST, MAKEINTRESOURCEA(1));
    ASSERT_FALSE(manifest.empty()) << "no manifest";
    EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
    // Aware of the system's dpi, so that the system draws the windows as
    // the program scales them, not stretched; not per monitor, which Vista
    // does not know.
    EXPECT_NE(manifest.find(">true</dpiAware>"), std::string::npos) << "scaled by the program, not the system";
    EXPECT_EQ(manifest.find("dpiAwareness"), std::string::npos) << "one dpi for the session";
    EXPECT_NE(manifest.find("{e2011457-1546-43c5-a5fe-008deee3d3f0}"), std::string::npos) << "Vista";
    EXPECT_NE(manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"), std::string::npos) << "Windows 10 and 11";
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
}

} // namespace
