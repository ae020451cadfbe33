// The history window driven as a user drives it, on a store made from the sample
// generator's series: the sites list, the table against ortin4history's report for the
// same filters, each filter, the chart against the table, a click on a day and back,
// the csv, adding readouts (file dialog, progress dialog, cancel) and the store
// remembered for the next start.
#include "history_window_test_support.h"

#include "day_chart.h"
#include "history_table_model.h"
#include "window_test_main.h"

#include "report_text.h"
#include "store_open.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QApplication>
#include <QDropEvent>
#include <QUrl>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QBarSet>
#include <QPushButton>
#include <QStackedBarSeries>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <map>
#include <memory>

namespace ortin {

namespace {

using test::AnswerMessageBox;
using test::BoxSeen;
using test::ModalAnswerer;
using test::SeriesStore;
using test::WindowFixture;

// Answers the dialog that asks for the site: `name`, then OK.
ModalAnswerer::Step answerSite(const QString& name)
{
    // The name is copied into the lambda because the step runs later, when the dialog appears. A
    // modal that is no input dialog is closed instead of being left open to wait for a user.
    return [name](QWidget* modal) {
        auto* dialog = qobject_cast<QInputDialog*>(modal);
        if (dialog == nullptr) {
            modal->close();
            return;
        }
        dialog->setTextValue(name);
        dialog->accept();
    };
}

// Presses "Отмена" of the progress dialog, recording that it showed a file's name.
ModalAnswerer::Step cancelProgress(QString* label)
{
    // The label pointer is kept until the step runs, so the string it points to has to outlive the
    // answerer; the caller declares it outside the answerer's block.
    return [label](QWidget* modal) {
        auto* progress = qobject_cast<QProgressDialog*>(modal);
        if (progress == nullptr) {
            modal->close();
            return;
        }
        // Read before the click, since cancelling may take the dialog and its label away. With no
        // object name given, findChild returns the first QLabel found below the dialog.
        if (auto* text = progress->findChild<QLabel*>())
            *label = text->text();
        auto* cancel = progress->findChild<QPushButton*>();
        // A real mouse click goes through the button's own signal, so the add is cancelled along
        // the path a user's press takes.
        QTest::mouseClick(cancel, Qt::LeftButton);
    };
}

}  // namespace

// Qt Test runs the slots in the order declared here, init() and cleanup() around each of them and
// around each data row. The window is opened anew each time, but the store is one for the whole
// run: sites and readouts added by one test are still there for the later ones. Expected counts
// have to allow for that, so moving or adding a test can change them.
class TestHistoryWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listsEverySite();
    void opensAtTheSiteNamed();
    void tableIsTheReport_data();
    void tableIsTheReport();
    void chartDaysAreTheTablesCounts();
    void aClickOnADayListsThatDayAndEscapeGoesBack();
    void aWrongEntryIsShownAndFiltersNothing();
    void csvIsOrtin4historysCsv();
    void addsFilesChosenInTheDialog();
    void fileDialogsListInRussian_data();
    void fileDialogsListInRussian();
    void aCancelledAddLeavesWholeReadoutsOnly();
    void theStoreIsRememberedForTheNextStart();
    void theDefaultStoreIsFoundAgainNotRemembered();
    void tabGoesThroughTheControlsInReadingOrder();
    void aStoreDamagedWhileShownIsSaidAndTheWindowGoesOn();
    void addsFilesDroppedOnTheWindow();

private:
    // Sets the filter widgets as a user does; an empty entry is every entry.
    void setFilters(const QString& from, const QString& to, const QString& entry, int kind);
    // The report rows the command line tool prints for the series' site under `filterArgs`,
    // without its heading lines; the tests take them as what the table has to show.
    QStringList cliLines(const std::vector<std::string>& filterArgs);

    QTemporaryDir config_;
    // Made once in initTestCase() and shared by the tests. A test that would damage a store works
    // on a copy of this one.
    std::unique_ptr<SeriesStore> store_;
    WindowFixture<HistoryWindow> window_;
};

