#pragma once
// The command line of ortin4history: a subcommand and its options, read and checked.
// Every message is Russian; the caller prints it with the short help and exits 2.

#include "history_store.h"
#include "output_formats.h"

// Std
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ortin::historycli {

enum class Command { Add, Sites, Readouts, Report, Export, Verify, Init, CopyStore };
// The outputs' forms and encodings, as ortin4report names them.
using Format = OutputFormat;
using Encoding = OutputEncoding;

struct HistoryOptions {
    Command What = Command::Sites;
    std::string Store;               // --store; empty: the environment's or the default
    std::string Site;                // --site (add, readouts, report, export)
    std::vector<std::string> Files;  // add: the readouts as given; "-" is standard input
    history::HistoryFilter Filter;   // report: --from, --to (as YYYYMMDD), --entry, --kind
    std::string FromText;            // --from and --to as typed, for the caption
    std::string ToText;
    Format OutputFormat = Format::Text;
    Encoding OutputEncoding = Encoding::Utf8;
    std::optional<std::string> Output;  // -o: report into a file ("-" standard output); export: the folder
    bool Force = false;              // export --force: files of the same names in the folder are replaced
    std::string CopyTo;              // copy-store --to: the store the readouts are copied into
};

struct ParsedHistoryLine {
    enum class Kind { Run, Help, Version, UsageError };
    Kind Outcome = Kind::UsageError;
    HistoryOptions Options;
    std::string Error;  // Russian, for UsageError
};

// The kind of entry named by its word in the table ("вход", "ФБ", "реле"); none for
// any other word.
std::optional<EntryKind> EntryKindNamed(std::string_view word);

// Reads the arguments after the program's name. --help (-h) anywhere before "--"
// wins over everything else, then --version; "--" ends the options (the words after
// it are files). A subcommand is required, and an unknown word in its place is named;
// options that the subcommand does not take, a missing --site or one that
// SiteNameProblem refuses, a --store or --to that StoreTextProblem refuses, a date
// not of the form "DD.MM.YY" or not a day of the calendar (20YY), an entry outside
// 1..255, a --kind other than "вход", "ФБ", "реле", --from after --to are usage
// errors. --store may stand before or after the subcommand.
ParsedHistoryLine ParseHistoryCommandLine(const std::vector<std::string>& args);

std::string_view HistoryHelpText();
std::string_view HistoryShortHelpText();
std::string HistoryVersionText();

}  // namespace ortin::historycli
