/*
 * Composes the Russian diagnostic lines of the command-line run and returns them as strings;
 * printing and the exit status are left to the caller. Most functions build only the text after
 * the path and pass it to line(), which adds the program name and the typed path through
 * ProgramLine. The write, folder and usage lines go straight to the shared ortin functions with
 * the same program name. No state is kept between calls.
 */
#include "cli_messages.h"

#include "archive_layout.h"
#include "program_messages.h"

namespace ortin::cli {

namespace {

constexpr std::string_view kPreviousReadout = "прежнее считывание (--since): ";
constexpr std::string_view kFileList = "список файлов (--files-from)";

constexpr std::string_view kProgram = "ortin4report";

// `typed` is handed on as it came, while a second path inside `text` has to pass through ShownPath
// at the call.
std::string line(std::string_view typed, std::string_view text) { return ProgramLine(kProgram, typed, text); }

}  // namespace

std::string FileFailureLine(const std::string& typed, ViewMessage message, FileFailure reason)
{
    // CannotOpenText takes the reason itself, so this case skips the joining below.
    if (message == ViewMessage::CannotOpen)
        return line(typed, CannotOpenText(reason));
    std::string text(MessageText(message));
    // With no reason the message stands alone, without a dangling ": ".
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

std::string EmptyInputLine(const std::string& typed) { return line(typed, NoBytesText(typed)); }

std::string NoOverlapLine(const std::string& typed, const std::string& previousTyped)
{
    return line(typed, "не перекрывается с " + ShownPath(previousTyped) + ", выводится весь архив");
}

// sinceReadout picks this line over NoOverlapLine when the overlap search succeeds only with the
// two rings swapped and then finds new records.
std::string PreviousIsNewerLine(const std::string& typed, const std::string& previousTyped)
{
    return line(typed, "прежнее считывание " + ShownPath(previousTyped)
                           + " новее этого архива (файлы перепутаны местами?), выводится весь архив");
}

std::string NothingNewLine(const std::string& typed, const std::string& previousTyped)
{
    return line(typed, "новых записей после " + ShownPath(previousTyped) + " нет");
}

std::string PreviousFailureLine(const std::string& previousTyped, ViewMessage message, FileFailure reason)
{
    // The line opens with the previous readout's path, so this prefix tells the user which role
    // that file plays.
    std::string text(kPreviousReadout);
    text += MessageText(message);
    if (reason != FileFailure::None) {
        text += ": ";
        text += FailureReasonText(reason);
    }
    return line(previousTyped, text);
}

std::string PreviousEmptyLine(const std::string& previousTyped)
{
    return line(previousTyped, std::string(kPreviousReadout) + std::string(NoBytesText(previousTyped)));
}

std::string ListFailureLine(const std::string& list, FileFailure reason)
{
    return line(list, std::string(kFileList) + " не удается прочитать: " + std::string(FailureReasonText(reason)));
}

std::string EmptyListLine(const std::string& list)
{
    return line(list, "в списке файлов (--files-from) нет ни одного имени файла");
}

std::string RenamedOutputLine(const std::string& typed, const std::string& ownName, const std::string& name)
{
    // The name actually used comes first, the wanted one second: for a/x.dat and b/x.dat as text,
    // both want x.txt.
    return line(typed, "записан в " + ShownPath(name) + ": имя " + ShownPath(ownName) + " занято другим архивом");
}

std::string ReplacedCharactersLine(const std::string& typed, std::size_t count)
{
    return line(typed, "знаков, которых нет в cp1251, заменено на «?»: " + std::to_string(count));
}

std::string OutputIsArchiveLine(const std::string& typed, const std::string& target)
{
    return line(typed, ShownPath(target) + " - файл архива, он не перезаписывается");
}

std::string CannotProcessLine(const std::string& typed) { return line(typed, "не удается обработать файл"); }

std::string WriteFailedLine(const std::string& target, WriteFailure reason)
{
    return ortin::WriteFailedLine(kProgram, target, reason);
}

std::string FolderFailedLine(const std::string& folder, WriteFailure reason)
{
    return ortin::FolderFailedLine(kProgram, folder, reason);
}

std::string UsageLines(const std::string& message, std::string_view shortHelp)
{
    // Without ortin:: the name would find this two-parameter function, which hides the
    // three-parameter one, and the call would not compile.
    return ortin::UsageLines(kProgram, message, shortHelp);
}

}  // namespace ortin::cli