// The environment is set before the first window is opened, because QSettings takes its user
// folder from it; set later, the run could read and write the settings of whoever runs the tests.
void TestHistoryWindow::initTestCase()
{
    // The window's settings in a folder of this run.
    qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    store_ = std::make_unique<SeriesStore>();
}

// Brings each test to the same start: the store open, the series' site chosen and its listing
// finished. The spy is connected before start(), so a signal sent while start() is still running
// is counted too. Waiting for idle matters because the sites can be shown before the records are.
void TestHistoryWindow::init()
{
    QVERIFY(window_.open());
    QSignalSpy shown(window_.get(), &HistoryWindow::sitesShown);
    window_->start(store_->path(), test::kSeriesSite);
    QTRY_VERIFY(shown.count() > 0);
    QVERIFY(test::WaitIdle(*window_));
}

void TestHistoryWindow::cleanup()
{
    window_.close();
}

// The expected sites come from a second, read-only opening of the same store, not from the window.
// Rows are compared by position, so the order has to agree as well as the texts.
void TestHistoryWindow::listsEverySite()
{
    auto opened = history::OpenStore({history::StoreKind::SqliteFile, store_->path(), false}, history::StoreAccess::Read);
    QVERIFY(opened.Store);
    const auto sites = opened.Store->sites();
    auto* table = window_.control<QTableWidget>("SitesTable");
    QCOMPARE(table->rowCount(), static_cast<int>(sites.size()));
    for (std::size_t row = 0; row < sites.size(); ++row) {
        const auto cells = historyview::SiteRowCells(sites[row]);
        for (std::size_t column = 0; column < cells.size(); ++column)
            QCOMPARE(table->item(static_cast<int>(row), static_cast<int>(column))->text(),
                     QString::fromStdString(cells[column]));
    }
    QVERIFY(!window_.control<QLabel>("StoreMessage")->isVisible());
    QVERIFY(window_.control<QAction>("AAddReadouts")->isEnabled());
}

// init() has already opened the series' site, so the two further starts check that a running
// window can be pointed elsewhere. An unknown name has to clear the choice, not leave the site
// chosen before it.
void TestHistoryWindow::opensAtTheSiteNamed()
{
    QCOMPARE(window_->chosenSite()->Name, test::kSeriesSite);
    window_->start(store_->path(), test::kSmallSite);
    // The condition is evaluated again and again while events are handled, and there may be no
    // chosen site during the change; testing the optional first keeps it from being dereferenced
    // empty.
    QTRY_VERIFY(window_->chosenSite() && window_->chosenSite()->Name == test::kSmallSite);
    window_->start(store_->path(), "Нет такого");
    QTRY_VERIFY(window_.control<QLabel>("StoreMessage")->isVisible());
    QCOMPARE(window_.control<QLabel>("StoreMessage")->text(), QStringLiteral("В хранилище нет объекта «Нет такого»"));
    QVERIFY(!window_->chosenSite());
}

// Sets all four filters on every call, so nothing from an earlier call stays in force: an empty
// date unticks its box, an empty entry blanks the edit. It returns once the window is idle, and
// callers can then read the table and the counts.
void TestHistoryWindow::setFilters(const QString& from, const QString& to, const QString& entry, int kind)
{
    const auto setDate = [this](const char* check, const char* picker, const QString& date) {
        auto* box = window_.control<QCheckBox>(check);
        // A click toggles the box, so it is sent only when the state differs from the wanted one.
        // With the box ticked and a new date given, no click is sent and just the date changes.
        if (box->isChecked() != !date.isEmpty())
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
        if (!date.isEmpty())
            window_.control<QDateEdit>(picker)->setDate(QDate::fromString(date, QStringLiteral("dd.MM.yyyy")));
    };
    setDate("FromCheck", "FromDate", from);
    setDate("ToCheck", "ToDate", to);
    auto* entryBox = window_.control<QLineEdit>("EntryEdit");
    entryBox->setFocus();
    // Select all and Backspace empty the box first, otherwise the digits would be appended: "300"
    // typed after "7" would give "7300". keyClicks() with an empty string types nothing, which
    // leaves the box blank, and Return then hands the entry over.
    entryBox->selectAll();
    QTest::keyClick(entryBox, Qt::Key_Backspace);
    QTest::keyClicks(entryBox, entry);
    QTest::keyClick(entryBox, Qt::Key_Return);
    // The index is the place in the combo box. The data rows of tableIsTheReport pair 0 with no
    // --kind at all, 1 with "вход", 2 with "ФБ" and 3 with "реле".
    window_.control<QComboBox>("KindCombo")->setCurrentIndex(kind);
    QVERIFY(test::WaitIdle(*window_));
}

