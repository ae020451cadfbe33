// Takes the picture of the window for the README: starts the window on the given
// archive as `ortin4doc ARCHIVE` does, shows its newest block, and has ImageMagick's
// `import` save the window's part of the screen. Run under an X server (Xvfb).
// With --report it also opens the report panel, composes the whole archive and
// selects a few of its lines. With --printed it composes the whole archive, prints it
// as the window's print command does (the print library, with the job's title and the
// page footer) to a PDF file and saves the PDF's first page as the picture (poppler's
// pdftoppm).
//   ortin4doc_screenshot <archive.dat> <picture.png> [--report | --printed]
#include "application.h"
#include "print_choice.h"
#include "qt_text.h"
#include "report_printer.h"
#include "tform_main.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[])
{
    ortin::Application app(argc, argv);
    const bool withReport = argc == 4 && QString::fromLocal8Bit(argv[3]) == QStringLiteral("--report");
    const bool printed = argc == 4 && QString::fromLocal8Bit(argv[3]) == QStringLiteral("--printed");
    if (argc != 3 && !withReport && !printed) {
        std::fprintf(stderr, "usage: ortin4doc_screenshot <archive.dat> <picture.png> [--report | --printed]\n");
        return 2;
    }
    const QString archive = QString::fromLocal8Bit(argv[1]);
    const QString picture = QString::fromLocal8Bit(argv[2]);

    ortin::TForm_main window;
    ortin::ShowStartWindow(window, ortin::CorePathOf(archive));
    int result = 1;
    QTimer::singleShot(300, &window, [&] {
        window.findChild<QPushButton*>(QStringLiteral("Button8"))->click();
        if (printed) {
            window.findChild<QAction*>(QStringLiteral("APrint"))->trigger();
            window.findChild<QPushButton*>(QStringLiteral("But3"))->click();
            QTemporaryDir dir;
            const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            const auto* report = window.findChild<QPlainTextEdit*>(QStringLiteral("RichEdit1"));
            const ortin::PrintOutcome printedOutcome =
                ortin::PrintWholeDocument(*report->document(), printer,
                                          ortin::ToQString(ortin::JobTitleFor(ortin::PrintScope::WholeReport)),
                                          {QFileInfo(archive).fileName()});
            if (!printedOutcome.ok()) {
                QApplication::quit();
                return;
            }
            QString base = picture;
            base.chop(4);  // pdftoppm adds ".png"
            result = QProcess::execute(QStringLiteral("pdftoppm"),
                                       {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-f"),
                                        QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                        QStringLiteral("-singlefile"), pdf, base});
            QApplication::quit();
            return;
        }
        if (withReport) {
            window.findChild<QAction*>(QStringLiteral("APrint"))->trigger();
            window.findChild<QPushButton*>(QStringLiteral("But3"))->click();
            auto* report = window.findChild<QPlainTextEdit*>(QStringLiteral("RichEdit1"));
            QTextCursor selection(report->document()->findBlockByNumber(4));
            selection.setPosition(report->document()->findBlockByNumber(6).position() + 20, QTextCursor::KeepAnchor);
            report->setTextCursor(selection);
        }
        // Let the window repaint before the picture is taken.
        QTimer::singleShot(500, &window, [&] {
            const QRect frame = window.frameGeometry();
            const QString crop =
                QStringLiteral("%1x%2+%3+%4").arg(frame.width()).arg(frame.height()).arg(frame.x()).arg(frame.y());
            result = QProcess::execute(QStringLiteral("import"),
                                       {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"),
                                        crop, QStringLiteral("+repage"), picture});
            QApplication::quit();
        });
    });
    QApplication::exec();
    return result == 0 ? 0 : 1;
}
