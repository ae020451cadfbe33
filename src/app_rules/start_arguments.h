#pragma once
// The command line of the window program: what it is asked to do, and the archive
// file it names. Plain: arguments and paths are the program's strings (native bytes;
// UTF-8 on Windows, see utf8_path.h).

#include "file_choice.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ortin {

struct StartRequest {
    enum class Kind {
        Run,         // open the window; with File, that file is chosen at start (with
                     // History: the history window on the store File)
        Help,        // print StartHelpText() and exit 0
        Version,     // print "ortin4doc " and the version, exit 0
        UsageError,  // print Error and StartUsageText() to standard error, exit 2
    };
    Kind Outcome = Kind::Run;
    std::optional<std::string> File;  // as given, for Run
    std::string Error;                // Russian, for UsageError
    // --history: the window "История объектов ОРТИН-4" instead of the main window; File
    // is then its store as ortin4history's --store takes it (none: the remembered one or
    // ortin4history's default), Site the site it opens at (--site NAME).
    bool History = false;
    std::optional<std::string> Site;
};

// Reads the arguments that follow the program name. "-h" or "--help" anywhere before
// "--" wins over everything, then "--version"; "--" ends the options, so a name that
// begins with "-" may follow it. At most one file. Any other word that begins with
// "-" (a lone "-" too) is an unknown option. "--history" asks for the history window,
// whose one argument is the store; "--site NAME" (or "--site=NAME") names its site and
// is a usage error without "--history", as is a missing or empty NAME. Qt's own options (-platform, -style...)
// are taken out by the application object before the final reading; read earlier,
// they are unknown options, which only matters for the final reading.
StartRequest DecideStartArguments(const std::vector<std::string>& args);

// The archive file named on the command line, recorded as the file choice records a
// name that the open dialog returns: FullPath(path, currentDirectory) (see
// full_path.h), then DecideFileChoice. The dialog never returns a folder, so a name
// that `isDirectory` or that ends in a separator (an empty name too) is refused as
// WrongExtension with that name, as a wrong extension is.
FileChoice DecideStartFile(std::string_view path, std::string_view currentDirectory, bool isDirectory);

// The full Russian help (--help) and the short usage printed after a usage error.
std::string_view StartHelpText();
std::string_view StartUsageText();

// The exit status of a start that could not open the window: no display to show it on
// (the window system would not start), or a failure before the window system was up.
inline constexpr int kExitNoWindow = 3;
// The line on standard error when no display was found.
std::string_view NoDisplayText();
// The line on standard error for a failure (its message, UTF-8) before the window
// system was up: "ortin4doc: " and the message as the standard error box shows it.
std::string StartFailureText(std::string_view message);

}  // namespace ortin
