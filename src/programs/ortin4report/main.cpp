// ortin4report: documents ОРТИН-4 archive files from the command line.

#include "cli_run.h"
#include "output_file.h"
#include "process_settings.h"

#include <iostream>

#ifdef _WIN32
// Windows
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

#ifdef _WIN32
namespace {

std::string utf8Of(const wchar_t* wide)
{
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1)
        return {};
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), length, nullptr, nullptr);
    text.pop_back();  // the terminating zero
    return text;
}

}  // namespace

// The command line as Windows holds it, in UTF-16, turned into UTF-8 once: file names
// with letters of any alphabet reach the program whatever the console's code page.
// The documents are written to standard output byte for byte, as on Linux (no CR
// added to a line feed: csv has its CR LF already).
int wmain(int argc, wchar_t** argv)
{
    ortin::SetUpProcess();
    _setmode(_fileno(stdin), _O_BINARY);  // an archive read from standard input ("-")
    _setmode(_fileno(stderr), _O_BINARY);
    // The messages are UTF-8: a console shows them so while the program runs.
    const UINT consoleCodePage = GetConsoleOutputCP();
    if (consoleCodePage != 0)
        SetConsoleOutputCP(CP_UTF8);
    std::ios::sync_with_stdio(false);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(utf8Of(argv[i]));
    ortin::OutputFile standardOutput = ortin::OutputFile::standardOutput();
    ortin::OutputFileBuffer buffer(standardOutput);
    std::ostream out(&buffer);
    const int status = ortin::cli::RunCli(args, std::cin, out, std::cerr);
    std::cerr.flush();
    if (consoleCodePage != 0)
        SetConsoleOutputCP(consoleCodePage);
    return status;
}
#else
int main(int argc, char** argv)
{
    ortin::SetUpProcess();
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Standard output written straight through the system, so that a failed write says why.
    ortin::OutputFile standardOutput = ortin::OutputFile::standardOutput();
    ortin::OutputFileBuffer buffer(standardOutput);
    std::ostream out(&buffer);
    return ortin::cli::RunCli(args, std::cin, out, std::cerr);
}
#endif