// Puts the filters after the fixed `report --site` arguments, then cuts the first
// kReportFirstRowLine lines. If the output is no longer than that, mid() gives an empty list,
// which is why tableIsTheReport checks for one.
QStringList TestHistoryWindow::cliLines(const std::vector<std::string>& filterArgs)
{
    std::vector<std::string> args{"report", "--site", test::kSeriesSite};
    args.insert(args.end(), filterArgs.begin(), filterArgs.end());
    QStringList lines = test::QLinesOf(test::RunHistoryCli(store_->path(), args));
    return lines.mid(static_cast<qsizetype>(kReportFirstRowLine));
}

// Each row says the same filter twice, once for the widgets and once for the command line, and the
// two have to be kept in step. The dates differ in form: setFilters() parses "16.03.2024", while
// the tool is given "16.03.24".
void TestHistoryWindow::tableIsTheReport_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("cliArgs");
    QTest::newRow("everything") << QString() << QString() << QString() << 0 << QStringList();
    QTest::newRow("from_a_day") << QStringLiteral("20.03.2024") << QString() << QString() << 0
                                << QStringList{"--from", "20.03.24"};
    QTest::newRow("over_the_gap") << QStringLiteral("16.03.2024") << QStringLiteral("29.03.2024") << QString() << 0
                                  << QStringList{"--from", "16.03.24", "--to", "29.03.24"};
    QTest::newRow("one_entry") << QString() << QString() << QStringLiteral("3") << 0 << QStringList{"--entry", "3"};
    QTest::newRow("inputs") << QString() << QString() << QString() << 1 << QStringList{"--kind", "вход"};
    QTest::newRow("function_blocks") << QString() << QString() << QString() << 2 << QStringList{"--kind", "ФБ"};
    QTest::newRow("relays_to_a_day") << QString() << QStringLiteral("25.03.2024") << QString() << 3
                                     << QStringList{"--to", "25.03.24", "--kind", "реле"};
}

void TestHistoryWindow::tableIsTheReport()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, entry);
    QFETCH(int, kind);
    QFETCH(QStringList, cliArgs);
    setFilters(from, to, entry, kind);
    std::vector<std::string> args;
    for (const QString& arg : cliArgs)
        args.push_back(arg.toStdString());
    const QStringList expected = cliLines(args);
    // Without this, an empty report and an empty table would compare equal and the row would pass
    // having shown nothing.
    QVERIFY(!expected.isEmpty());
    // The first rows shown, then everything when the view is scrolled to the end.
    QCOMPARE(test::TableLines(*window_, 40), expected.mid(0, 40));
    // 1 << 30 is merely more lines than the report has, so no line is cut off. The comparison of
    // 40 lines has to come first, because this call leaves the whole listing loaded.
    QCOMPARE(test::TableLines(*window_, 1 << 30), expected);
    // Report lines containing "-- " are not records and are left out of the count: 50 lines with 2
    // such lines among them would have to give a record count of 48.
    QCOMPARE(window_->recordCount(), static_cast<std::int64_t>(expected.size() - expected.filter(QStringLiteral("-- ")).size()));
    QVERIFY(window_.control<QLabel>("RecordCount")->text().startsWith(QStringLiteral("Записей: ")));
}

