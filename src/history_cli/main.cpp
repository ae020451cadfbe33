// ortin4history: the history of ОРТИН-4 sites across readouts, kept in one store.

#include "history_run.h"
#include "store_location.h"

// Std
#include <csignal>
#include <cstring>
#include <iostream>

int main(int argc, char** argv)
{
    // A closed pipe is a write error of the output, reported with its status.
    std::signal(SIGPIPE, SIG_IGN);
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    // A password typed in a server's URI is no longer shown in the list of processes
    // once the program has started (ps reads the arguments where they are kept).
    for (int i = 1; i < argc; ++i) {
        for (const auto& span : ortin::history::PasswordSpans(argv[i]))
            std::memset(argv[i] + span.Start, '*', span.Length);
    }
    const int status = ortin::historycli::RunHistory(args, std::cin, std::cout, std::cerr);
    std::cout.flush();
    return std::cout ? status : ortin::historycli::kExitWriteFailed;
}
