// Printing the report through the program's own path to a real print server: "Печать "
// opens Qt's print dialog, which the test answers (and only it); the job then goes to the
// private test server's virtual PDF printer (tests/print/print_server_start.sh). The
// test reads back what a person at the printer would see: the job title the server
// recorded and the text of the printed pages.
#include "archive_builder.h"
#include "print_dialog_answers.h"
#include "print_test_support.h"
#include "report_printer.h"
#include "tform_main.h"
#include "window_test_main.h"
#include "window_test_support.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QPrintEngine>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

namespace ortin {

namespace {

using test::AnswerMessageBox;
using test::AnswerPrintDialog;
using test::AnswerPropertiesLandscape;
using test::ArchiveBuilder;
using test::BoxSeen;
using test::kReportHeaderLineText;
using test::ModalAnswerer;
using test::NormalisedLines;
using test::PdfPage;
using test::PdfPageSize;
using test::PdfTitle;
using test::PdfWord;
using test::PrintDialogAnswer;
using test::PrintDialogSeen;
using test::PrintedText;
using test::ReadPdfWords;
using test::ReadPrintedPdf;
using test::ServerJob;
using test::TempArchiveFile;
using test::WindowFixture;

const QString kWholeTitle = QStringLiteral("Печать всего архива");
const QString kSelectionTitle = QStringLiteral("Печать  выделенной части архива");
const QString kHeading = QStringLiteral("Печать выделенной части архива");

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
    QPlainTextEdit* box(const char* name) const { return window_.control<QPlainTextEdit>(name); }
    void click(const char* button) { QTest::mouseClick(window_.control<QPushButton>(button), Qt::LeftButton); }
    // The one-table report of the newest block in RichEdit1, through the report panel.
    void composeBlockReport();
    // Selects `length` characters of line `line` of RichEdit1 from `column`.
    void selectInReport(int line, int column, int length);
    // Presses "Печать " with the dialog answered as given; false when the boxes did not go as planned.
    bool printWith(const PrintDialogAnswer& answer, PrintDialogSeen* seen, BoxSeen* errorBox = nullptr);
    QStringList reportLines(const char* name) const { return NormalisedLines(box(name)->toPlainText()); }

