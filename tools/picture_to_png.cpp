// Build tool: writes one of the project's pictures (an XPM file) as a PNG, the
// format icon themes expect.
//
//   picture_to_png INPUT.xpm OUTPUT.png
#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: picture_to_png INPUT.xpm OUTPUT.png\n");
        return 2;
    }
    const QImage picture(QString::fromLocal8Bit(argv[1]));
    if (picture.isNull()) {
        std::fprintf(stderr, "picture_to_png: cannot read %s\n", argv[1]);
        return 1;
    }
    if (!picture.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "picture_to_png: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
