// Printing the report through the program's own path to a real print server: "Печать "
// opens Qt's print dialog, which the test answers (and only it); the job then goes to the
// private test server's virtual PDF printer (tests/report/print_server_start.sh). The
// test reads back what a person at the printer would see: the job title the server
// recorded and the text of the printed pages.
#include "archive_builder.h"
#include "report_printer.h"
#include "tform_main.h"
#include "window_test_main.h"
#include "window_test_support.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <cups/cups.h>

#include <memory>
#include <optional>

namespace ortin {

namespace {

using test::AnswerMessageBox;
using test::ArchiveBuilder;
using test::BoxSeen;
using test::ModalScript;
using test::TempArchiveFile;

const QString kWholeTitle = QStringLiteral("Печать всего архива");
const QString kSelectionTitle = QStringLiteral("Печать  выделенной части архива");
const QString kHeading = QStringLiteral("Печать выделенной части архива");
const QString kHeaderLine = QStringLiteral("Событие\t\tНомер входа\t\t Время\t\tДата");

// Long enough for the filters of the virtual printer to turn a large report into PDF.
constexpr int kJobTimeoutMs = 120000;

// How the test answers the print dialog.
struct DialogAnswer {
    enum class Kind { Printer, File, Cancel };
    Kind Choice = Kind::Printer;
    QString Printer;    // Printer: the queue to choose
    QString FileName;   // File: where the PDF goes
    int FromPage = 0;   // Printer: a page range "from ... to" when not 0
    int ToPage = 0;

    static DialogAnswer onPrinter(const QByteArray& queue)
    {
        DialogAnswer answer;
        answer.Printer = QString::fromUtf8(queue);
        return answer;
    }
    static DialogAnswer toFile(const QString& fileName)
    {
        DialogAnswer answer;
        answer.Choice = Kind::File;
        answer.FileName = fileName;
        return answer;
    }
    static DialogAnswer cancelled()
    {
        DialogAnswer answer;
        answer.Choice = Kind::Cancel;
        return answer;
    }
};

// What the test saw while the dialog was shown.
struct DialogSeen {
    bool PrintDialog = false;
    bool SelectionOffered = true;
    bool PrintToFileOffered = false;
    QStringList Printers;
    bool ScratchBoxVisible = false;
    QString RangeChosen;  // the range the dialog took, "from-to"
};

ModalScript::Step AnswerPrintDialog(DialogAnswer answer, const QWidget* scratchBox, DialogSeen* seen)
{
    return [answer, scratchBox, seen](QWidget* modal) {
        auto* dialog = qobject_cast<QPrintDialog*>(modal);
        auto* printers = dialog ? dialog->findChild<QComboBox*>(QStringLiteral("printers")) : nullptr;
        auto* buttons = dialog ? dialog->findChild<QDialogButtonBox*>() : nullptr;
        if (printers == nullptr || buttons == nullptr) {
            modal->close();
            return;
        }
        seen->PrintDialog = true;
        seen->ScratchBoxVisible = scratchBox->isVisible();
        const auto* selection = dialog->findChild<QRadioButton*>(QStringLiteral("printSelection"));
        seen->SelectionOffered = selection != nullptr && !selection->isHidden();
        for (int i = 0; i < printers->count(); ++i)
            seen->Printers << printers->itemText(i);
        seen->PrintToFileOffered = dialog->testOption(QAbstractPrintDialog::PrintToFile);

        switch (answer.Choice) {
        case DialogAnswer::Kind::Cancel:
            QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
            return;
        case DialogAnswer::Kind::File:
            // Printing to a file is the last entry of the printer list.
            printers->setCurrentIndex(printers->count() - 1);
            dialog->findChild<QLineEdit*>(QStringLiteral("filename"))->setText(answer.FileName);
            break;
        case DialogAnswer::Kind::Printer:
            printers->setCurrentIndex(printers->findText(answer.Printer));
            if (answer.FromPage > 0) {
                dialog->findChild<QRadioButton*>(QStringLiteral("printRange"))->setChecked(true);
                dialog->findChild<QSpinBox*>(QStringLiteral("from"))->setValue(answer.FromPage);
                dialog->findChild<QSpinBox*>(QStringLiteral("to"))->setValue(answer.ToPage);
                seen->RangeChosen = QStringLiteral("%1-%2")
                                        .arg(dialog->findChild<QSpinBox*>(QStringLiteral("from"))->value())
                                        .arg(dialog->findChild<QSpinBox*>(QStringLiteral("to"))->value());
            }
            break;
        }
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    };
}

struct ServerJob {
    int Id = 0;
    QString Title;
    ipp_jstate_t State = IPP_JSTATE_PENDING;
};

// The jobs of the test queue as the server lists them (IPP Get-Jobs).
QList<ServerJob> serverJobs(const QByteArray& queue, int whichJobs)
{
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.constData(), 0, whichJobs);
    QList<ServerJob> list;
    for (int i = 0; i < count; ++i)
        list.append({jobs[i].id, QString::fromUtf8(jobs[i].title), jobs[i].state});
    cupsFreeJobs(count, jobs);
    return list;
}

int newestJobId(const QByteArray& queue)
{
    int newest = 0;
    for (const ServerJob& job : serverJobs(queue, CUPS_WHICHJOBS_ALL))
        newest = std::max(newest, job.Id);
    return newest;
}

QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromLocal8Bit(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The printed text: pdftotext's lines with every run of blanks and tabs made one blank
// (a printed tab is only a distance), empty lines left out; and the number of pages.
struct PrintedText {
    QStringList Lines;
    int Pages = 0;
};

QStringList normalisedLines(const QString& text)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString simple = QString(line).replace(space, QStringLiteral(" ")).trimmed();
        if (!simple.isEmpty())
            lines << simple;
    }
    return lines;
}

