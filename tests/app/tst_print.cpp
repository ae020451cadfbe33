// Printing the report through the program's own path to a real print server: "Печать "
// opens Qt's print dialog, which the test answers (and only it); the job then goes to the
// private test server's virtual PDF printer (tests/print/print_server_start.sh). The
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

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

namespace ortin {

namespace {

using test::AnswerMessageBox;
using test::ArchiveBuilder;
using test::BoxSeen;
using test::Control;
using test::kReportHeaderLineText;
using test::ModalAnswerer;
using test::TempArchiveFile;

const QString kWholeTitle = QStringLiteral("Печать всего архива");
const QString kSelectionTitle = QStringLiteral("Печать  выделенной части архива");
const QString kHeading = QStringLiteral("Печать выделенной части архива");

// Long enough for the filters of the virtual printer to turn a large report into PDF.
constexpr int kJobTimeoutMs = 120000;

// How the test answers the print dialog.
struct DialogAnswer {
    enum class Kind { Printer, File, Cancel, AsShown };
    Kind Choice = Kind::Printer;
    QString Printer;    // Printer: the queue to choose
    QString FileName;   // File: where the PDF goes
    int FromPage = 0;   // Printer: a page range "from ... to" when not 0
    int ToPage = 0;
    bool Landscape = false;  // Printer or File: landscape pages, in the printer's properties
    int Copies = 0;          // Printer or File: the number of copies when not 0

    // Confirms the dialog as it opens, changing nothing.
    static DialogAnswer asShown()
    {
        DialogAnswer answer;
        answer.Choice = Kind::AsShown;
        return answer;
    }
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
    QString PrinterShown;  // the printer the dialog offered first
    int CopiesShown = 0;
};

ModalAnswerer::Step AnswerPrintDialog(DialogAnswer answer, const QWidget* scratchBox, DialogSeen* seen)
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
        seen->PrinterShown = printers->currentText();
        auto* copies = dialog->findChild<QSpinBox*>(QStringLiteral("copies"));
        seen->CopiesShown = copies ? copies->value() : 0;

        switch (answer.Choice) {
        case DialogAnswer::Kind::AsShown:
            break;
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
        if (answer.Copies > 0 && copies != nullptr)
            copies->setValue(answer.Copies);
        if (answer.Landscape) {
            // The orientation lies in the printer's properties: a dialog of its own,
            // answered by AnswerPropertiesLandscape.
            auto* properties = dialog->findChild<QPushButton*>(QStringLiteral("properties"));
            if (properties == nullptr) {
                modal->close();
                return;
            }
            QTest::mouseClick(properties, Qt::LeftButton);
        }
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    };
}

// Answers the printer's properties dialog: landscape pages.
ModalAnswerer::Step AnswerPropertiesLandscape()
{
    return [](QWidget* modal) {
        auto* landscape = modal->findChild<QRadioButton*>(QStringLiteral("landscape"));
        auto* buttons = modal->findChild<QDialogButtonBox*>();
        if (landscape == nullptr || buttons == nullptr) {
            modal->close();
            return;
        }
        landscape->click();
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
// (a printed tab is only a distance), empty lines left out, without the pages' footers;
// the footers, one per page as printed; and the number of pages.
struct PrintedText {
    QStringList Lines;
    QStringList Footers;
    int Pages = 0;
};

// The font joins letter pairs such as "fl" into one ligature glyph, and pdftotext gives that
// glyph back as one character (U+FB02); the printed text is the letters, so they are split again.
QString withoutLigatures(QString text)
{
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (text[i].unicode() >= 0xFB00 && text[i].unicode() <= 0xFB06)
            text.replace(i, 1, QString(text[i]).normalized(QString::NormalizationForm_KC));
    }
    return text;
}

QStringList normalisedLines(const QString& text)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString simple = withoutLigatures(line).replace(space, QStringLiteral(" ")).trimmed();
        if (!simple.isEmpty())
            lines << simple;
    }
    return lines;
}

// A footer line: the archive's file name (if any) and "стр. N из M".
const QRegularExpression kFooterLine(QStringLiteral("^(?:(.+) )?стр\\. (\\d+) из (\\d+)$"));

