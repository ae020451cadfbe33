#pragma once
// The core's texts are UTF-8; the widgets take QString.

#include <QString>

#include <string_view>

namespace ortin {

inline QString ToQString(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace ortin
