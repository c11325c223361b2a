// One verdict for every file of the bitmap corpus, the same from the reader,
// from the preview and from a desktop change, on each build: what previews
// is what applies, and what one refuses all refuse.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "controls/image_picture.h"
#include "core/errors.h"
#include "picture/picture.h"
#include "picture/run_length_files.h"
#include "picture/verdict_surfaces.h"
#include "support/bitmap_files.h"
#include "support/shared_corpus.h"
#include "support/temp_dir.h"

namespace {

using wallturn::picture::Verdict;

// Whether each file is a picture Wallturn shows; every file of the corpus
// is here, so a new one cannot pass unjudged.
const std::map<std::string, bool>& Table()
{
    static const std::map<std::string, bool> table = {
        // Broken: shown where the damage leaves a picture to show.
        {"b/badbitcount.bmp", false},   // 30000 bits a pixel
        {"b/badbitssize.bmp", true},    // a wrong image size field, unused
        {"b/baddens1.bmp", true},       // a wrong density, unused
        {"b/baddens2.bmp", true},
        {"b/badfilesize.bmp", true},    // a wrong file size field, unused
        {"b/badheadersize.bmp", false}, // no header is 66 bytes
        {"b/badpalettesize.bmp", true}, // the colour count is taken as 256
        {"b/badplanes.bmp", false},     // 30000 planes
        {"b/badrle.bmp", true},         // runs beyond the rows are cut off
        {"b/badrle4.bmp", true},
        {"b/badrle4bis.bmp", true},
        {"b/badrle4ter.bmp", true},
        {"b/badrlebis.bmp", true},
        {"b/badrleter.bmp", true},
        {"b/badwidth.bmp", false},      // negative width
        {"b/pal8badindex.bmp", true},   // indices beyond the table are black
        {"b/reallybig.bmp", false},     // 3000000 x 2000000
        {"b/rgb16-880.bmp", true},      // odd masks, read as they are
        {"b/rletopdown.bmp", false},    // run lengths cannot be top-down
        {"b/shortfile.bmp", false},     // rows missing
        // Good: all of them.
        {"g/pal1.bmp", true}, {"g/pal1bg.bmp", true}, {"g/pal1wb.bmp", true}, {"g/pal4.bmp", true},
        {"g/pal4gs.bmp", true}, {"g/pal4rle.bmp", true}, {"g/pal8-0.bmp", true}, {"g/pal8.bmp", true},
        {"g/pal8gs.bmp", true}, {"g/pal8nonsquare.bmp", true}, {"g/pal8os2.bmp", true}, {"g/pal8rle.bmp", true},
        {"g/pal8topdown.bmp", true}, {"g/pal8v4.bmp", true}, {"g/pal8v5.bmp", true}, {"g/pal8w124.bmp", true},
        {"g/pal8w125.bmp", true}, {"g/pal8w126.bmp", true}, {"g/rgb16-565.bmp", true}, {"g/rgb16-565pal.bmp", true},
        {"g/rgb16.bmp", true}, {"g/rgb16bfdef.bmp", true}, {"g/rgb24.bmp", true}, {"g/rgb24pal.bmp", true},
        {"g/rgb32.bmp", true}, {"g/rgb32bf.bmp", true}, {"g/rgb32bfdef.bmp", true},
        // Questionable: shown unless they need another format's decoder.
        {"q/pal1huffmsb.bmp", false}, // Huffman coding
        {"q/pal1p1.bmp", true}, {"q/pal2.bmp", true}, {"q/pal2color.bmp", true}, {"q/pal4rlecut.bmp", true},
        {"q/pal4rletrns.bmp", true}, {"q/pal8offs.bmp", true}, {"q/pal8os2-hs.bmp", true},
        {"q/pal8os2-sz.bmp", true}, {"q/pal8os2sp.bmp", true}, {"q/pal8os2v2-16.bmp", true},
        {"q/pal8os2v2-40sz.bmp", true}, {"q/pal8os2v2-sz.bmp", true}, {"q/pal8os2v2.bmp", true},
        {"q/pal8oversizepal.bmp", true}, {"q/pal8rlecut.bmp", true}, {"q/pal8rletrns.bmp", true},
        {"q/rgb16-231.bmp", true}, {"q/rgb16-3103.bmp", true}, {"q/rgb16faketrns.bmp", true},
        {"q/rgb24jpeg.bmp", false},   // a JPEG inside
        {"q/rgb24largepal.bmp", true}, {"q/rgb24lprof.bmp", true},
        {"q/rgb24png.bmp", false},    // a PNG inside
        {"q/rgb24rle24.bmp", false},  // 24-bit run lengths
        {"q/rgb32-111110.bmp", true}, {"q/rgb32-7187.bmp", true}, {"q/rgb32-xbgr.bmp", true},
        {"q/rgb32fakealpha.bmp", true}, {"q/rgb32h52.bmp", true}, {"q/rgba16-1924.bmp", true},
        {"q/rgba16-4444.bmp", true}, {"q/rgba16-5551.bmp", true}, {"q/rgba32-1.bmp", true},
        {"q/rgba32-1010102.bmp", true}, {"q/rgba32-2.bmp", true}, {"q/rgba32-61754.bmp", true},
        {"q/rgba32-81284.bmp", true}, {"q/rgba32abf.bmp", true}, {"q/rgba32h56.bmp", true},
        {"q/rgba64.bmp", false},      // 64 bits a pixel
        // An OS/2 bitmap array, not a bitmap.
        {"x/ba-bm.bmp", false},
    };
    return table;
}

// Whether the preview shows a picture; false when it refuses the file for
// any reason (an empty file shows nothing and is no picture either).
bool PreviewShows(const std::string& path)
{
    wallturn::controls::TPicture picture(wallturn::test::ToolkitPictures(), wallturn::test::Delimiters());
    picture.TargetSize = [] { return wallturn::controls::PictureSize{267, 200}; };
    try {
        picture.LoadFromFile(path);
    } catch (const wallturn::core::EInvalidGraphic&) {
        return false;
    } catch (const wallturn::core::EFOpenError&) {
        return false;
    } catch (const wallturn::core::EReadError&) {
        return false;
    }
    return !picture.Empty();
}

TEST(Verdicts, EveryCorpusFileIsJudgedAlikeByTheReaderThePreviewAndTheDesktop)
{
    WALLTURN_REQUIRE_BITMAP_SUITE();
    int files = 0;
    for (const char* folder : {"b", "g", "q", "x"}) {
        for (const auto& path : wallturn::test::SuiteFiles(folder)) {
            const std::string name = std::string(folder) + "/" + path.filename().string();
            SCOPED_TRACE(name);
            const auto row = Table().find(name);
            ASSERT_NE(row, Table().end()) << "not in the table";
            const bool shown = row->second;
            const Verdict verdict = wallturn::picture::Read(path.string(), wallturn::test::Delimiters(), nullptr).verdict;
            EXPECT_EQ(verdict, shown ? Verdict::Picture : Verdict::NotAPicture);
            if (!shown) {
                wallturn::controls::TPicture picture(wallturn::test::ToolkitPictures(), wallturn::test::Delimiters());
                try {
                    picture.LoadFromFile(path.string());
                    ADD_FAILURE() << "previewed";
                } catch (const wallturn::core::EInvalidGraphic& e) {
                    EXPECT_EQ(e.Message(), "Bitmap image is not valid") << "one reason text for all";
                }
            }
            EXPECT_EQ(PreviewShows(path.string()), shown);
            EXPECT_EQ(wallturn::test::DesktopTakes(path.string()), shown);
            ++files;
        }
    }
    EXPECT_EQ(files, static_cast<int>(Table().size()));
}

// Files a user may have in the image folder that no bitmap suite holds.
struct MadeFile {
    const char* label;
    std::function<std::string(const wallturn::test::TempDir&)> make; // returns the path
};

TEST(Verdicts, FilesThatAreNoPictureAreRefusedByThePreviewAndTheDesktopAlike)
{
    using wallturn::test::MakeBitmap;
    const std::vector<MadeFile> files = {
        {"png_named_bmp", [](const auto& d) { return d.Write("x.bmp", "\x89PNG\r\n\x1a\n" + std::string(200, '\0')).string(); }},
        {"bitmap_named_png", [](const auto& d) { return d.Write("x.png", MakeBitmap()).string(); }},
        {"text_named_bmp", [](const auto& d) { return d.Write("notes.bmp", "not a picture").string(); }},
        {"empty", [](const auto& d) { return d.Write("empty.bmp", "").string(); }},
        {"cut_short", [](const auto& d) { return d.Write("cut.bmp", MakeBitmap().substr(0, 10)).string(); }},
        {"missing", [](const auto& d) { return (d.Path() / "gone.bmp").string(); }},
        {"folder", [](const auto& d) {
             std::filesystem::create_directory(d.Path() / "folder.bmp");
             return (d.Path() / "folder.bmp").string();
         }},
    };
    wallturn::test::TempDir dir;
    for (const MadeFile& file : files) {
        SCOPED_TRACE(file.label);
        const std::string path = file.make(dir);
        EXPECT_NE(wallturn::picture::Read(path, wallturn::test::Delimiters(), nullptr).verdict, Verdict::Picture);
        EXPECT_FALSE(PreviewShows(path));
        EXPECT_FALSE(wallturn::test::DesktopTakes(path));
    }
    // And the same folder's bitmap is taken by all.
    const std::string bitmap = dir.Write("sea.bmp", MakeBitmap()).string();
    EXPECT_TRUE(PreviewShows(bitmap));
    EXPECT_TRUE(wallturn::test::DesktopTakes(bitmap));
}

// A current picture whose deltas run 2.2 billion pixels past its row's end
// (34 MB, made here), as the preview reads it at start and every change to
// it reads it: a picture to all three, whose run after the deltas draws
// nothing (the pixels are checked in the reader's own tests).
TEST(Verdicts, RunLengthsMovingFarPastTheRowAreAPictureToAll)
{
    using wallturn::test::DeltasRight;
    const std::string data = DeltasRight(wallturn::test::DeltasPastTheIntRange) + std::string("\x01\x03\x00\x01", 4);
    wallturn::test::TempDir dir;
    const std::string path = dir.Write("far.bmp", wallturn::test::RunLengthBitmap(8, 16, 16, data)).string();
    EXPECT_EQ(wallturn::picture::Read(path, wallturn::test::Delimiters(), nullptr).verdict, Verdict::Picture);
    EXPECT_TRUE(PreviewShows(path));
    EXPECT_TRUE(wallturn::test::DesktopTakes(path));
}

} // namespace
