#pragma once
// The application object of ortin4doc, whichever window it starts, and of the
// windows' tests.
//
// The window's handlers show their failures themselves (ShowErrorBox, from an
// outcome). notify() is only the last-resort net for a failure nobody expected: a
// std::exception that escapes an event handler is shown in the standard error box
// (its what() as the message, UTF-8) and the event loop goes on; nothing is undone.

#include <QApplication>
#include <QTranslator>

#include <optional>
#include <string>

namespace ortin {

class Application : public QApplication {
    Q_OBJECT

public:
    // Sets the application's title from the program file's name and the program's
    // icon as every window's icon, makes Russian the default locale and loads Qt's
    // Russian translations, so that the widgets and Qt's own dialogs and buttons speak
    // Russian whatever the system's language.
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    QTranslator qtTranslator_;
};

// Builds the program's application object in `app`. Where the window system cannot
// start (no display: DISPLAY unset, or no X server answering), which Qt cannot go on
// from, the process ends at once with NoDisplayText() on standard error and exit status
// kExitNoWindow (start_arguments.h). Qt's own messages while the window system starts
// are not shown. A failure thrown meanwhile is passed on, `app` left empty.
void StartApplication(std::optional<Application>& app, int& argc, char** argv);

}  // namespace ortin
