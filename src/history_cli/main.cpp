// ortin4history: the history of ОРТИН-4 sites across readouts, kept in one store.

#include "history_run.h"

#include "output_file.h"
#include "process_settings.h"

// Std
#include <iostream>

int main(int argc, char** argv)
{
    ortin::cli::SetUpProcess();
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Standard output written straight through the system, so that a failed write says why.
    ortin::cli::OutputFile standardOutput = ortin::cli::OutputFile::standardOutput();
    ortin::cli::OutputFileBuffer buffer(standardOutput);
    std::ostream out(&buffer);
    return ortin::historycli::RunHistory(args, std::cin, out, std::cerr);
}
