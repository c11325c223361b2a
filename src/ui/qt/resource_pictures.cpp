/*
 * Turns the program's embedded 32-bit pixels into Qt pixmaps and icons, found by exact,
 * case-sensitive name; an unknown name gives a null result, not an error.
 */
#include "ui/qt/resource_pictures.h"

#include <QImage>

#include "ui/qt/embedded_pictures.h"

namespace wallturn::ui {

QPixmap ResourcePixmap(const std::string& name)
{
    for (const EmbeddedPicture& picture : EmbeddedPictures()) {
        if (name != picture.name) continue;
        // The pixels are static: the image reads them where they are.
        const QImage image(reinterpret_cast<const uchar*>(picture.pixels), picture.width, picture.height,
                           static_cast<qsizetype>(picture.width) * 4,
                           picture.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        return QPixmap::fromImage(image);
    }
    return {};
}

QIcon GlyphIcon(const std::string& name)
{
    QIcon icon;
    const QPixmap normal = ResourcePixmap(name);
    // Without the normal picture the icon stays null, even if a greyed one exists.
    if (normal.isNull()) return icon;
    icon.addPixmap(normal, QIcon::Normal);
    const QPixmap greyed = ResourcePixmap(name + "_disabled");
    // For "ok" this is "ok_disabled"; when it is missing, Qt greys the normal pixmap itself.
    if (!greyed.isNull()) icon.addPixmap(greyed, QIcon::Disabled);
    return icon;
}

QIcon ProgramIcon()
{
    return QIcon(ResourcePixmap("wallturn"));
}

} // namespace wallturn::ui
