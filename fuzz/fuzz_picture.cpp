// The preview's load-from-file over any file that can sit in the image
// directory under a ".bmp" name: the header checks of the picture control and
// the decoding by Qt's image reader, as the program runs them.
//
// The input is the whole file. Inputs of odd size are decoded to a fixed
// preview size, even ones at the file's own size. Checks, for every input:
// - the load succeeds or fails with one of the program's own errors (an
//   invalid picture, a short file), never with anything else;
// - a picture that loads has a sane size (and exactly the preview size when
//   one was asked for) and, when indexed, a colour for every pixel's index;
//   one that fails leaves the previous picture in place.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include <QImage>
#include <QtGlobal>

#include "controls/picture.h"
#include "core/errors.h"
#include "ui/qt/qt_picture_decoder.h"

namespace {

using wallturn::controls::PictureSize;
using wallturn::controls::TPicture;

constexpr PictureSize PreviewSize{97, 61};

// A 1 x 1 bitmap, 24 bits a pixel: what the picture holds before each load.
constexpr unsigned char PreviousPicture[] = {
    'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                         // file header
    40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 4, 0, 0, 0, // information header
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                         //
    0x10, 0x20, 0x30, 0,                                                    // the one pixel
};

void Require(bool condition)
{
    if (!condition) std::abort();
}

void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

struct Files {
    std::string folder;
    std::string previous;
    std::string input;
};

bool WriteFile(const std::string& path, const unsigned char* data, std::size_t size)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    const bool written = std::fwrite(data, 1, size, out) == size;
    return std::fclose(out) == 0 && written;
}

const Files& WorkFiles()
{
    static const Files files = [] {
        // Memory-backed where the system has it: the file is rewritten for
        // every input.
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string folder = (base / "wallturn-fuzz-picture-XXXXXX").string();
        if (!mkdtemp(folder.data())) std::abort();
        Files made{folder, folder + "/previous.bmp", folder + "/input.bmp"};
        if (!WriteFile(made.previous, PreviousPicture, sizeof PreviousPicture)) std::abort();
        return made;
    }();
    // libFuzzer ends a timed run with exit(); a crash leaves the folder for
    // the inspection of the finding.
    static const int cleanup = std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(WorkFiles().folder, ignored);
    });
    static_cast<void>(cleanup);
    return files;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qInstallMessageHandler(Quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Files& files = WorkFiles();
    if (!WriteFile(files.input, data, size)) std::abort();

    wallturn::ui::QtPictureDecoder decoder;
    TPicture picture(decoder, "/");
    const std::optional<PictureSize> target = size % 2 == 1 ? std::optional(PreviewSize) : std::nullopt;
    picture.TargetSize = [&] { return target; };
    picture.LoadFromFile(files.previous);
    const wallturn::controls::ToolkitPicture* previous = picture.Graphic();
    Require(previous != nullptr);

    try {
        picture.LoadFromFile(files.input);
    } catch (const wallturn::core::EInvalidGraphic& error) {
        Require(error.Message() == "Bitmap image is not valid");
        Require(picture.Graphic() == previous);
        return 0;
    } catch (const wallturn::core::EReadError& error) {
        Require(error.Message() == "Stream read error");
        Require(size >= 1 && size < 14);
        Require(picture.Graphic() == previous);
        return 0;
    }
    if (size == 0) {
        Require(picture.Empty());
        return 0;
    }
    Require(!picture.Empty());
    if (target) {
        Require(picture.Width() == target->width && picture.Height() == target->height);
    } else {
        Require(picture.Width() >= 1 && picture.Width() <= wallturn::controls::MaxPictureSide);
        Require(picture.Height() >= 1 && picture.Height() <= wallturn::controls::MaxPictureSide);
        // An indexed picture has a colour for every index its pixels hold:
        // drawing one beyond the palette reads past its end.
        const QImage* image = wallturn::ui::QtImageOf(picture.Graphic());
        Require(image != nullptr);
        if (image->format() == QImage::Format_Indexed8) {
            unsigned char highest = 0;
            for (int y = 0; y < image->height(); ++y) {
                const uchar* row = image->constScanLine(y);
                highest = std::max(highest, *std::max_element(row, row + image->width()));
            }
            Require(image->colorCount() > highest);
        } else if (image->colorCount() > 0) {
            Require(image->colorCount() >= 2); // the 1-bit formats
        }
    }
    return 0;
}
