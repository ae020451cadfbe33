#pragma once
// A command-line program's work run in the test's own process, as its main() runs it.

// Std
#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace ortin::test {

// What a run wrote and how it ended.
struct ProgramRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// A program as a function of its arguments and streams (RunCli, RunHistory).
using ProgramMain =
    std::function<int(const std::vector<std::string>&, std::istream&, std::ostream&, std::ostream&)>;

// Runs `program` with `args` (those after the program's name) and `standardInput` as
// its input, catching both output streams.
ProgramRun RunInProcess(const ProgramMain& program, const std::vector<std::string>& args,
                        const std::string& standardInput = {});

}  // namespace ortin::test
