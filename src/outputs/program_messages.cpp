/*
 * Builds the standard-error texts as strings and prints nothing itself. Lines about a subject go
 * through ProgramLine, which escapes the subject and ends the line, while NoBytesText and
 * CannotOpenText return bare text without a program name or line feed.
 */
#include "program_messages.h"

#include "failure_texts.h"

// lib
#include "shown_path.h"
#include "view_messages.h"

namespace ortin {

namespace {

constexpr std::string_view kStandardStream = "-";

}  // namespace

std::string ProgramLine(std::string_view program, std::string_view subject, std::string_view text)
{
    std::string line(program);
    line += ": ";
    line += ShownPath(subject);
    line += ": ";
    line += text;
    line += '\n';
    return line;
}

std::string_view NoBytesText(std::string_view typed)
{
    return typed == kStandardStream ? "на стандартном вводе нет ни одного байта" : "в файле нет ни одного байта";
}

std::string CannotOpenText(FileFailure reason)
{
    std::string text(MessageText(ViewMessage::CannotOpen));
    // With no reason given the text stops after the message, leaving no trailing colon.
    if (reason != FileFailure::None) {
        text += ": ";
        text += FailureReasonText(reason);
    }
    return text;
}

std::string WriteFailedLine(std::string_view program, std::string_view target, WriteFailure reason)
{
    // Only an exact "-" is swapped, so "./-" is still shown as a path.
    return ProgramLine(program, target == kStandardStream ? "стандартный вывод" : target,
                       "не удается записать: " + std::string(WriteFailureText(reason)));
}

std::string FolderFailedLine(std::string_view program, std::string_view folder, WriteFailure reason)
{
    return ProgramLine(program, folder, "не удается создать папку: " + std::string(WriteFailureText(reason)));
}

// No line feed is added after shortHelp, so it has to end with its own.
std::string UsageLines(std::string_view program, std::string_view message, std::string_view shortHelp)
{
    std::string lines(program);
    lines += ": ";
    lines += message;
    lines += '\n';
    lines += shortHelp;
    return lines;
}

}  // namespace ortin
