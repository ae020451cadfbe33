// Starts the program: the command line, the application, the main window, the event loop.
#include "application.h"
#include "message_boxes.h"
#include "ortin_version.h"
#include "start_arguments.h"
#include "tform_main.h"

#include <exception>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char* argv[])
{
    // --help and --version answer before the window system is touched, so that they
    // work without a display (the manual page is made from them at build time).
    const ortin::StartRequest early = ortin::DecideStartArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (early.Outcome == ortin::StartRequest::Kind::Help) {
        std::cout << ortin::StartHelpText();
        return 0;
    }
    if (early.Outcome == ortin::StartRequest::Kind::Version) {
        std::cout << "ortin4doc " << ortin::kVersion << '\n';
        return 0;
    }

    ortin::Application app(argc, argv);
    // The application object has taken out Qt's own options.
    const ortin::StartRequest request = ortin::DecideStartArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (request.Outcome == ortin::StartRequest::Kind::UsageError) {
        std::cerr << "ortin4doc: " << request.Error << '\n' << ortin::StartUsageText();
        return 2;
    }
    try {
        ortin::TForm_main window;
        ortin::ShowStartWindow(window, request.File);
        QApplication::exec();
    } catch (const std::exception& failure) {
        ortin::ShowErrorBox(nullptr, QString::fromUtf8(failure.what()));
    }
    return 0;
}
