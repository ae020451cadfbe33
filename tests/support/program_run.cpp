/*
 * Gives the program string streams in place of the standard ones and returns its status and both
 * texts; an exception it throws reaches the caller.
 */
#include "program_run.h"

// Std
#include <sstream>

namespace ortin::test {

ProgramRun RunInProcess(const ProgramMain& program, const std::vector<std::string>& args,
                        const std::string& standardInput)
{
    std::istringstream in(standardInput);
    std::ostringstream out;
    std::ostringstream err;
    ProgramRun run;
    run.Status = program(args, in, out, err);
    run.Out = out.str();
    run.Err = err.str();
    return run;
}

}  // namespace ortin::test
