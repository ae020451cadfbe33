// ortin4history: the history of ОРТИН-4 sites across readouts, kept in one store.

#include "history_run.h"

// Std
#include <csignal>
#include <iostream>

int main(int argc, char** argv)
{
    // A closed pipe is a write error of the output, reported with its status.
    std::signal(SIGPIPE, SIG_IGN);
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int status = ortin::historycli::RunHistory(args, std::cin, std::cout, std::cerr);
    std::cout.flush();
    return std::cout ? status : ortin::historycli::kExitWriteFailed;
}
