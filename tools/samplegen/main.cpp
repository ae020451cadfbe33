// ortin4samplegen: writes an invented archive file for trying the program out. The
// program itself is RunSampleGen (sample_command_line.h).

// lib
#include "sample_command_line.h"

// Std
#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
// Windows: the archive's bytes on standard output unchanged
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char** argv)
{
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    const std::vector<std::string> args(argv + 1, argv + argc);
    return ortin::samplegen::RunSampleGen(args, std::cout, std::cerr);
}