// Counts the records per day a second time, from the table's rows, and holds the chart's data and
// then its drawn bars against that count.
void TestHistoryWindow::chartDaysAreTheTablesCounts()
{
    auto* chart = window_.control<DayChart>("DayChart");
    const historyview::ChartData data = chart->data();
    // The checks below loop over the days, so a chart with few or none would pass them easily;
    // these two lines make sure there is a real series with gaps in it.
    QVERIFY(data.Days.size() > 20);
    QVERIFY(!data.Gaps.empty());
    std::int64_t total = 0;
    for (const auto& day : data.Days)
        total += day.all();
    // The chart counts the table's records that have a day of the calendar (the
    // series' incorrect records have none), day by day.
    std::map<std::int64_t, std::int64_t> tableDays;
    // The model holds only the rows fetched so far, so everything is fetched before counting;
    // otherwise the later days would come out short.
    const int rows = test::FetchAllRows(*window_);
    for (int row = 0; row < rows; ++row) {
        // Not every row is a record: Record is empty for the others, and they are passed over. A
        // record without a calendar day is passed over too.
        const auto& record = window_->tableModel()->rowAt(row).Record;
        if (record && history::RecordDay(record->Record))
            ++tableDays[*history::RecordDay(record->Record)];
    }
    std::int64_t tableTotal = 0;
    for (const auto& [day, count] : tableDays)
        tableTotal += count;
    // The loop over days further down visits only the days the chart has. Equal totals close the
    // other side: a day present in the table and absent from the chart would make the sums differ.
    QCOMPARE(total, tableTotal);
    // Strictly less, so the series really does contain records without a day; were there none,
    // leaving them out would go untested.
    QVERIFY(tableTotal < window_->recordCount());
    // operator[] gives 0 for a day the table has no records on, which is what an empty day in the
    // chart has to show.
    for (const auto& day : data.Days)
        QCOMPARE(day.all(), tableDays[day.Day]);
    // The bars hold each day's counts by kind.
    const QList<QBarSet*> sets = chart->bars()->barSets();
    // One set for each kind, and position `index` in every set belongs to Days[index]. The sum
    // over the four is therefore the day's full count; a fifth kind would need this number
    // changed.
    QCOMPARE(sets.size(), 4);
    for (std::size_t index = 0; index < data.Days.size(); ++index) {
        qreal bar = 0;
        for (const QBarSet* set : sets)
            bar += set->at(static_cast<int>(index));
        QCOMPARE(static_cast<std::int64_t>(bar), data.Days[index].all());
    }
}

void TestHistoryWindow::aClickOnADayListsThatDayAndEscapeGoesBack()
{
    auto* chart = window_.control<DayChart>("DayChart");
    const std::int64_t all = window_->recordCount();
    // A copy taken before any click, so that the later comparisons are with the chart as it first
    // stood.
    const historyview::ChartData data = chart->data();
    // The first, a middle and the last day: of 31 days, indexes 0, 15 and 30. The ends are where a
    // wrong conversion from click position to day would show. A day without records is skipped.
    for (const std::size_t index : {std::size_t{0}, data.Days.size() / 2, data.Days.size() - 1}) {
        if (data.Days[index].all() == 0)
            continue;
        // Sent to the viewport, not to the chart itself, because a scroll area's mouse events
        // arrive at its viewport.
        QTest::mouseClick(chart->viewport(), Qt::LeftButton, {}, chart->dayPosition(index));
        QTRY_COMPARE(window_->viewFilter().ChosenDay, std::optional(data.Days[index].Day));
        QVERIFY(test::WaitIdle(*window_));
        QCOMPARE(window_->recordCount(), data.Days[index].all());
        const int rows = test::FetchAllRows(*window_);
        int records = 0;
        // Counts rows that carry a record, so that the listing itself, and not just the reported
        // number, is limited to the day.
        for (int row = 0; row < rows; ++row)
            records += window_->tableModel()->rowAt(row).Record ? 1 : 0;
        QCOMPARE(records, static_cast<int>(data.Days[index].all()));
        QVERIFY(window_.control<QPushButton>("AllDaysButton")->isVisible());
        QCOMPARE(window_.control<QLabel>("ChosenDay")->text(),
                 QStringLiteral("День %1").arg(QString::fromStdString(historyview::DayText(data.Days[index].Day))));
        // The chart stays as it was.
        QCOMPARE(chart->data().Days.size(), data.Days.size());
        QTest::keyClick(window_.get(), Qt::Key_Escape);
        QTRY_VERIFY(!window_->viewFilter().ChosenDay);
        QVERIFY(test::WaitIdle(*window_));
        // Each round ends with the full listing back, which is also what the next click in the
        // loop starts from.
        QCOMPARE(window_->recordCount(), all);
        QVERIFY(!window_.control<QPushButton>("AllDaysButton")->isVisible());
    }
}

