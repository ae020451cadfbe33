#pragma once
// The lines the command-line programs write to standard error, built once for all of
// them with the program's name as their first word: "PROGRAM: SUBJECT: message:
// reason". A subject (a path, a site, a store) is shown as typed, its control
// characters escaped (ShownPath); "-" names the standard stream it stands for.

#include "file_access.h"
#include "output_file.h"

// Std
#include <string>
#include <string_view>

namespace ortin {

// "PROGRAM: SUBJECT: TEXT" and a line feed.
std::string ProgramLine(std::string_view program, std::string_view subject, std::string_view text);

// An input of no bytes at all: "в файле нет ни одного байта"; for "-", "на
// стандартном вводе нет ни одного байта".
std::string_view NoBytesText(std::string_view typed);

// An archive that could not be read: the window's "Архив не удается открыть" and
// the reason ("нет такого файла", ...).
std::string CannotOpenText(FileFailure reason);

// The output `target` ("-": standard output) could not be written or created, and why.
std::string WriteFailedLine(std::string_view program, std::string_view target, WriteFailure reason);
// The output folder could not be created, and why.
std::string FolderFailedLine(std::string_view program, std::string_view folder, WriteFailure reason);

// A wrong command line: "PROGRAM: MESSAGE", then the program's short help.
std::string UsageLines(std::string_view program, std::string_view message, std::string_view shortHelp);

}  // namespace ortin