PrintedText readPdf(const QString& path)
{
    const QString text = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), path, QStringLiteral("-")});
    // pdftotext ends every page with a form feed; a page's footer is drawn last.
    PrintedText printed;
    QStringList pages = text.split(QLatin1Char('\f'));
    pages.removeLast();
    printed.Pages = static_cast<int>(pages.size());
    for (const QString& page : pages) {
        QStringList lines = normalisedLines(page);
        if (!lines.isEmpty() && kFooterLine.match(lines.last()).hasMatch())
            printed.Footers << lines.takeLast();
        printed.Lines << lines;
    }
    return printed;
}

// The words of a PDF's pages with their boxes in points, as pdftotext places them.
struct PdfWord {
    QString Text;
    QRectF Box;
};
struct PdfPage {
    QSizeF Size;
    QList<PdfWord> Words;
};

QList<PdfPage> readPdfWords(const QString& path)
{
    const QString html = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    static const QRegularExpression page(QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">"));
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.-]+)\" yMin=\"([\\d.-]+)\" xMax=\"([\\d.-]+)\" yMax=\"([\\d.-]+)\">([^<]*)</word>"));
    QList<PdfPage> pages;
    for (const QString& chunk : html.split(QStringLiteral("</page>"))) {
        const QRegularExpressionMatch size = page.match(chunk);
        if (!size.hasMatch())
            continue;
        PdfPage pdfPage{QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble()), {}};
        for (auto it = word.globalMatch(chunk); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            QString text = m.captured(5);
            text.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"))
                .replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            pdfPage.Words.append({text, QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                               QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
        }
        pages.append(pdfPage);
    }
    return pages;
}

// Where two texts part: the index and a few characters of each from there.
QString firstDifference(const QString& actual, const QString& expected)
{
    qsizetype at = 0;
    while (at < actual.size() && at < expected.size() && actual.at(at) == expected.at(at))
        ++at;
    return QStringLiteral("from character %1: printed \"%2\", expected \"%3\"")
        .arg(at)
        .arg(actual.mid(at, 40), expected.mid(at, 40));
}

QString withoutBlanks(QString text)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return text.remove(space);
}

// The size of a PDF's first page in points.
QSizeF pdfPageSize(const QString& path)
{
    const QString info = runTool(QStringLiteral("pdfinfo"), {path});
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^Page size:\\s*([\\d.]+) x ([\\d.]+)"), QRegularExpression::MultilineOption)
            .match(info);
    return match.hasMatch() ? QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble()) : QSizeF();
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
    void longReportOnPaper();
    void printerKeptForTheNextJob();
    void fileKeptForTheNextJob();

private:
    QPlainTextEdit* box(const char* name) const { return Control<QPlainTextEdit>(*window_, name); }
    void click(const char* button) { QTest::mouseClick(Control<QPushButton>(*window_, button), Qt::LeftButton); }
    // The one-table report of the newest block in RichEdit1, through the report panel.
    void composeBlockReport();
    // Selects `length` characters of line `line` of RichEdit1 from `column`.
    void selectInReport(int line, int column, int length);
    // Presses "Печать " with the dialog answered as given; false when the boxes did not go as planned.
    bool printWith(const DialogAnswer& answer, DialogSeen* seen, BoxSeen* errorBox = nullptr);
    // Waits for the server to complete the next job after `afterId`, then reads its PDF.
    std::optional<ServerJob> waitForJob(int afterId);
    // Waits until the server has completed `count` jobs of `queue` after `afterId`.
    QList<ServerJob> waitForJobs(const QByteArray& queue, int afterId, int count);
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
             "run under tests/print/with_print_server.sh");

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
    Control<QAction>(*window_, "APrint")->trigger();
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
    std::vector<ModalAnswerer::Step> steps{AnswerPrintDialog(answer, box("RichEdit2"), seen)};
    if (answer.Landscape)
        steps.push_back(AnswerPropertiesLandscape());
    if (errorBox != nullptr)
        steps.push_back(AnswerMessageBox(errorBox));
    ModalAnswerer script(std::move(steps));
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

