#pragma once
// ortin4samplegen as a function: the arguments in, the archive and the messages out,
// the exit status returned. main() only hands it the process's streams.
//
// Exit status: 0 the archive written (or the help or the version printed); 1 the
// archive could not be written; 2 a wrong command line or a setting out of range (a
// Russian line "ortin4samplegen: ..." and a pointer to --help on `err`, nothing
// written).

#include "sample_archive.h"
#include "sample_series.h"

// Std
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace ortin::samplegen {

inline constexpr int kSampleExitOk = 0;
inline constexpr int kSampleExitWriteFailed = 1;
inline constexpr int kSampleExitUsage = 2;

// What the command line asked for.
struct SampleCommandLine {
    enum class Kind { Run, Help, Version, UsageError };
    Kind Outcome = Kind::UsageError;
    SampleConfig Config;
    std::string Output = "sample.dat";  // -o; "-" is standard output; the folder of a series
    // --series: readouts of one device into the folder Output instead of one archive.
    std::optional<SeriesConfig> Series;
    std::string Error;                  // Russian, for UsageError
};

// Reads the arguments that follow the program name. --help wins over everything else,
// then --version; an option given more than once takes its last value. Numbers are
// decimal digits only; --start is YYYY-MM-DD naming a day of the calendar. Whether the
// settings go together and lie in their ranges is CheckSampleConfig's to say.
SampleCommandLine ParseSampleCommandLine(const std::vector<std::string>& args);

// The whole program: writes the archive the arguments ask for to the file -o names, or
// with "-o -" to `out`; the help and the version go to `out`, the messages to `err`.
int RunSampleGen(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The Russian help (--help), laid out for help2man: each option on a line of its own,
// its description in a column beside it.
std::string_view SampleHelpText();
// "ortin4samplegen" and the program's version, for --version.
std::string SampleVersionText();

}  // namespace ortin::samplegen