// Three steps on one window: "7" is taken as the filter, "300" is refused with a text in place of
// the count while the filter stays 7, and an empty box removes the filter.
void TestHistoryWindow::aWrongEntryIsShownAndFiltersNothing()
{
    setFilters({}, {}, QStringLiteral("7"), 0);
    QCOMPARE(window_->viewFilter().Entry, std::optional<std::int32_t>(7));
    setFilters({}, {}, QStringLiteral("300"), 0);
    // fromUtf8() is given a bare pointer here and reads up to the terminating zero, so the
    // constant has to end in one.
    QCOMPARE(window_.control<QLabel>("RecordCount")->text(), QString::fromUtf8(historyview::kWrongEntryText.data()));
    // The listing of entry 7 stays until the box is put right.
    QCOMPARE(window_->viewFilter().Entry, std::optional<std::int32_t>(7));
    setFilters({}, {}, QString(), 0);
    QVERIFY(!window_->viewFilter().Entry);
}

// Three filters are set together, and the same three are given to the tool, so the file has to
// hold the filtered listing. The contents are compared byte for byte, line ends included.
void TestHistoryWindow::csvIsOrtin4historysCsv()
{
    setFilters(QStringLiteral("20.03.2024"), QString(), QStringLiteral("5"), 1);
    const QString file = QString::fromStdString(store_->folder().file("export.csv"));
    QSignalSpy written(window_.get(), &HistoryWindow::csvWritten);
    {
        // The answerer has to exist before trigger(), because the file dialog runs its own event
        // loop inside that call. The dialog is over when trigger() returns, but the file may not
        // be written yet, hence the wait for csvWritten.
        ModalAnswerer answerer({test::ChooseInFileDialog(file)});
        window_.control<QAction>("AExportCsv")->trigger();
        QVERIFY(answerer.finished());
    }
    QTRY_COMPARE(written.count(), 1);
    QFile csv(file);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const std::string expected = test::RunHistoryCli(
        store_->path(), {"report", "--site", test::kSeriesSite, "--from", "20.03.24", "--entry", "5", "--kind", "вход",
                         "--format", "csv"});
    QCOMPARE(csv.readAll().toStdString(), expected);
}

// Two good files and an empty one go in together: the refused file is named in the summary with
// its reason and does not keep the others out.
void TestHistoryWindow::addsFilesChosenInTheDialog()
{
    const std::string one = store_->folder().file("new-1.dat");
    const std::string two = store_->folder().file("new-2.dat");
    test::WriteFile(one, test::DeviceFile(1200));
    test::WriteFile(two, test::DeviceFile(1400));
    const std::string empty = store_->folder().file("empty.dat");
    test::WriteFile(empty, {});
    QSignalSpy added(window_.get(), &HistoryWindow::addFinished);
    BoxSeen summary;
    {
        // Qt's file dialog takes several files from its name box when each is in quotes with
        // spaces between.
        const QString typed = QStringLiteral("\"%1\" \"%2\" \"%3\"").arg(QString::fromStdString(one),
                                                                        QString::fromStdString(two),
                                                                        QString::fromStdString(empty));
        // The steps are in the order the dialogs come: the files, the site, the summary. The box's
        // text is kept in `summary`, which therefore outlives this block.
        ModalAnswerer answerer({test::ChooseInFileDialog(typed), answerSite(QStringLiteral("Новый")),
                                AnswerMessageBox(&summary)});
        window_.control<QAction>("AAddReadouts")->trigger();
        QTRY_COMPARE(added.count(), 1);
        QVERIFY(answerer.finished());
        QCOMPARE(answerer.unexpected(), 0);
    }
    QCOMPARE(summary.Text, QStringLiteral("Добавлено считываний: 2\nУже были в хранилище: 0\nОтклонено: 1\n  %1: "
                                          "в файле нет ни одного байта")
                               .arg(QString::fromStdString(empty)));
    // After an add the window moves to the site that was added to. It counts 2 readouts, since the
    // empty file made none.
    QTRY_VERIFY(window_->chosenSite() && window_->chosenSite()->Name == "Новый");
    QCOMPARE(window_->chosenSite()->Readouts, 2);
}

