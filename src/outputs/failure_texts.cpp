/*
 * Maps each read or write failure to a short Russian phrase that callers can put into a longer
 * message. The returned views point at string literals, so they stay valid for as long as the
 * program runs.
 */
#include "failure_texts.h"

namespace ortin {

std::string_view FailureReasonText(FileFailure reason)
{
    switch (reason) {
    case FileFailure::NotFound:
        return "нет такого файла";
    case FileFailure::IsDirectory:
        return "это каталог";
    case FileFailure::NotRegular:
        return "не обычный файл";
    case FileFailure::NoPermission:
        return "нет прав на чтение";
    case FileFailure::ReadError:
        return "ошибка чтения";
    // None leaves the switch for the empty return. As there is no default, a compiler that checks
    // enum switches can point out a new reason without a text.
    case FileFailure::None:
        break;
    }
    return {};
}

std::string_view WriteFailureText(WriteFailure reason)
{
    switch (reason) {
    case WriteFailure::DiskFull:
        return "диск заполнен";
    case WriteFailure::NoPermission:
        return "нет прав на запись";
    case WriteFailure::NoFolder:
        return "нет такой папки";
    case WriteFailure::IsFolder:
        return "это папка";
    case WriteFailure::NotAFolder:
        return "на пути файл, а не папка";
    case WriteFailure::ClosedPipe:
        return "канал закрыт";
    case WriteFailure::Other:
        return "ошибка записи";
    case WriteFailure::None:
        break;
    }
    return {};
}

}  // namespace ortin
