#pragma once
// ortin4history as a function: the arguments in, the outputs and messages out, the
// exit status returned. main() only hands it the process's streams.
//
// Messages go to `err` as "ortin4history: PATH: message: reason". What add did with
// each readout goes to `out`, a line each.

#include "history_messages.h"
#include "history_options.h"

// Std
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace ortin::historycli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFileFailed = 1;    // add: a readout could not be added; the others were
inline constexpr int kExitUsage = 2;
inline constexpr int kExitDiffers = 3;       // verify found something wrong
inline constexpr int kExitNoSuchSite = 4;
inline constexpr int kExitWriteFailed = 5;   // an output could not be written
inline constexpr int kExitStoreFailed = 6;   // the store cannot be opened, read or written

int RunHistory(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

// The file names export gives the readouts, in order: each one's name as it was added,
// without its folders ("stdin.dat" for standard input, "readout-N.dat" for a name that
// leaves no file name), made unique as ortin4report names the files of an output folder
// (UniqueFileNames: "-2", "-3" ... before the extension).
std::vector<std::string> ExportNames(const std::vector<std::string>& addedNames);

}  // namespace ortin::historycli
