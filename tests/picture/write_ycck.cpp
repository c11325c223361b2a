// Writes a JPEG in YCCK, as Adobe's programs store CMYK: libjpeg converts
// the inverted CMYK it is given (255 is no ink) to YCCK and marks the file
// with Adobe's APP14 segment. None of the corpus's other writers makes one.
//
// Usage: write_ycck INPUT.ppm OUTPUT.jpg   (a binary PPM of 8-bit samples)
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <jpeglib.h>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: write_ycck INPUT.ppm OUTPUT.jpg\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::string magic;
    int width = 0;
    int height = 0;
    int maximum = 0;
    in >> magic >> width >> height >> maximum;
    in.get();
    if (magic != "P6" || width < 1 || height < 1 || maximum != 255) {
        std::cerr << "write_ycck: not an 8-bit binary PPM: " << argv[1] << "\n";
        return 1;
    }
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
    // The black ink takes what all three colours share; stored inverted.
    std::vector<unsigned char> cmyk(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (std::size_t i = 0; i * 3 < rgb.size(); ++i) {
        const unsigned r = rgb[3 * i], g = rgb[3 * i + 1], b = rgb[3 * i + 2];
        const unsigned light = std::max({r, g, b});
        const auto left = [light](unsigned c) { return light == 0 ? 0u : (c * 255 + light / 2) / light; };
        cmyk[4 * i] = static_cast<unsigned char>(left(r));
        cmyk[4 * i + 1] = static_cast<unsigned char>(left(g));
        cmyk[4 * i + 2] = static_cast<unsigned char>(left(b));
        cmyk[4 * i + 3] = static_cast<unsigned char>(light);
    }
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) {
        std::cerr << "write_ycck: cannot write " << argv[2] << "\n";
        return 1;
    }
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, JCS_YCCK);
    jpeg_set_quality(&info, 92, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = cmyk.data() + static_cast<std::size_t>(info.next_scanline) * static_cast<std::size_t>(width) * 4;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(out);
    return 0;
}