PrintedText readPdf(const QString& path)
{
    const QString text = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), path, QStringLiteral("-")});
    // pdftotext ends every page with a form feed.
    return {normalisedLines(QString(text).replace(QLatin1Char('\f'), QLatin1Char('\n'))),
            static_cast<int>(text.count(QLatin1Char('\f')))};
}

QString pdfTitle(const QString& path)
{
    const QString info = runTool(QStringLiteral("pdfinfo"), {path});
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^Title:\\s*(.*)$"), QRegularExpression::MultilineOption).match(info);
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

}  // namespace

class TestPrint : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void wholeReport();
    void selectionInsideOneRow();
    void selectionOverCaptionAndHeader();
    void emptyReport();
    void pageRangeStillPrintsEverything();
    void serverPageChoiceIsDropped();
    void cancelPrintsNothing_data();
    void cancelPrintsNothing();
    void printToFile();
    void refusedJobShowsTheErrorBox();

private:
    QPlainTextEdit* box(const char* name) const { return window_->findChild<QPlainTextEdit*>(QLatin1String(name)); }
    void click(const char* button) { QTest::mouseClick(window_->findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton); }
    // The one-table report of the newest block in RichEdit1, through the report panel.
    void composeBlockReport();
    // Selects `length` characters of line `line` of RichEdit1 from `column`.
    void selectInReport(int line, int column, int length);
    // Presses "Печать " with the dialog answered as given; false when the boxes did not go as planned.
    bool printWith(const DialogAnswer& answer, DialogSeen* seen, BoxSeen* errorBox = nullptr);
    // Waits for the server to complete the next job after `afterId`, then reads its PDF.
    std::optional<ServerJob> waitForJob(int afterId);
    PrintedText printedJob(const ServerJob& job);
    QStringList reportLines(const char* name) const { return normalisedLines(box(name)->toPlainText()); }

    QByteArray queue_;
    QString pdfDir_;
    QString spoolDir_;
    std::unique_ptr<TempArchiveFile> archive_;
    std::unique_ptr<TForm_main> window_;
};

