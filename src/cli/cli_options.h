#pragma once
// The command line of ortin4report: what the user asked for, read and checked.
// Every message is Russian; the caller prints it with the short help and exits 2.

#include "output_formats.h"

// Std
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ortin::cli {

enum class Selection {
    WholeArchive,  // default: the whole archive, newest block first
    Block,         // --block N: the plain view of block N
    Entry,         // --entry N: the entry-number selection
    Date,          // --date DD.MM.YY: the block found by the date search
    Since,         // --since PREVIOUS.dat: the records added since an earlier readout
    Check,         // --check: the integrity summary (text or json)
};

struct CliOptions {
    // As given, in order; "-" is standard input. Empty only when FilesFrom is given.
    std::vector<std::string> Archives;
    std::optional<std::string> FilesFrom;  // --files-from: a list of archives, one a line; "-" standard input
    Selection Mode = Selection::WholeArchive;
    std::int32_t Block = 1;             // 1..kBlockCount
    std::int32_t Entry = 1;             // kFirstEntryNumber..kLastEntryNumber
    std::string Date;                   // "DD.MM.YY", a day of the calendar (ParseShortDate)
    std::string PreviousArchive;        // --since; "-" is standard input
    OutputFormat Format = OutputFormat::Text;
    OutputEncoding Encoding = OutputEncoding::Utf8;
    bool Bom = false;                   // csv in UTF-8 only
    std::optional<std::string> Output;  // -o: a file, a folder for one output per input, "-" standard output
};

struct ParsedCommandLine {
    enum class Kind { Run, Help, Version, UsageError };
    Kind Outcome = Kind::UsageError;
    CliOptions Options;
    std::string Error;  // Russian, for UsageError
};

// Reads the arguments that follow the program name. "-h" or "--help" anywhere before
// "--" wins over everything else, a wrong line too, then "--version"; "--" ends the
// options. An option given more than once takes its last value. Any other fault of
// the line is a UsageError, told in the words of the option it concerns: an unknown
// option, a missing value, a value out of range (also when the value taken is an
// archive's name, as in "--block a.dat"), options that do not go together; only then
// a line without any archive. The options --block, --entry, --date, --since and
// --check exclude one another; --check writes text or json; --bom needs csv in UTF-8;
// json is always UTF-8; standard input ("-") can be read only once, by an archive,
// --since or --files-from. On Windows a path given to -o may not hold a double quote
// (a backslash before a closing quote, "D:\out\", leaves one there).
// Whether -o names a folder is not decided here (see output_sink.h).
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);

// The full Russian help (--help; on Windows with Windows examples) and the short one
// printed after a usage error.
std::string_view HelpText();
std::string_view ShortHelpText();
// "ortin4report" and the program's version, for --version.
std::string VersionText();

}  // namespace ortin::cli
