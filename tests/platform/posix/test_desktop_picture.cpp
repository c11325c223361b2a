// The bitmap a desktop is handed in place of a picture it cannot be trusted
// to read: read by GdkPixbuf, the decoder of most of those desktops, as the
// reader decodes the picture; and a write cut short by a full disk leaves
// the file before it whole.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/common/bitmap_file.h"
#include "platform/posix/desktop_test_support.h"
#include "support/picture_kind_files.h"
#include "support/temp_dir.h"

namespace wallturn::test {
namespace {

using picture::Size;

const char* const Python = "/usr/bin/python3";

picture::Pixels ReadWhole(const std::filesystem::path& path)
{
    return picture::Read(path.string(), "/", [](Size own) { return std::optional(picture::WholeAt(own)); },
                         picture::AllKinds)
        .pixels;
}

// The pixels as GdkPixbuf reads `path`: "width height" and one "RRGGBB" a
// pixel, row by row.
std::optional<std::string> GdkPixbufPixels(const std::filesystem::path& path)
{
    return RunForOutput({Python, "-c",
                         "import sys, gi\n"
                         "gi.require_version('GdkPixbuf', '2.0')\n"
                         "from gi.repository import GdkPixbuf\n"
                         "p = GdkPixbuf.Pixbuf.new_from_file(sys.argv[1])\n"
                         "data, n, stride = p.get_pixels(), p.get_n_channels(), p.get_rowstride()\n"
                         "print(p.get_width(), p.get_height())\n"
                         "for y in range(p.get_height()):\n"
                         "    for x in range(p.get_width()):\n"
                         "        print(data[y * stride + x * n:y * stride + x * n + 3].hex())\n",
                         path.string()});
}

std::string AsText(const picture::Pixels& pixels)
{
    std::string text = std::to_string(pixels.width) + " " + std::to_string(pixels.height) + "\n";
    char hex[8];
    for (const std::uint32_t argb : pixels.argb) {
        std::snprintf(hex, sizeof hex, "%06x", static_cast<unsigned>(argb & 0xFFFFFFu));
        text += std::string(hex) + "\n";
    }
    return text;
}

TEST(DesktopPicture, GdkPixbufReadsTheWrittenBitmapAsTheReaderDecodes)
{
    if (!RunForOutput({Python, "-c", "import gi; gi.require_version('GdkPixbuf', '2.0')"}))
        GTEST_SKIP() << Python << " lacks GdkPixbuf's introspection (python3-gi, gir1.2-gdkpixbuf-2.0)";
    TempDir temp;
    for (const auto& [name, bytes] : {std::pair{"turned.jpg", kind_files::JpegTurned},
                                      std::pair{"turned.png", kind_files::PngTurned},
                                      std::pair{"lossless.webp", kind_files::WebPLossless}}) {
        SCOPED_TRACE(name);
        const picture::Pixels decoded = ReadWhole(temp.Write(name, std::string(bytes)));
        ASSERT_GT(decoded.width, 0);
        platform::WriteBitmapFile(decoded, temp.Path() / "written.bmp");
        EXPECT_EQ(GdkPixbufPixels(temp.Path() / "written.bmp").value_or("<GdkPixbuf failed>"), AsText(decoded));
    }
}

// A disk that fills while the bitmap is written (the file size limit makes
// the same failure of write() in a child): the file before stays whole, and
// no scratch file is left.
TEST(DesktopPicture, AWriteCutShortLeavesTheFileBefore)
{
    TempDir temp;
    const std::filesystem::path path = temp.Path() / "wallpaper-1.bmp";
    const picture::Pixels small{2, 1, {0xFF102030u, 0xFF405060u}};
    platform::WriteBitmapFile(small, path);
    const std::string before = temp.Read("wallpaper-1.bmp");

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const picture::Pixels large{100, 100, std::vector<std::uint32_t>(100 * 100, 0xFF808080u)};
        try {
            platform::WriteBitmapFile(large, path);
        } catch (const std::runtime_error&) {
            ::_exit(0);
        }
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write cut short was not told";
    EXPECT_EQ(temp.Read("wallpaper-1.bmp"), before);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(path) += ".part"));
}

} // namespace
} // namespace wallturn::test
