// Build tool: reads the project's pictures (XPM files) and writes them as a
// C++ source of ready pixels, so that the program shows them without parsing
// text at start-up. The XPM files stay the pictures' one source.
//
//   pictures_to_source OUTPUT.cpp NAME=INPUT.xpm...
#include <QFile>
#include <QImage>
#include <QString>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Picture {
    std::string name;
    QImage image;
};

bool IsIdentifierText(const std::string& name)
{
    if (name.empty()) return false;
    for (const char c : name)
        if (!(c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

void WritePixels(std::ofstream& out, const QImage& image)
{
    int inLine = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            char word[16];
            std::snprintf(word, sizeof word, "0x%08xu,", row[x]);
            out << word << (++inLine % 8 == 0 ? "\n" : " ");
        }
    }
    out << "\n";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: pictures_to_source OUTPUT.cpp NAME=INPUT.xpm...\n");
        return 2;
    }
    std::vector<Picture> pictures;
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        if (equals == std::string::npos || !IsIdentifierText(name)) {
            std::fprintf(stderr, "pictures_to_source: %s is not NAME=INPUT.xpm\n", argv[i]);
            return 2;
        }
        const QImage read(QFile::decodeName(argument.substr(equals + 1).c_str()), "XPM");
        if (read.isNull()) {
            std::fprintf(stderr, "pictures_to_source: cannot read %s\n", argument.c_str() + equals + 1);
            return 1;
        }
        // The formats a pixmap is made from without a further conversion
        // step of its own; transparency kept where the picture has it.
        const bool alpha = read.hasAlphaChannel();
        pictures.push_back({name, read.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32)});
    }

    std::ofstream out(argv[1], std::ios::trunc);
    out << "// Written by the build (tools/pictures_to_source.cpp) from the XPM pictures.\n"
           "#include \"ui/qt/embedded_pictures.h\"\n\n"
           "namespace wallturn::ui {\n\nnamespace {\n\n";
    for (const Picture& p : pictures) {
        out << "const std::uint32_t " << p.name << "Pixels[] = {\n";
        WritePixels(out, p.image);
        out << "};\n\n";
    }
    out << "const EmbeddedPicture Pictures[] = {\n";
    for (const Picture& p : pictures)
        out << "    {\"" << p.name << "\", " << p.image.width() << ", " << p.image.height() << ", "
            << (p.image.hasAlphaChannel() ? "true" : "false") << ", " << p.name << "Pixels},\n";
    out << "};\n\n} // namespace\n\n"
           "std::span<const EmbeddedPicture> EmbeddedPictures()\n{\n    return Pictures;\n}\n\n"
           "} // namespace wallturn::ui\n";
    out.close();
    if (!out) {
        std::fprintf(stderr, "pictures_to_source: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