void TestHistoryWindow::fileDialogsListInRussian_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("add_readouts") << QStringLiteral("AAddReadouts");
    QTest::newRow("export_csv") << QStringLiteral("AExportCsv");
}

// The dialogs' listings speak Russian as their texts do: a folder is "Папка".
void TestHistoryWindow::fileDialogsListInRussian()
{
    QFETCH(QString, action);
    // A folder holding a single subfolder, so the listing has exactly one row once it is read, and
    // that row is the one whose type is checked.
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("старые")));
    QString type;
    const ModalAnswerer::Step readListing = [&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog == nullptr) {
            modal->close();
            return;
        }
        dialog->setDirectory(folder.path());
        // "treeView" is the object name of the detailed list inside Qt's own file dialog. If it is
        // not found, `type` stays empty and the comparison at the end fails.
        auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        if (view != nullptr && view->model() != nullptr) {
            const QAbstractItemModel* listing = view->model();
            // Qt's file system model reads a folder in the background, so the row appears some
            // time after setDirectory(). Column 2 holds the type.
            if (QTest::qWaitFor([&] { return listing->rowCount(view->rootIndex()) == 1; }))
                type = listing->index(0, 2, view->rootIndex()).data().toString();
        }
        // Rejected, so that neither action goes further: nothing is added and no csv is written.
        dialog->reject();
    };
    {
        ModalAnswerer answerer({readListing});
        window_.control<QAction>(action.toLatin1().constData())->trigger();
        QTRY_VERIFY(answerer.finished());
    }
    QCOMPARE(type, QStringLiteral("Папка"));
}

// Cancels a long add partway and checks that the store and the summary agree on how much was
// taken.
void TestHistoryWindow::aCancelledAddLeavesWholeReadoutsOnly()
{
    QStringList files;
    // So many files that the add is still running when the cancel click arrives. DeviceFile() is
    // given a different number each time, from 1000 for the first to 20950 for the last.
    for (int k = 0; k < 400; ++k) {
        const std::string file = store_->folder().file("many-" + std::to_string(k) + ".dat");
        test::WriteFile(file, test::DeviceFile(1000 + 50 * static_cast<std::size_t>(k)));
        files << QString::fromStdString(file);
    }
    QSignalSpy added(window_.get(), &HistoryWindow::addFinished);
    BoxSeen summary;
    QString progressLabel;
    {
        ModalAnswerer answerer({answerSite(QStringLiteral("Много")), cancelProgress(&progressLabel),
                                AnswerMessageBox(&summary)});
        window_->addReadouts(files);
        QTRY_COMPARE_WITH_TIMEOUT(added.count(), 1, 60000);
        QVERIFY(answerer.finished());
    }
    // The label has to be exactly one of the paths handed over, which shows that the progress
    // dialog named the file.
    QVERIFY2(files.contains(progressLabel), qPrintable(progressLabel));
    QVERIFY2(summary.Text.contains(QStringLiteral("Не добавлено (отменено): ")), qPrintable(summary.Text));
    // Each readout the add took is there whole; the store checks sound.
    auto opened = history::OpenStore({history::StoreKind::SqliteFile, store_->path(), false}, history::StoreAccess::Read);
    QVERIFY(opened.Store);
    const auto site = opened.Store->site("Много");
    QVERIFY(site);
    // Both ends are excluded: 0 would mean that nothing was kept, 400 that the cancel came too
    // late to stop anything.
    QVERIFY(site->Readouts > 0 && site->Readouts < 400);
    QVERIFY(summary.Text.startsWith(QStringLiteral("Добавлено считываний: %1").arg(site->Readouts)));
    QVERIFY(opened.Store->verify().empty());
}

