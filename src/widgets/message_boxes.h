#pragma once
// The program's three modal boxes. Each has one "OK" button and returns when the
// user has closed it.

#include <QString>

class QWidget;

namespace ortin {

// The application's title, as set by Application: shown as the title of the plain
// message box and of the standard error box.
QString ApplicationTitle();

// The plain message box: the text, no icon, titled with the application's title.
void ShowPlainMessage(QWidget* parent, const QString& text);

// The standard error box: ErrorBoxText of the message, the stop icon, titled with
// the application's title. Handlers call it with a failure's message; Application
// calls it for an exception that escapes an event handler all the same.
void ShowErrorBox(QWidget* parent, const QString& message);

// The warning box of the file choice: "Неверно задано имя файла", titled "задание
// имени файла", the warning icon, modal for the whole program, without an owner.
void ShowFileNameWarning();

inline constexpr const char* kFileNameWarningTitle = "задание имени файла";
inline constexpr const char* kFileNameWarningText = "Неверно задано имя файла";

}  // namespace ortin