void TestPrint::initTestCase()
{
    if (qEnvironmentVariableIsSet("ORTIN_PRINT_SERVER_UNAVAILABLE"))
        QSKIP(qPrintable(QStringLiteral("print server unavailable: %1")
                             .arg(qEnvironmentVariable("ORTIN_PRINT_SERVER_UNAVAILABLE"))));
    queue_ = qgetenv("ORTIN_PRINT_QUEUE");
    pdfDir_ = qEnvironmentVariable("ORTIN_PRINT_PDF_DIR");
    spoolDir_ = qEnvironmentVariable("ORTIN_PRINT_SPOOL_DIR");
    QVERIFY2(!queue_.isEmpty() && !pdfDir_.isEmpty() && !spoolDir_.isEmpty(),
             "run under tests/report/with_print_server.sh");

    ArchiveBuilder builder;
    builder.fillAll().writeOffset(8 * 300);
    archive_ = std::make_unique<TempArchiveFile>(builder.bytes());
}

void TestPrint::init()
{
    window_ = std::make_unique<TForm_main>();
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QVERIFY(test::ChooseArchive(*window_, QString::fromStdString(archive_->pathString())));
    window_->findChild<QAction*>(QStringLiteral("APrint"))->trigger();
}

void TestPrint::cleanup()
{
    window_.reset();
}

void TestPrint::composeBlockReport()
{
    click("Button8");
    click("But1");
    QCOMPARE(box("RichEdit1")->document()->blockCount(), 4 + 16);
}

void TestPrint::selectInReport(int line, int column, int length)
{
    QPlainTextEdit* report = box("RichEdit1");
    QTextCursor cursor(report->document()->findBlockByNumber(line));
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column);
    cursor.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, length);
    report->setTextCursor(cursor);
}

bool TestPrint::printWith(const DialogAnswer& answer, DialogSeen* seen, BoxSeen* errorBox)
{
    std::vector<ModalScript::Step> steps{AnswerPrintDialog(answer, box("RichEdit2"), seen)};
    if (errorBox != nullptr)
        steps.push_back(AnswerMessageBox(errorBox));
    ModalScript script(std::move(steps));
    click("But5");
    return script.finished() && script.unexpected() == 0;
}

std::optional<ServerJob> TestPrint::waitForJob(int afterId)
{
    std::optional<ServerJob> done;
    const auto completed = [&] {
        for (const ServerJob& job : serverJobs(queue_, CUPS_WHICHJOBS_COMPLETED)) {
            if (job.Id > afterId)
                done = job;
        }
        return done.has_value();
    };
    if (!QTest::qWaitFor(completed, kJobTimeoutMs))
        return std::nullopt;
    return done;
}

PrintedText TestPrint::printedJob(const ServerJob& job)
{
    // The virtual printer names its file after the job: job_<id>-<title>.pdf. Its
    // conversion to PostScript and back (pdftocairo, then ghostscript) keeps every glyph
    // on the page but now and then loses the text mapping of a font subset, so the
    // text is read from the job's document as the server keeps it, and the pages from
    // what the printer made of it.
    const QDir dir(pdfDir_);
    const QStringList pattern{QStringLiteral("job_%1-*.pdf").arg(job.Id)};
    QStringList files;
    if (!QTest::qWaitFor([&] { files = dir.entryList(pattern, QDir::Files); return !files.isEmpty(); }, 10000))
        return {};
    const PrintedText onPaper = readPdf(dir.filePath(files.first()));
    PrintedText document = readPdf(QDir(spoolDir_).filePath(QStringLiteral("d%1-001").arg(job.Id, 5, 10, QLatin1Char('0'))));
    if (document.Pages != onPaper.Pages)
        return {};
    return document;
}

