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
    // A password typed on the command line (a server's URI, a key=value string) is no
    // longer shown in the list of processes once main() starts: ps reads the arguments
    // where they are kept. Before that (while the system loads the program and its
    // libraries) it can be seen; ~/.pgpass keeps it off the command line altogether.
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (int i = 1; i < argc; ++i) {
        for (const auto& span : ortin::history::PasswordSpans(argv[i]))
            std::memset(argv[i] + span.Start, '*', span.Length);
    }
    ortin::SetUpProcess();
    std::ios::sync_with_stdio(false);
    // Standard output written straight through the system, so that a failed write says why.
    ortin::OutputFile standardOutput = ortin::OutputFile::standardOutput();
    ortin::OutputFileBuffer buffer(standardOutput);
    std::ostream out(&buffer);
    return ortin::historycli::RunHistory(args, std::cin, out, std::cerr);
}
