#pragma once
// ortin4report as a function: the arguments in, the outputs and messages out, the
// exit status returned. main() only hands it the process's streams.
//
// Exit status: 0 every input documented; 1 at least one input could not be
// documented (a line "ortin4report: <path as typed>: <message>: <reason>" on `err`, in
// the window's words where it has them; the run goes on with the next input); 2 a
// usage error (a Russian line and the short help on `err`, nothing read); 3 --check
// found damage; 4 a selection (--entry, --date) found nothing in at least one input;
// 5 an output could not be written: the run stops at the first such error. Status 5
// outranks 1, and 1 outranks 3 and 4.
//
// Inputs: a path, or "-" for standard input (once). Archives are opened read-only.
// Outputs: to `out`, one document after another (csv: one header); with -o FILE into
// that file (created at the first document, so a run whose every input fails leaves
// none); with -o FOLDER (an existing folder, or a path ending in "/", then created) one
// file per input named after it (see OutputFileNames); "-o -" is `out`. An output that
// would be one of the input files is refused, so the archives are never written.
//
// Several inputs are worked on at once (one thread per processor); the outputs and
// the messages still come in the order of the inputs.

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "cli_options.h"

namespace ortin::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFileFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitDamage = 3;
inline constexpr int kExitNothingFound = 4;
inline constexpr int kExitWriteFailed = 5;

int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

// The file names in an output folder for `archives`, in order: the archive's name
// without its last extension plus ".txt", ".csv", ".json" or, for --check,
// ".check.txt" or ".check.json"; standard input is named "stdin"; a name already
// taken in this run gets "-2", "-3", ... before the extension. On Windows a name that
// differs from a taken one only in case is taken too, as it would be the same file.
std::vector<std::string> OutputFileNames(const std::vector<std::string>& archives, const CliOptions& options);

// How many inputs to work on at once: one per processor, at most 8, and no more than
// the inputs.
unsigned WorkersFor(std::size_t inputs);

}  // namespace ortin::cli
