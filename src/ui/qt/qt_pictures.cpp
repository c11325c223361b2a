#include "ui/qt/qt_pictures.h"

#include <QFile>

// Q_INIT_RESOURCE must be called outside any namespace.
static void InitPictureResources()
{
    Q_INIT_RESOURCE(wallturn);
}

namespace wallturn::ui {

namespace {

QString ResourcePath(const std::string& name)
{
    // The resources live in a static library, whose initialiser the linker
    // would otherwise drop.
    static const bool initialised = [] {
        InitPictureResources();
        return true;
    }();
    (void)initialised;
    return QStringLiteral(":/pictures/") + QString::fromStdString(name) + QStringLiteral(".xpm");
}

} // namespace

QPixmap ResourcePixmap(const std::string& name)
{
    if (name.empty()) return {};
    const QString path = ResourcePath(name);
    return QFile::exists(path) ? QPixmap(path) : QPixmap();
}

QIcon GlyphIcon(const std::string& name)
{
    QIcon icon;
    const QPixmap normal = ResourcePixmap(name);
    // An unknown name gives a null icon; no greyed picture is looked for.
    if (normal.isNull()) return icon;
    icon.addPixmap(normal, QIcon::Normal);
    const QPixmap greyed = ResourcePixmap(name + "_disabled");
    // For "ok" this is "ok_disabled"; without one, Qt derives the disabled look from the normal
    // picture.
    if (!greyed.isNull()) icon.addPixmap(greyed, QIcon::Disabled);
    return icon;
}

QIcon ProgramIcon()
{
    return QIcon(ResourcePixmap("wallturn"));
}

} // namespace wallturn::ui
