#pragma once
// The lines ortin4report writes to standard error: every one starts with
// "ortin4report: ", names a path as the user typed it (shown by ShownPath), and keeps
// the window's own message where there is one, with the reason after it:
// "ortin4report: PATH: message: reason".

#include "failure_texts.h"
#include "file_access.h"
#include "output_file.h"
#include "shown_path.h"
#include "view_messages.h"

// Std
#include <cstdint>
#include <string>
#include <string_view>

namespace ortin::cli {

// The name of standard input and output on the command line.
inline constexpr std::string_view kStandardStream = "-";

// "ortin4report: a.dat: Архив не удается открыть: нет такого файла"; without the
// reason when it is None.
std::string FileFailureLine(const std::string& typed, ViewMessage message, FileFailure reason = FileFailure::None);

// A file shorter than the ring and its write position: documented as the window does.
std::string ShortFileLine(const std::string& typed, std::uint64_t fileBytes);

// An input of no bytes at all (a file, or standard input): not documented.
std::string EmptyInputLine(const std::string& typed);

// --since's notices about the previous readout `previousTyped`.
std::string NoOverlapLine(const std::string& typed, const std::string& previousTyped);
std::string PreviousIsNewerLine(const std::string& typed, const std::string& previousTyped);
std::string NothingNewLine(const std::string& typed, const std::string& previousTyped);
// The previous readout could not be read (the window's message and the reason), or
// holds no bytes: the run stops.
std::string PreviousFailureLine(const std::string& previousTyped, ViewMessage message, FileFailure reason);
std::string PreviousEmptyLine(const std::string& previousTyped);

// The list of --files-from could not be read, or names no file.
std::string ListFailureLine(const std::string& list, FileFailure reason);
std::string EmptyListLine(const std::string& list);

// In an output folder, the document of `typed` went to `name`, as `ownName` is
// another input's.
std::string RenamedOutputLine(const std::string& typed, const std::string& ownName, const std::string& name);

// cp1251 could not hold `count` characters of the output of `typed`.
std::string ReplacedCharactersLine(const std::string& typed, std::size_t count);

// An output for `typed` would be written over one of the archives.
std::string OutputIsArchiveLine(const std::string& typed, const std::string& target);

// The work on `typed` failed for want of memory or a converter.
std::string CannotProcessLine(const std::string& typed);

// The output `target` ("-" for standard output) could not be written or created,
// or the output folder could not be created, and why.
std::string WriteFailedLine(const std::string& target, WriteFailure reason);
std::string FolderFailedLine(const std::string& folder, WriteFailure reason);

// A wrong command line: the message, then the short help.
std::string UsageLines(const std::string& message, std::string_view shortHelp);

}  // namespace ortin::cli
