// Printing the history window's report through the print dialog to a PDF on the test
// print server (tests/print): every line of ortin4history's report for the site and the
// filters, wrapped where wider than the page, and on every page a footer with the
// site's name and "стр. N из M".
#include "history_window_test_support.h"

#include "history_report_dialog.h"
#include "print_dialog_answers.h"
#include "print_test_support.h"
#include "window_test_main.h"

#include <QAction>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace ortin {

namespace {

using test::AnswerPrintDialog;
using test::ModalAnswerer;
using test::NormalisedLines;
using test::PrintDialogAnswer;
using test::PrintedText;
using test::ReadPrintedPdf;
using test::WindowFixture;

// The printed text without its blanks and line breaks: a line wider than the page (the
// gap's) wraps onto the next one.
QString withoutBlanks(const QStringList& lines)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return lines.join(QString()).remove(space);
}

}  // namespace

class TestHistoryPrint : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void printsTheReportOfTheFilteredHistory();
    void printsFromTheReportWindow();

private:
    QTemporaryDir dir_;
    test::TestPrintServer server_;
    std::unique_ptr<test::SeriesStore> store_;
    WindowFixture<HistoryWindow> window_;
};

void TestHistoryPrint::initTestCase()
{
    if (!server_.unavailable().isEmpty())
        QSKIP(qPrintable(QStringLiteral("print server unavailable: %1").arg(server_.unavailable())));
    QVERIFY2(server_.isSet(), "run under tests/print/with_print_server.sh");
    qputenv("XDG_CONFIG_HOME", dir_.filePath(QStringLiteral("config")).toUtf8());
    store_ = std::make_unique<test::SeriesStore>();
}

void TestHistoryPrint::init()
{
    QVERIFY(window_.open());
    QSignalSpy shown(window_.get(), &HistoryWindow::sitesShown);
    window_->start(store_->path(), test::kSeriesSite);
    QTRY_VERIFY(shown.count() > 0);
    QVERIFY(test::WaitIdle(*window_));
}

void TestHistoryPrint::cleanup()
{
    window_.close();
}

void TestHistoryPrint::printsTheReportOfTheFilteredHistory()
{
    window_.control<QComboBox>("KindCombo")->setCurrentIndex(3);
    QVERIFY(test::WaitIdle(*window_));
    const QString pdf = dir_.filePath(QStringLiteral("history.pdf"));
    {
        ModalAnswerer answerer({AnswerPrintDialog(PrintDialogAnswer::toFile(pdf))});
        window_.control<QAction>("APrint")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(answerer.finished(), 60000);
        QVERIFY(test::WaitIdle(*window_));
    }
    const std::string report =
        test::RunHistoryCli(store_->path(), {"report", "--site", test::kSeriesSite, "--kind", "реле"});
    const PrintedText printed = ReadPrintedPdf(pdf);
    QVERIFY(printed.Pages > 1);
    const QStringList expected = NormalisedLines(QString::fromStdString(report));
    QCOMPARE(withoutBlanks(printed.Lines), withoutBlanks(expected));
    // Only the gap's line is wider than the page.
    QCOMPARE(printed.Lines.size(), expected.size() + 1);
    QCOMPARE(printed.Footers.size(), printed.Pages);
    for (int page = 0; page < printed.Pages; ++page)
        QCOMPARE(printed.Footers[page], QStringLiteral("%1 стр. %2 из %3")
                                            .arg(QString::fromStdString(test::kSeriesSite))
                                            .arg(page + 1)
                                            .arg(printed.Pages));
    QCOMPARE(test::PdfTitle(pdf), QStringLiteral("История объекта %1").arg(QString::fromStdString(test::kSeriesSite)));
}

void TestHistoryPrint::printsFromTheReportWindow()
{
    QSignalSpy shown(window_.get(), &HistoryWindow::reportShown);
    window_.control<QAction>("AReport")->trigger();
    QTRY_COMPARE(shown.count(), 1);
    auto* report = window_->findChild<HistoryReportDialog*>(QStringLiteral("HistoryReport"));
    QVERIFY(report && report->isVisible());
    const std::string expected = test::RunHistoryCli(store_->path(), {"report", "--site", test::kSeriesSite});
    QCOMPARE(report->textBox()->toPlainText() + QLatin1Char('\n'), QString::fromStdString(expected));
    const QString pdf = dir_.filePath(QStringLiteral("report.pdf"));
    {
        ModalAnswerer answerer({AnswerPrintDialog(PrintDialogAnswer::toFile(pdf))});
        QTest::mouseClick(report->findChild<QPushButton*>(QStringLiteral("ReportPrint")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(answerer.finished(), 60000);
    }
    QCOMPARE(withoutBlanks(ReadPrintedPdf(pdf).Lines), withoutBlanks(NormalisedLines(QString::fromStdString(expected))));
    // Escape closes the report window.
    QVERIFY(test::ActivateWindow(report));
    QTest::keyClick(report, Qt::Key_Escape);
    QTRY_VERIFY(!report->isVisible());
}

}  // namespace ortin

ORTIN_WINDOW_TEST_MAIN(ortin::TestHistoryPrint)
#include "tst_history_print.moc"