void TestPrint::wholeReport()
{
    composeBlockReport();
    const QString before = box("RichEdit1")->toPlainText();
    const int lastJob = newestJobId(queue_);

    DialogSeen seen;
    QVERIFY(printWith(DialogAnswer::onPrinter(queue_), &seen));
    QVERIFY(seen.PrintDialog);
    QVERIFY2(!seen.SelectionOffered, "the dialog must not offer printing the selection");
    QVERIFY(seen.PrintToFileOffered);
    QVERIFY(seen.Printers.contains(QString::fromUtf8(queue_)));
    QVERIFY(!seen.ScratchBoxVisible);

    const std::optional<ServerJob> job = waitForJob(lastJob);
    QVERIFY2(job, "the server completed no job");
    QCOMPARE(job->Title, kWholeTitle);
    const PrintedText printed = printedJob(*job);
    QCOMPARE(printed.Lines, reportLines("RichEdit1"));
    QCOMPARE(printed.Pages, 1);
    // Printing changes neither the report nor the scratch box.
    QCOMPARE(box("RichEdit1")->toPlainText(), before);
    QVERIFY(!box("RichEdit2")->isVisible());
}

void TestPrint::selectionInsideOneRow()
{
    composeBlockReport();
    // Line 6 is the third record; the fragment starts inside its first cell and ends
    // inside its time.
    selectInReport(6, 3, 30);
    const QString fragment = box("RichEdit1")->textCursor().selectedText();
    QVERIFY(!fragment.contains(QChar::ParagraphSeparator));
    const int lastJob = newestJobId(queue_);

    DialogSeen seen;
    QVERIFY(printWith(DialogAnswer::onPrinter(queue_), &seen));
    QVERIFY(seen.ScratchBoxVisible);
    QVERIFY(!box("RichEdit2")->isVisible());
    QCOMPARE(box("RichEdit2")->toPlainText(), QStringList({kHeading, kHeaderLine, fragment}).join(QLatin1Char('\n')));
    // The report keeps its text and its selection.
    QCOMPARE(box("RichEdit1")->textCursor().selectedText(), fragment);

    const std::optional<ServerJob> job = waitForJob(lastJob);
    QVERIFY2(job, "the server completed no job");
    QCOMPARE(job->Title, kSelectionTitle);
    QCOMPARE(printedJob(*job).Lines, normalisedLines(QStringList({kHeading, kHeaderLine, fragment}).join(QLatin1Char('\n'))));
}

void TestPrint::selectionOverCaptionAndHeader()
{
    composeBlockReport();
    // From the start of the caption to the end of the header line: the header line is
    // printed twice, the empty lines as selected.
    QPlainTextEdit* report = box("RichEdit1");
    QTextCursor cursor(report->document());
    cursor.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor, 3);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    report->setTextCursor(cursor);

    DialogSeen seen;
    QVERIFY(printWith(DialogAnswer::onPrinter(queue_), &seen));
    const QStringList lines = box("RichEdit2")->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2 + 4);
    QCOMPARE(lines.at(0), kHeading);
    QCOMPARE(lines.at(1), kHeaderLine);
    QCOMPARE(lines.at(2), report->document()->firstBlock().text());
    QCOMPARE(lines.at(3), QString());
    QCOMPARE(lines.at(4), QString());
    QCOMPARE(lines.at(5), kHeaderLine);
}

void TestPrint::emptyReport()
{
    QVERIFY(box("RichEdit1")->toPlainText().isEmpty());
    const int lastJob = newestJobId(queue_);

    DialogSeen seen;
    QVERIFY(printWith(DialogAnswer::onPrinter(queue_), &seen));
    const std::optional<ServerJob> job = waitForJob(lastJob);
    QVERIFY2(job, "the server completed no job");
    QCOMPARE(job->Title, kWholeTitle);
    const PrintedText printed = printedJob(*job);
    QCOMPARE(printed.Pages, 1);
    QCOMPARE(printed.Lines, QStringList());
}

