#include "application.h"

#include "app_texts.h"
#include "message_boxes.h"
#include "tform_main.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>

#include <exception>

namespace ortin {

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

void ShowStartWindow(TForm_main& window, const std::optional<std::string>& file)
{
    window.show();
    if (file)
        window.ChooseStartFile(*file);
}

}  // namespace ortin
