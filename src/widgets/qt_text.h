#pragma once
// The core's texts are UTF-8; the widgets take QString.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string>
#include <string_view>

namespace ortin {

inline QString ToQString(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// A path as the core takes it: the file system's own bytes, on Windows UTF-8 (the
// core's file layer turns that into the system's wide names).
inline std::string CorePathOf(const QString& path)
{
#ifdef _WIN32
    return path.toStdString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}

// A text of the core that holds a path (a file name, a caption naming the file).
inline QString ToQStringFromCorePath(std::string_view text)
{
#ifdef _WIN32
    return ToQString(text);
#else
    return QFile::decodeName(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
#endif
}

}  // namespace ortin