void TestPrint::pageRangeStillPrintsEverything()
{
    // The whole archive: 996 lines, many pages.
    click("But3");
    QCOMPARE(box("RichEdit1")->document()->blockCount(), 996);
    const int lastJob = newestJobId(queue_);

    DialogAnswer answer = DialogAnswer::onPrinter(queue_);
    answer.FromPage = 2;
    answer.ToPage = 3;
    DialogSeen seen;
    QVERIFY(printWith(answer, &seen));
    QCOMPARE(seen.RangeChosen, QStringLiteral("2-3"));

    const std::optional<ServerJob> job = waitForJob(lastJob);
    QVERIFY2(job, "the server completed no job");
    const PrintedText printed = printedJob(*job);
    QVERIFY2(printed.Pages > 3, qPrintable(QString::number(printed.Pages)));
    QCOMPARE(printed.Lines, reportLines("RichEdit1"));
}

void TestPrint::serverPageChoiceIsDropped()
{
    // Qt's dialog hands a page list ("Pages: 2-3") and the odd/even choice to the print
    // server as job options; they go, the other options stay.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(QString::fromUtf8(queue_));
    QPrintEngine* engine = printer.printEngine();
    const auto cupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);
    engine->setProperty(cupsOptions, QStringList{QStringLiteral("page-ranges"), QStringLiteral("2-3"),
                                                 QStringLiteral("number-up"), QStringLiteral("1"),
                                                 QStringLiteral("page-set"), QStringLiteral("odd")});
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(2, 3);

    ClearPageChoice(printer);
    QCOMPARE(engine->property(cupsOptions).toStringList(),
             QStringList({QStringLiteral("number-up"), QStringLiteral("1")}));
    QCOMPARE(printer.printRange(), QPrinter::AllPages);
    QCOMPARE(printer.fromPage(), 0);
    QCOMPARE(printer.toPage(), 0);
}

void TestPrint::cancelPrintsNothing_data()
{
    QTest::addColumn<bool>("withSelection");
    QTest::newRow("whole report") << false;
    QTest::newRow("selection") << true;
}

void TestPrint::cancelPrintsNothing()
{
    QFETCH(bool, withSelection);
    composeBlockReport();
    if (withSelection)
        selectInReport(5, 0, 10);
    const int lastJob = newestJobId(queue_);

    DialogSeen seen;
    QVERIFY(printWith(DialogAnswer::cancelled(), &seen));
    QCOMPARE(seen.ScratchBoxVisible, withSelection);
    QVERIFY(!box("RichEdit2")->isVisible());
    // A job would be on the server by now: the job is handed over before "Печать " returns.
    QCOMPARE(newestJobId(queue_), lastJob);
}

void TestPrint::printToFile()
{
    composeBlockReport();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("report.pdf"));
    const int lastJob = newestJobId(queue_);

    DialogSeen seen;
    QVERIFY(printWith(DialogAnswer::toFile(file), &seen));

    QVERIFY(QFile::exists(file));
    const PrintedText printed = readPdf(file);
    QCOMPARE(printed.Lines, reportLines("RichEdit1"));
    QCOMPARE(printed.Pages, 1);
    QCOMPARE(pdfTitle(file), kWholeTitle);
    QCOMPARE(newestJobId(queue_), lastJob);
}

void TestPrint::refusedJobShowsTheErrorBox()
{
    composeBlockReport();
    selectInReport(4, 0, 12);
    const QString queue = QString::fromUtf8(queue_);
    QCOMPARE(QProcess::execute(QStringLiteral("cupsreject"), {queue}), 0);
    const auto acceptAgain = qScopeGuard([&] { QProcess::execute(QStringLiteral("cupsaccept"), {queue}); });

    DialogSeen seen;
    BoxSeen error;
    QVERIFY(printWith(DialogAnswer::onPrinter(queue_), &seen, &error));
    QCOMPARE(error.Icon, QMessageBox::Critical);
    QCOMPARE(error.Text, QStringLiteral("Система печати не приняла задание."));
    QCOMPARE(error.Buttons, QStringList{QStringLiteral("OK")});
    // The scratch box stays shown after a failure, until the next selection print.
    QVERIFY(box("RichEdit2")->isVisible());
}

}  // namespace ortin

ORTIN_WINDOW_TEST_MAIN(ortin::TestPrint)
#include "tst_print.moc"
