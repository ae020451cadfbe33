// ortin4history: the history of ОРТИН-4 sites across readouts, kept in one store.

#include "history_run.h"
#include "store_location.h"

#include "output_file.h"
#include "process_settings.h"

// Std
#include <cstring>
#include <iostream>

int main(int argc, char** argv)
{
    ortin::SetUpProcess();
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    // A password typed in a server's URI is no longer shown in the list of processes
    // once the program has started (ps reads the arguments where they are kept).
    for (int i = 1; i < argc; ++i) {
        for (const auto& span : ortin::history::PasswordSpans(argv[i]))
            std::memset(argv[i] + span.Start, '*', span.Length);
    }
    // Standard output written straight through the system, so that a failed write says why.
    ortin::OutputFile standardOutput = ortin::OutputFile::standardOutput();
    ortin::OutputFileBuffer buffer(standardOutput);
    std::ostream out(&buffer);
    return ortin::historycli::RunHistory(args, std::cin, out, std::cerr);
}
