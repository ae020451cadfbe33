// ortin4report's default output against the report box of the real window after
// "Просмотр всего архива" on the same archive, chosen through the open dialog.

#include "cli_fixtures.h"
#include "tform_main.h"
#include "window_test_main.h"
#include "window_test_support.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

namespace ortin {

namespace {

using ArchiveBytes = std::function<std::vector<std::uint8_t>()>;

}  // namespace

class TestCliWindowReport : public QObject {
    Q_OBJECT

private slots:
    void wholeArchiveEqualsTheWindowsReport_data();
    void wholeArchiveEqualsTheWindowsReport();
};

void TestCliWindowReport::wholeArchiveEqualsTheWindowsReport_data()
{
    QTest::addColumn<int>("archive");
    QTest::newRow("mixed records") << 0;
    QTest::newRow("young ring") << 1;
    QTest::newRow("device ring, wrapped") << 2;
}

void TestCliWindowReport::wholeArchiveEqualsTheWindowsReport()
{
    QFETCH(int, archive);
    const ArchiveBytes archives[] = {cli::test::MixedArchive, cli::test::YoungArchive,
                                     [] { return cli::test::DeviceReadout(1700); }};
    const test::TempArchiveFile file(archives[archive]());

    test::WindowFixture<TForm_main> window;
    QVERIFY(window.open());
    QVERIFY(test::ChooseArchive(*window, QString::fromStdString(file.pathString())));
    QTest::keyClick(window.get(), Qt::Key_F4);
    QPushButton* wholeArchive = window->findChild<QPushButton*>(QStringLiteral("But3"));
    QVERIFY(wholeArchive != nullptr);
    QTest::mouseClick(wholeArchive, Qt::LeftButton);
    const QString windowReport = window->findChild<QPlainTextEdit*>(QStringLiteral("RichEdit1"))->toPlainText();

    const cli::test::CliRun run = cli::test::RunWith({file.pathString()});
    QCOMPARE(run.Status, 0);
    // The command line ends its last line with a line feed, as a text file does.
    QCOMPARE(QString::fromStdString(run.Out), windowReport + QLatin1Char('\n'));
    QCOMPARE(QByteArray::fromStdString(run.Out), windowReport.toUtf8() + '\n');
}

}  // namespace ortin

ORTIN_WINDOW_TEST_MAIN(ortin::TestCliWindowReport)
#include "tst_cli_window_report.moc"
