#pragma once
// ortin4report as a function: the arguments in, the outputs and messages out, the
// exit status returned. main() only hands it the process's streams.
//
// Exit status: 0 every file documented; 1 at least one file failed (a line
// "<full path>: <message>" on `err`, in the window's words where it has them, and
// the run goes on with the next file); 2 a usage error (a Russian line and the
// short help on `err`, nothing read); 3 --check found damage in a file and no file
// failed. A failure outranks damage.
//
// Outputs: to `out`, one document after another; with -o FILE into that file
// (created at the first document, so a run whose every file fails leaves none);
// with -o FOLDER (an existing folder, or a path ending in "/", then created) one
// file per input named after it (see OutputFileNames). An output that would be
// one of the input files is refused, so the archives are never written.
//
// Several inputs are worked on at once (one thread per processor); the outputs and
// the messages still come in the order of the inputs.

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "cli_options.h"

namespace ortin::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFileFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitDamage = 3;

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The file names in an output folder for `archives`, in order: the archive's name
// without its last extension plus ".txt", ".csv", ".json" or, for --check,
// ".check.txt"; a name already taken in this run gets "-2", "-3", ... before the
// extension.
std::vector<std::string> OutputFileNames(const std::vector<std::string>& archives, const CliOptions& options);

}  // namespace ortin::cli
