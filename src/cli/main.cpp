// ortin4report: documents ОРТИН-4 archive files from the command line.

#include "cli_run.h"
#include "process_settings.h"

#include <iostream>

int main(int argc, char** argv)
{
    ortin::cli::SetUpProcess();
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    return ortin::cli::RunCli(args, std::cin, std::cout, std::cerr);
}
