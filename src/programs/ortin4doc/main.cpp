// Starts the program: the command line, the application, the main window, the event loop.
#include "application.h"
#include "message_boxes.h"
#include "ortin_version.h"
#include "start_arguments.h"
#include "tform_main.h"
#ifdef ORTIN_HISTORY_WINDOW
#include "history_window.h"
#endif

#include <QCoreApplication>
#include <QStringList>

#include <exception>
#include <iostream>
#include <optional>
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

    std::optional<ortin::Application> app;
    try {
        ortin::StartApplication(app, argc, argv);
        // The application object has taken out Qt's own options.
#ifdef _WIN32
        // argv holds the arguments in the ANSI code page; the application's list is read
        // from the system's UTF-16 command line, and a path string is UTF-8 here.
        std::vector<std::string> args;
        const QStringList given = QCoreApplication::arguments();
        for (qsizetype index = 1; index < given.size(); ++index)
            args.push_back(given.at(index).toStdString());
#else
        const std::vector<std::string> args(argv + 1, argv + argc);
#endif
        const ortin::StartRequest request = ortin::DecideStartArguments(args);
        if (request.Outcome == ortin::StartRequest::Kind::UsageError) {
            std::cerr << "ortin4doc: " << request.Error << '\n' << ortin::StartUsageText();
            return 2;
        }
        if (request.History) {
#ifdef ORTIN_HISTORY_WINDOW
            ortin::HistoryWindow window;
            window.show();
            window.start(request.File, request.Site);
            QApplication::exec();
#else
            std::cerr << "ortin4doc: окно истории объектов в этой сборке недоступно\n";
            return 2;
#endif
        } else {
            ortin::TForm_main window;
            ortin::ShowStartWindow(window, request.File);
            QApplication::exec();
        }
    } catch (const std::exception& failure) {
        // Before the window system is up no box can show it.
        if (!app) {
            std::cerr << ortin::StartFailureText(failure.what());
            return ortin::kExitNoWindow;
        }
        ortin::ShowErrorBox(nullptr, QString::fromUtf8(failure.what()));
    }
    return 0;
}
