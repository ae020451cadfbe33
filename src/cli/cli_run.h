#pragma once
// ortin4report as a function: the arguments in, the outputs and messages out, the
// exit status returned. main() only hands it the process's streams.
//
// Exit status: 0 every input documented; 1 at least one input could not be
// documented (a line "ortin4report: <path as typed>: <message>: <reason>" on `err`, in
// the window's words where it has them; the run goes on with the next input), or
// --since's previous readout or --files-from's list could not be read (the run stops);
// 2 a usage error (a Russian line and the short help on `err`, nothing read); 3
// --check found damage; 4 a selection (--entry, --date) found nothing in at least one
// input; 5 an output could not be written (its line on `err` says why): the run stops
// at the first such error. Status 5 outranks 1, and 1 outranks 3 and 4. A closed
// standard output (`out` failing as a closed pipe, see output_file.h) is its reader
// having finished: the run stops without a line and with the status of the inputs
// done so far. --help and --version go to `out` too, a failure with status 5.
//
// Inputs: the archives typed (on Windows with wildcards expanded, see
// ExpandWildcards), then those of the --files-from list; a path, or "-" for standard
// input (once; read as far as an archive and one byte more, to its end for --check).
// An input of no bytes is refused. Archives are opened read-only.
// Outputs: to `out`, one document after another (csv: one header, written first);
// with -o FILE into that file, created (or emptied) before any archive is read, so a
// run that documents nothing leaves an empty file (csv: its header) in place of an
// earlier one; with -o FOLDER (an existing folder, or a path ending in a separator,
// then created) one file per input named after it (see OutputFileNames), written also
// for an input that fails; "-o -" is `out`. An output that would be one of the input
// files is refused, so the archives are never written.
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

// The file names in an output folder for `archives`, in order. An archive's own name
// is its name without its last extension plus ".txt", ".csv", ".json" or, for
// --check, ".check.txt" or ".check.json"; standard input's is "stdin". Each archive
// gets its own name unless an earlier archive has it; such an archive gets the first
// of "-2", "-3", ... before the extension that gives a name no archive has as its own
// and no earlier one was given ("x/a.dat y/a.dat y/a-2.dat" give "a.txt a-3.txt
// a-2.txt"), so a file with a number is never mistaken for the archive of that name.
// On Windows a name that differs from a taken one only in case is taken too, as it
// would be the same file.
std::vector<std::string> OutputFileNames(const std::vector<std::string>& archives, const CliOptions& options);

// How many inputs to work on at once: one per processor, at most 8, and no more than
// the inputs.
unsigned WorkersFor(std::size_t inputs);

}  // namespace ortin::cli