// init() gave the store by name; here a second window is started with none and has to find the
// same store, and the size, in the settings left by the first.
void TestHistoryWindow::theStoreIsRememberedForTheNextStart()
{
    window_->resize(900, 640);
    window_.close();
    QVERIFY(window_.open());
    QSignalSpy shown(window_.get(), &HistoryWindow::sitesShown);
    window_->start(std::nullopt);
    QTRY_VERIFY(shown.count() > 0);
    QVERIFY(window_->windowTitle().endsWith(QString::fromStdString(store_->path())));
    // At least two, not exactly two: earlier tests may have added sites to the shared store.
    QCOMPARE(window_.control<QTableWidget>("SitesTable")->rowCount() >= 2, true);
    QCOMPARE(window_->size(), QSize(900, 640));
}

// With no store named, none in the environment and none remembered, the window falls back to the
// default path under XDG_DATA_HOME, here an empty temporary folder.
void TestHistoryWindow::theDefaultStoreIsFoundAgainNotRemembered()
{
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    qunsetenv("ORTIN4HISTORY_STORE");
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("ortin4doc"), QStringLiteral("history"));
    // init() opened a named store, which the window remembers; unless it is removed, start()
    // without a name would open that one and not the default.
    settings.remove(QStringLiteral("store"));
    window_->start(std::nullopt);
    QVERIFY(test::WaitIdle(*window_));
    const QString defaultStore = data.filePath(QStringLiteral("ortin4doc/history.sqlite"));
    QVERIFY2(window_->windowTitle().endsWith(defaultStore), qPrintable(window_->windowTitle()));
    QCOMPARE(window_.control<QLabel>("StoreMessage")->text(), QString::fromStdString(historyview::MissingStoreText()));
    // sync() brings in what has been written to the settings file, so the next check sees anything
    // the window stored.
    settings.sync();
    QVERIFY(!settings.contains(QStringLiteral("store")));
    // The first add makes the store with its folder.
    const std::string file = store_->folder().file("first.dat");
    test::WriteFile(file, test::DeviceFile(1200));
    QSignalSpy added(window_.get(), &HistoryWindow::addFinished);
    {
        // The files are passed straight to addReadouts(), so no file dialog comes first: just the
        // site and the summary.
        ModalAnswerer answerer({answerSite(QStringLiteral("Первый")), AnswerMessageBox()});
        window_->addReadouts({QString::fromStdString(file)});
        QTRY_COMPARE(added.count(), 1);
    }
    QTRY_VERIFY(window_->chosenSite() && window_->chosenSite()->Name == "Первый");
    QVERIFY(QFile::exists(defaultStore));
    QVERIFY(!window_.control<QLabel>("StoreMessage")->isVisible());
    // Later tests should not find a data folder that is deleted when this test ends.
    qunsetenv("XDG_DATA_HOME");
}

void TestHistoryWindow::aStoreDamagedWhileShownIsSaidAndTheWindowGoesOn()
{
    // A copy of the store, damaged by another program while the window shows it.
    const std::string copy = store_->folder().file("damaged-later.sqlite");
    QVERIFY(QFile::copy(QString::fromStdString(store_->path()), QString::fromStdString(copy)));
    QSignalSpy shown(window_.get(), &HistoryWindow::sitesShown);
    window_->start(copy, test::kSeriesSite);
    QTRY_VERIFY(shown.count() > 0);
    QVERIFY(test::WaitIdle(*window_));
    {
        // The inner block closes this second connection again before the window is asked to read.
        auto other = history::OpenStore({history::StoreKind::SqliteFile, copy, false}, history::StoreAccess::Write);
        QVERIFY(other.Store);
        other.Store->connection().execute("DROP TABLE records");
    }
    // Another kind makes the window read the records again. The rows already on show would not
    // reveal that the table is gone.
    window_.control<QComboBox>("KindCombo")->setCurrentIndex(3);
    QTRY_VERIFY(window_.control<QLabel>("StoreMessage")->isVisible());
    QVERIFY2(window_.control<QLabel>("StoreMessage")->text().startsWith(QStringLiteral("ошибка хранилища (")),
             qPrintable(window_.control<QLabel>("StoreMessage")->text()));
    QVERIFY(test::WaitIdle(*window_));
    // The window goes on: the store it came with opens again.
    QSignalSpy again(window_.get(), &HistoryWindow::sitesShown);
    window_->start(store_->path(), test::kSeriesSite);
    QTRY_VERIFY(again.count() > 0);
    QTRY_VERIFY(!window_.control<QLabel>("StoreMessage")->isVisible());
}

