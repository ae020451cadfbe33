// The history window: the report of what the table lists, printing it, and its csv.
#include "history_window.h"

#include "archive_open_dialog.h"
#include "history_report_dialog.h"
#include "message_boxes.h"
#include "qt_text.h"
#include "report_print_dialog.h"

#include "failure_texts.h"
#include "history_outputs.h"
#include "output_file.h"

#include <QFileDialog>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QStatusBar>
#include <QTextDocument>

namespace ortin {

namespace {

QString jobTitle(const QString& site)
{
    return QStringLiteral("История объекта %1").arg(site);
}

// A csv written, or why not.
struct CsvWritten {
    WriteFailure Failure = WriteFailure::None;
};

}  // namespace

// The summary and the filter are copied here, on the window's thread, because the task runs later
// on the store's thread, when the user may already have chosen something else. With no site chosen
// nothing is queued and done is not called. With no store open done still runs, with an empty
// text.
void HistoryWindow::composeReport(OutputFormat format, std::function<void(std::string)> done)
{
    if (!site_)
        return;
    const history::SiteSummary site = *site_;
    const history::HistoryReportOptions options = historyview::ReportOptions(filter_, format);
    thread_->run(
        [site, options](StoreSession& session) {
            std::string text;
            if (!session.Store)
                return text;
            // The transaction spans the whole of WriteHistoryReport, so what the report reads is
            // read inside it; an exception skips commit() and goes on to the catch in
            // StoreThread::post().
            history::Transaction read(session.Store->connection(), history::Transaction::Kind::Read);
            history::WriteHistoryReport(*session.Store, site, options, [&text](std::string_view piece) {
                text += piece;
                return true;
            });
            read.commit();
            return text;
        },
        std::move(done));
}

// The dialog is made when the first text arrives and reused for later ones, so its print signal is
// connected once. The site's name is taken at the click, since the selection may have changed by
// the time the text comes back.
void HistoryWindow::AReportClick()
{
    const QString site = siteName();
    composeReport(OutputFormat::Text, [this, site](std::string text) {
        if (report_ == nullptr) {
            report_ = new HistoryReportDialog(this);
            connect(report_, &HistoryReportDialog::printAsked, this, [this] {
                if (!printer_)
                    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
                // Title and footer ask the dialog for its site instead of capturing the name: this
                // slot outlives the click that connected it, and a captured name would stay that
                // of the first report.
                const PrintOutcome outcome = PrintThroughDialog(report_, *report_->textBox()->document(),
                                                                jobTitle(report_->site()), *printer_,
                                                                PageFooter{report_->site()});
                if (!outcome.ok())
                    ShowErrorBox(report_, PrintFailureMessage(outcome.Failure));
            });
        }
        // The text ends with a line feed; the box shows no empty line after the last.
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        report_->showReport(ToQString(text), site);
        emit reportShown();
    });
}

void HistoryWindow::APrintClick()
{
    const QString site = siteName();
    composeReport(OutputFormat::Text, [this, site](std::string text) {
        // Left in, the last line feed would become an empty last paragraph of the document.
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        QTextDocument document;
        document.setDefaultFont(HistoryReportFont());
        document.setPlainText(ToQString(text));
        if (!printer_)
            printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // printer_ is the same QPrinter the report dialog prints with, so both ways of printing
        // share one set of printer settings.
        const PrintOutcome outcome = PrintThroughDialog(this, document, jobTitle(site), *printer_, PageFooter{site});
        if (!outcome.ok())
            ShowErrorBox(this, PrintFailureMessage(outcome.Failure));
    });
}

void HistoryWindow::AExportCsvClick()
{
    if (!site_)
        return;
    QFileDialog dialog(this, QStringLiteral("Экспорт в csv"));
    dialog.setObjectName(QStringLiteral("ExportCsvDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({QStringLiteral("Файлы csv (*.csv)"), QStringLiteral("Все файлы (*)")});
    // A name typed without an extension gets this one: "kotel" is returned as "kotel.csv".
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    ListFilesInDefaultLocale(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    const history::SiteSummary site = *site_;
    const history::HistoryReportOptions options = historyview::ReportOptions(filter_, OutputFormat::Csv);
    const std::string target = CorePathOf(path);
    thread_->run(
        [site, options, target](StoreSession& session) {
            CsvWritten written;
            // The file comes before the store: a target that cannot be created ends the task
            // before a single query is run.
            OutputFile file = OutputFile::create(target);
            written.Failure = file.failure();
            if (written.Failure != WriteFailure::None || !session.Store)
                return written;
            history::Transaction read(session.Store->connection(), history::Transaction::Kind::Read);
            history::WriteHistoryReport(*session.Store, site, options, [&](std::string_view piece) {
                written.Failure = file.write(piece);
                return written.Failure == WriteFailure::None;
            });
            read.commit();
            return written;
        },
        [this, path](CsvWritten written) {
            // Only the file's failures arrive here. A failure thrown by the store skips this
            // function and is told through failed().
            if (written.Failure != WriteFailure::None) {
                ShowErrorBox(this, QStringLiteral("Файл %1 не удается записать: %2")
                                       .arg(path, ToQString(WriteFailureText(written.Failure))));
                return;
            }
            statusBar()->showMessage(QStringLiteral("Записан файл %1").arg(path));
            emit csvWritten(path);
        });
}

}  // namespace ortin