    test::TestPrintServer server_;
    QByteArray queue_;
    std::unique_ptr<TempArchiveFile> archive_;
    WindowFixture<TForm_main> window_;
};

void TestPrint::initTestCase()
{
    if (!server_.unavailable().isEmpty())
        QSKIP(qPrintable(QStringLiteral("print server unavailable: %1").arg(server_.unavailable())));
    QVERIFY2(server_.isSet(), "run under tests/print/with_print_server.sh");
    queue_ = server_.queue();

    ArchiveBuilder builder;
    builder.fillAll().writeOffset(8 * 300);
    archive_ = std::make_unique<TempArchiveFile>(builder.bytes());
}

void TestPrint::init()
{
    QVERIFY(window_.open());
    QVERIFY(test::ChooseArchive(*window_, QString::fromStdString(archive_->pathString())));
    window_.control<QAction>("APrint")->trigger();
}

void TestPrint::cleanup()
{
    window_.close();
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

bool TestPrint::printWith(const PrintDialogAnswer& answer, PrintDialogSeen* seen, BoxSeen* errorBox)
{
    std::vector<ModalAnswerer::Step> steps{AnswerPrintDialog(answer, seen, box("RichEdit2"))};
    if (answer.Landscape)
        steps.push_back(AnswerPropertiesLandscape());
    if (errorBox != nullptr)
        steps.push_back(AnswerMessageBox(errorBox));
    ModalAnswerer script(std::move(steps));
    click("But5");
    return script.finished() && script.unexpected() == 0;
}

void TestPrint::wholeReport()
{
    composeBlockReport();
    const QString before = box("RichEdit1")->toPlainText();
    const int lastJob = server_.newestJobId(queue_);

    PrintDialogSeen seen;
    QVERIFY(printWith(PrintDialogAnswer::onPrinter(queue_), &seen));
    QVERIFY(seen.PrintDialog);
    QVERIFY2(!seen.SelectionOffered, "the dialog must not offer printing the selection");
    QVERIFY(seen.PrintToFileOffered);
    QVERIFY(seen.Printers.contains(QString::fromUtf8(queue_)));
    QVERIFY(!seen.WatchedVisible);

    const std::optional<ServerJob> job = server_.waitForJob(lastJob);
    QVERIFY2(job, "the server completed no job");
    QCOMPARE(job->Title, kWholeTitle);
    const PrintedText printed = server_.printedJob(*job);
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
    const int lastJob = server_.newestJobId(queue_);

    PrintDialogSeen seen;
    QVERIFY(printWith(PrintDialogAnswer::onPrinter(queue_), &seen));
    QVERIFY(seen.WatchedVisible);
    QVERIFY(!box("RichEdit2")->isVisible());
    QCOMPARE(box("RichEdit2")->toPlainText(), QStringList({kHeading, kReportHeaderLineText, fragment}).join(QLatin1Char('\n')));
    // The report keeps its text and its selection.
    QCOMPARE(box("RichEdit1")->textCursor().selectedText(), fragment);

    const std::optional<ServerJob> job = server_.waitForJob(lastJob);
    QVERIFY2(job, "the server completed no job");
    QCOMPARE(job->Title, kSelectionTitle);
    QCOMPARE(server_.printedJob(*job).Lines, NormalisedLines(QStringList({kHeading, kReportHeaderLineText, fragment}).join(QLatin1Char('\n'))));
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

    PrintDialogSeen seen;
    QVERIFY(printWith(PrintDialogAnswer::onPrinter(queue_), &seen));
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
    const int lastJob = server_.newestJobId(queue_);

    PrintDialogSeen seen;
    QVERIFY(printWith(PrintDialogAnswer::onPrinter(queue_), &seen));
    const std::optional<ServerJob> job = server_.waitForJob(lastJob);
    QVERIFY2(job, "the server completed no job");
    QCOMPARE(job->Title, kWholeTitle);
    const PrintedText printed = server_.printedJob(*job);
    QCOMPARE(printed.Pages, 1);
    QCOMPARE(printed.Lines, QStringList());
}

void TestPrint::pageRangeStillPrintsEverything()
{
    // The whole archive: 996 lines, many pages.
    click("But3");
    QCOMPARE(box("RichEdit1")->document()->blockCount(), 996);
    const int lastJob = server_.newestJobId(queue_);

    PrintDialogAnswer answer = PrintDialogAnswer::onPrinter(queue_);
    answer.FromPage = 2;
    answer.ToPage = 3;
    PrintDialogSeen seen;
    QVERIFY(printWith(answer, &seen));
    QCOMPARE(seen.RangeChosen, QStringLiteral("2-3"));

    const std::optional<ServerJob> job = server_.waitForJob(lastJob);
    QVERIFY2(job, "the server completed no job");
    const PrintedText printed = server_.printedJob(*job);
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
    const int lastJob = server_.newestJobId(queue_);

    PrintDialogSeen seen;
    QVERIFY(printWith(PrintDialogAnswer::cancelled(), &seen));
    QCOMPARE(seen.WatchedVisible, withSelection);
    QVERIFY(!box("RichEdit2")->isVisible());
    // A job would be on the server by now: the job is handed over before "Печать " returns.
    QCOMPARE(server_.newestJobId(queue_), lastJob);
}

void TestPrint::printToFile()
{
    composeBlockReport();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("report.pdf"));
    const int lastJob = server_.newestJobId(queue_);

    PrintDialogSeen seen;
    QVERIFY(printWith(PrintDialogAnswer::toFile(file), &seen));

    QVERIFY(QFile::exists(file));
    const PrintedText printed = ReadPrintedPdf(file);
    QCOMPARE(printed.Lines, reportLines("RichEdit1"));
    QCOMPARE(printed.Pages, 1);
    QCOMPARE(PdfTitle(file), kWholeTitle);
    QCOMPARE(server_.newestJobId(queue_), lastJob);
}

void TestPrint::refusedJobShowsTheErrorBox()
{
    composeBlockReport();
    selectInReport(4, 0, 12);
    const QString queue = QString::fromUtf8(queue_);
    QCOMPARE(QProcess::execute(QStringLiteral("cupsreject"), {queue}), 0);
    const auto acceptAgain = qScopeGuard([&] { QProcess::execute(QStringLiteral("cupsaccept"), {queue}); });

    PrintDialogSeen seen;
    BoxSeen error;
    QVERIFY(printWith(PrintDialogAnswer::onPrinter(queue_), &seen, &error));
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
    PrintDialogSeen seen;
    QVERIFY(printWith(PrintDialogAnswer::toFile(file), &seen));

    // Every character of the report is printed, in its order; only blanks and line breaks
    // differ, so the long caption is there whole.
    const PrintedText printed = ReadPrintedPdf(file);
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
    const QList<PdfPage> pages = ReadPdfWords(file);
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
    const QByteArray other = server_.otherQueue();
    composeBlockReport();
    const int lastOnOther = server_.newestJobId(other);
    const int lastOnDefault = server_.newestJobId(queue_);

    PrintDialogAnswer first = PrintDialogAnswer::onPrinter(other);
    first.Landscape = true;
    first.Copies = 2;
    PrintDialogSeen seenFirst;
    QVERIFY(printWith(first, &seenFirst));
    QCOMPARE(seenFirst.PrinterShown, QString::fromUtf8(queue_));
    PrintDialogSeen seenSecond;
    QVERIFY(printWith(PrintDialogAnswer::asShown(), &seenSecond));
    QCOMPARE(seenSecond.PrinterShown, QString::fromUtf8(other));
    QCOMPARE(seenSecond.CopiesShown, 2);

    const QList<ServerJob> jobs = server_.waitForJobs(other, lastOnOther, 2);
    QCOMPARE(jobs.size(), 2);
    QCOMPARE(server_.newestJobId(queue_), lastOnDefault);
    for (const ServerJob& job : jobs) {
        QCOMPARE(job.Title, kWholeTitle);
        // The document as the server keeps it: landscape pages.
        const QSizeF page = PdfPageSize(server_.spooledDocument(job));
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
    const int lastJob = server_.newestJobId(queue_);
    PrintDialogAnswer first = PrintDialogAnswer::toFile(file);
    first.Landscape = true;
    PrintDialogSeen seenFirst;
    QVERIFY(printWith(first, &seenFirst));
    const QSizeF firstPage = PdfPageSize(file);
    QVERIFY2(firstPage.width() > firstPage.height(), qPrintable(QStringLiteral("%1 x %2").arg(firstPage.width()).arg(firstPage.height())));
    QVERIFY(QFile::remove(file));

    PrintDialogSeen seenSecond;
    QVERIFY(printWith(PrintDialogAnswer::asShown(), &seenSecond));
    QCOMPARE(seenSecond.PrinterShown, seenFirst.Printers.last());
    QVERIFY(QFile::exists(file));
    QCOMPARE(ReadPrintedPdf(file).Lines, reportLines("RichEdit1"));
    QCOMPARE(PdfPageSize(file), firstPage);
    QCOMPARE(server_.newestJobId(queue_), lastJob);
}

}  // namespace ortin

ORTIN_WINDOW_TEST_MAIN(ortin::TestPrint)
#include "tst_print.moc"