void TestHistoryWindow::tabGoesThroughTheControlsInReadingOrder()
{
    auto* sites = window_.control<QTableWidget>("SitesTable");
    sites->setFocus();
    QTRY_VERIFY(sites->hasFocus());
    // The pickers take the focus once their box is ticked.
    const QStringList unticked{"FromCheck", "ToCheck", "EntryEdit", "KindCombo", "HistoryTable"};
    // Each Tab goes to whichever widget holds the focus at that moment, and the next is sent only
    // after the focus has arrived. The list leaves out both date pickers, which Tab skips while
    // their boxes are unticked.
    for (const QString& name : unticked) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), name);
    }
    // One step back from the table, which also shows that the table does not keep Tab and Backtab
    // for moving between its cells.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("KindCombo"));
    // Space ticks "с", and Tab goes on to its picker.
    window_.control<QCheckBox>("FromCheck")->setFocus();
    QTest::keyClick(window_.control<QCheckBox>("FromCheck"), Qt::Key_Space);
    QVERIFY(window_.control<QCheckBox>("FromCheck")->isChecked());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // A date picker contains a line edit, and the focus may be reported on either, so both are
    // accepted.
    QTRY_VERIFY(QApplication::focusWidget()->parentWidget() == window_.control<QDateEdit>("FromDate")
                || QApplication::focusWidget() == window_.control<QDateEdit>("FromDate"));
    QVERIFY(test::WaitIdle(*window_));
    // Ticking the box is enough to set the filter, with the date the picker already holds.
    QVERIFY(window_->viewFilter().FromDay.has_value());
}

// Sends the two events of a drag by hand. The enter event comes first and has to be accepted,
// because in a real drag Qt delivers the drop only to a widget that accepted it.
void TestHistoryWindow::addsFilesDroppedOnTheWindow()
{
    const std::string file = store_->folder().file("dropped.dat");
    test::WriteFile(file, test::DeviceFile(5000));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
    const QPoint middle = window_->rect().center();
    QDragEnterEvent enter(middle, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &enter);
    QVERIFY(enter.isAccepted());
    QSignalSpy added(window_.get(), &HistoryWindow::addFinished);
    BoxSeen summary;
    // Dropped files skip the file dialog, so the first question is the site. The answerer is in
    // place before the drop is sent, as the dialogs may open while that event is handled.
    ModalAnswerer answerer({answerSite(QString::fromStdString(test::kSmallSite)), AnswerMessageBox(&summary)});
    QDropEvent drop(middle, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &drop);
    QTRY_COMPARE(added.count(), 1);
    QVERIFY(answerer.finished());
    QVERIFY2(summary.Text.startsWith(QStringLiteral("Добавлено считываний: 1, из них после пропуска: 1")),
             qPrintable(summary.Text));
    QTRY_VERIFY(window_->chosenSite() && window_->chosenSite()->Name == test::kSmallSite);
    // One readout the site had before and the one dropped now. This holds because no earlier test
    // adds to this site in the shared store.
    QCOMPARE(window_->chosenSite()->Readouts, 2);
}

}  // namespace ortin

// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header; without it the class would have no meta-object code to link with.
ORTIN_WINDOW_TEST_MAIN(ortin::TestHistoryWindow)
#include "tst_history_window.moc"
