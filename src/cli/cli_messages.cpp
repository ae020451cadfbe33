#include "cli_messages.h"

#include "archive_layout.h"

namespace ortin::cli {

namespace {

std::string line(std::string_view typed, std::string_view text)
{
    std::string out(kProgramPrefix);
    out += typed;
    out += ": ";
    out += text;
    out += '\n';
    return out;
}

std::string targetName(const std::string& target)
{
    return target == kStandardStream ? std::string("стандартный вывод") : target;
}

}  // namespace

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
    case FileFailure::None:
        break;
    }
    return {};
}

std::string FileFailureLine(const std::string& typed, ViewMessage message, FileFailure reason)
{
    std::string text(MessageText(message));
    if (reason != FileFailure::None) {
        text += ": ";
        text += FailureReasonText(reason);
    }
    return line(typed, text);
}

std::string ShortFileLine(const std::string& typed, std::uint64_t fileBytes)
{
    return line(typed, "файл короче архива: " + std::to_string(fileBytes) + " байт из " + std::to_string(kFileBytes)
                           + ", недостающие байты считаются нулевыми");
}

std::string NoOverlapLine(const std::string& typed, const std::string& previousTyped)
{
    return line(typed, "не перекрывается с " + previousTyped + ", выводится весь архив");
}

std::string NothingNewLine(const std::string& typed, const std::string& previousTyped)
{
    return line(typed, "новых записей после " + previousTyped + " нет");
}

std::string ReplacedCharactersLine(const std::string& typed, std::size_t count)
{
    return line(typed, "знаков, которых нет в cp1251, заменено на «?»: " + std::to_string(count));
}

std::string OutputIsArchiveLine(const std::string& typed, const std::string& target)
{
    return line(typed, target + " - файл архива, он не перезаписывается");
}

std::string CannotProcessLine(const std::string& typed) { return line(typed, "не удается обработать файл"); }

std::string WriteFailedLine(const std::string& target)
{
    return std::string(kProgramPrefix) + "не удается записать " + targetName(target) + '\n';
}

std::string FolderFailedLine(const std::string& folder)
{
    return std::string(kProgramPrefix) + "не удается создать папку " + folder + '\n';
}

std::string UsageLines(const std::string& message, std::string_view shortHelp)
{
    std::string out(kProgramPrefix);
    out += message;
    out += '\n';
    out += shortHelp;
    return out;
}

}  // namespace ortin::cli
