#pragma once
// The lines ortin4report writes to standard error: every one starts with
// "ortin4report: ", names a path as the user typed it, and keeps the window's own
// message where there is one, with the reason after it.

#include "file_access.h"
#include "view_messages.h"

// Std
#include <cstdint>
#include <string>
#include <string_view>

namespace ortin::cli {

inline constexpr std::string_view kProgramPrefix = "ortin4report: ";
// The name of standard input and output on the command line.
inline constexpr std::string_view kStandardStream = "-";

// "нет такого файла", "это каталог", "не обычный файл", "нет прав на чтение",
// "ошибка чтения"; empty for None.
std::string_view FailureReasonText(FileFailure reason);

// "ortin4report: a.dat: Архив не удается открыть: нет такого файла"; without the
// reason when it is None.
std::string FileFailureLine(const std::string& typed, ViewMessage message, FileFailure reason = FileFailure::None);

// A file shorter than the ring and its write position: documented as the window does.
std::string ShortFileLine(const std::string& typed, std::uint64_t fileBytes);

// --since's notices about the previous readout `previousTyped`.
std::string NoOverlapLine(const std::string& typed, const std::string& previousTyped);
std::string NothingNewLine(const std::string& typed, const std::string& previousTyped);

// cp1251 could not hold `count` characters of the output of `typed`.
std::string ReplacedCharactersLine(const std::string& typed, std::size_t count);

// An output for `typed` would be written over one of the archives.
std::string OutputIsArchiveLine(const std::string& typed, const std::string& target);

// The work on `typed` failed for want of memory or a converter.
std::string CannotProcessLine(const std::string& typed);

// The output `target` ("-" for standard output) could not be written or created.
std::string WriteFailedLine(const std::string& target);
std::string FolderFailedLine(const std::string& folder);

// A wrong command line: the message, then the short help.
std::string UsageLines(const std::string& message, std::string_view shortHelp);

}  // namespace ortin::cli