QList<ServerJob> TestPrint::waitForJobs(const QByteArray& queue, int afterId, int count)
{
    QList<ServerJob> done;
    const auto completed = [&] {
        done.clear();
        for (const ServerJob& job : serverJobs(queue, CUPS_WHICHJOBS_COMPLETED)) {
            if (job.Id > afterId)
                done.append(job);
        }
        return done.size() >= count;
    };
    if (!QTest::qWaitFor(completed, kJobTimeoutMs))
        qWarning("only %d of %d jobs completed", static_cast<int>(done.size()), count);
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
    QCOMPARE(box("RichEdit2")->toPlainText(), QStringList({kHeading, kReportHeaderLineText, fragment}).join(QLatin1Char('\n')));
    // The report keeps its text and its selection.
    QCOMPARE(box("RichEdit1")->textCursor().selectedText(), fragment);

    const std::optional<ServerJob> job = waitForJob(lastJob);
    QVERIFY2(job, "the server completed no job");
    QCOMPARE(job->Title, kSelectionTitle);
    QCOMPARE(printedJob(*job).Lines, normalisedLines(QStringList({kHeading, kReportHeaderLineText, fragment}).join(QLatin1Char('\n'))));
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
    QCOMPARE(lines.at(1), kReportHeaderLineText);
    QCOMPARE(lines.at(2), report->document()->firstBlock().text());
    QCOMPARE(lines.at(3), QString());
    QCOMPARE(lines.at(4), QString());
    QCOMPARE(lines.at(5), kReportHeaderLineText);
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

void TestPrint::longReportOnPaper()
{
    // The whole archive under a 133-character path of Cyrillic folders, with the longest
    // event and entry texts and a blank record among its rows: many pages.
    ArchiveBuilder builder;
    builder.fillAll().writeOffset(8 * 300);
    const std::array<std::pair<std::uint8_t, std::uint8_t>, 6> longest{
        {{23, 0}, {29, 0}, {22, 0}, {31, 0}, {0, 192}, {51, 255}}};
    for (std::size_t i = 0; i < longest.size(); ++i)
        builder.slot(299 - i, ArchiveRecord{longest[i].first, longest[i].second, 5, 4, 3, 24, 5, 18});
    builder.slot(290, ArchiveRecord{});
    const TempArchiveFile archive(builder.bytes(), TempArchiveFile::LongCyrillicName(133));
    const QString path = QString::fromStdString(archive.pathString());
    QCOMPARE(path.size(), 133);
    QVERIFY(test::ChooseArchive(*window_, path));
    click("But3");
    QPlainTextEdit* report = box("RichEdit1");
    QCOMPARE(report->document()->blockCount(), 996);
    const QString caption = report->document()->firstBlock().text();
    QVERIFY(caption.endsWith(path));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("report.pdf"));
    DialogSeen seen;
    QVERIFY(printWith(DialogAnswer::toFile(file), &seen));

    // Every character of the report is printed, in its order; only blanks and line breaks
    // differ, so the long caption is there whole.
    const PrintedText printed = readPdf(file);
    QVERIFY2(printed.Pages > 3, qPrintable(QString::number(printed.Pages)));
    const QString printedText = withoutBlanks(printed.Lines.join(QString()));
    QVERIFY(printedText.startsWith(withoutBlanks(caption)));
    QVERIFY2(printedText == withoutBlanks(report->toPlainText()),
             qPrintable(firstDifference(printedText, withoutBlanks(report->toPlainText()))));
    // Every page: its number, the page count and the archive's file name.
    QCOMPARE(printed.Footers.size(), printed.Pages);
    for (int page = 0; page < printed.Pages; ++page)
        QCOMPARE(printed.Footers.at(page), QStringLiteral("arhiv1.dat стр. %1 из %2").arg(page + 1).arg(printed.Pages));

    // Where the words lie: inside the page's 2 cm margins, the footer below the text, and
    // the time and date columns each starting at one place on every page.
    const QList<PdfPage> pages = readPdfWords(file);
    QCOMPARE(pages.size(), printed.Pages);
    const qreal margin = 2.0 / 2.54 * 72.0;
    static const QRegularExpression time(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"));
    static const QRegularExpression date(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d\\d$"));
    QList<qreal> timeStarts;
    QList<qreal> dateStarts;
    for (const PdfPage& page : pages) {
        QVERIFY(!page.Words.isEmpty());
        qreal footerTop = 0;
        for (const PdfWord& word : page.Words)
            footerTop = std::max(footerTop, word.Box.top());
        qreal textBottom = 0;
        for (const PdfWord& word : page.Words) {
            const QString where = QStringLiteral("%1 at %2..%3 of %4").arg(word.Text).arg(word.Box.left()).arg(word.Box.right()).arg(page.Size.width());
            QVERIFY2(word.Box.left() >= margin - 1 && word.Box.right() <= page.Size.width() - margin + 1, qPrintable(where));
            if (word.Box.top() >= footerTop - 1)
                continue;  // the footer line
            textBottom = std::max(textBottom, word.Box.bottom());
            if (time.match(word.Text).hasMatch())
                timeStarts << word.Box.left();
            if (date.match(word.Text).hasMatch())
                dateStarts << word.Box.left();
        }
        QVERIFY(footerTop > textBottom);
        QVERIFY(footerTop > page.Size.height() - margin);
    }
    QCOMPARE(timeStarts.size(), 991);  // every record but the blank one
    QCOMPARE(dateStarts.size(), 991);
    for (const QList<qreal>& starts : {timeStarts, dateStarts}) {
        const auto [low, high] = std::minmax_element(starts.begin(), starts.end());
        QVERIFY2(*high - *low < 0.5, qPrintable(QStringLiteral("%1 .. %2").arg(*low).arg(*high)));
    }
}

void TestPrint::printerKeptForTheNextJob()
{
    // The first print goes to the printer that is not the system's default, on landscape
    // pages, two copies; the second print confirms the dialog as it opens.
    const QByteArray other = qgetenv("ORTIN_PRINT_OTHER_QUEUE");
    QVERIFY2(!other.isEmpty(), "run under tests/print/with_print_server.sh");
    composeBlockReport();
    const int lastOnOther = newestJobId(other);
    const int lastOnDefault = newestJobId(queue_);

    DialogAnswer first = DialogAnswer::onPrinter(other);
    first.Landscape = true;
    first.Copies = 2;
    DialogSeen seenFirst;
    QVERIFY(printWith(first, &seenFirst));
    QCOMPARE(seenFirst.PrinterShown, QString::fromUtf8(queue_));
    DialogSeen seenSecond;
    QVERIFY(printWith(DialogAnswer::asShown(), &seenSecond));
    QCOMPARE(seenSecond.PrinterShown, QString::fromUtf8(other));
    QCOMPARE(seenSecond.CopiesShown, 2);

    const QList<ServerJob> jobs = waitForJobs(other, lastOnOther, 2);
    QCOMPARE(jobs.size(), 2);
    QCOMPARE(newestJobId(queue_), lastOnDefault);
    for (const ServerJob& job : jobs) {
        QCOMPARE(job.Title, kWholeTitle);
        // The document as the server keeps it: landscape pages.
        const QSizeF page = pdfPageSize(QDir(spoolDir_).filePath(QStringLiteral("d%1-001").arg(job.Id, 5, 10, QLatin1Char('0'))));
        QVERIFY2(page.width() > page.height(), qPrintable(QStringLiteral("%1 x %2").arg(page.width()).arg(page.height())));
    }
}

void TestPrint::fileKeptForTheNextJob()
{
    // Printing to a PDF file on landscape pages, then confirming the dialog as it opens:
    // the same file again, landscape.
    composeBlockReport();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("report.pdf"));
    const int lastJob = newestJobId(queue_);
    DialogAnswer first = DialogAnswer::toFile(file);
    first.Landscape = true;
    DialogSeen seenFirst;
    QVERIFY(printWith(first, &seenFirst));
    const QSizeF firstPage = pdfPageSize(file);
    QVERIFY2(firstPage.width() > firstPage.height(), qPrintable(QStringLiteral("%1 x %2").arg(firstPage.width()).arg(firstPage.height())));
    QVERIFY(QFile::remove(file));

    DialogSeen seenSecond;
    QVERIFY(printWith(DialogAnswer::asShown(), &seenSecond));
    QCOMPARE(seenSecond.PrinterShown, seenFirst.Printers.last());
    QVERIFY(QFile::exists(file));
    QCOMPARE(readPdf(file).Lines, reportLines("RichEdit1"));
    QCOMPARE(pdfPageSize(file), firstPage);
    QCOMPARE(newestJobId(queue_), lastJob);
}

}  // namespace ortin

ORTIN_WINDOW_TEST_MAIN(ortin::TestPrint)
#include "tst_print.moc"

