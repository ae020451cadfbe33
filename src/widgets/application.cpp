#include "application.h"

#include "app_texts.h"
#include "message_boxes.h"
#include "start_arguments.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QScopeGuard>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace ortin {

namespace {

// Qt's messages while the window system starts. A fatal one (no platform could start:
// Qt aborts after it) ends the process with the program's own message; the others are
// dropped.
void startupMessage(QtMsgType type, const QMessageLogContext&, const QString&)
{
    if (type != QtFatalMsg)
        return;
    const std::string_view text = NoDisplayText();
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
    std::_Exit(kExitNoWindow);
}

}  // namespace

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    setApplicationName(QString::fromStdString(ApplicationTitleFor(program.toStdString())));

    // The window's face is an old 8-point sans serif; where it is missing, a condensed
    // face of about its width keeps the captions inside their fixed-size controls.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Tahoma"),
                                QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Liberation Sans Narrow"),
                                QStringLiteral("Nimbus Sans Narrow")});

    // The icon, rendered in several sizes at build time; the window system picks the
    // size it needs.
    QIcon icon;
    const QDir iconSizes(QStringLiteral(":/icons/app"));
    for (const QString& file : iconSizes.entryList(QDir::Files))
        icon.addFile(iconSizes.filePath(file));
    setWindowIcon(icon);

    // Russian whatever the system's language: the widgets' dates and numbers, Qt's own
    // dialogs (their texts from Qt's translations), the file dialog's listing.
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    QLocale::setDefault(russian);
    if (qtTranslator_.load(russian, QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&qtTranslator_);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& failure) {
        ShowErrorBox(activeWindow(), QString::fromUtf8(failure.what()));
    } catch (...) {
        ShowErrorBox(activeWindow(), QString());
    }
    return true;
}

void StartApplication(std::optional<Application>& app, int& argc, char** argv)
{
    const QtMessageHandler previous = qInstallMessageHandler(startupMessage);
    const auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });
    app.emplace(argc, argv);
}

}  // namespace ortin
