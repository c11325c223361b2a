#pragma once
// The program holds its texts as 8-bit strings; on Linux they are UTF-8, and
// paths are the bytes the file system holds. These convert at the edge to Qt.
#include <string>

#include <QFile>
#include <QString>

namespace wallturn::ui {

inline QString ToQt(const std::string& text)
{
    return QString::fromStdString(text);
}

inline std::string FromQt(const QString& text)
{
    return text.toStdString();
}

// Paths keep the bytes of names that are not valid in the locale's encoding.
inline QString PathToQt(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

inline std::string PathFromQt(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace wallturn::ui
