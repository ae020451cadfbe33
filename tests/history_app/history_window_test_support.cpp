/*
 * Fills a temporary SQLite store with known readouts and drives the history window over it.
 * Helpers that make the window load something wait for it to go idle before they read the result.
 * Waits give up after 30 seconds, so a stuck window yields a false or a short result instead of a
 * hang.
 */
#include "history_window_test_support.h"

#include "history_run.h"
#include "history_table_model.h"
#include "program_run.h"
#include "sample_series.h"
#include "store_open.h"

#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

namespace ortin::test {

SeriesStore::SeriesStore() : path_(folder_.file("history.sqlite"))
{
    samplegen::SeriesConfig config;
    config.Readouts = 12;
    config.EveryHours = 24;
    const auto series = samplegen::GenerateSampleSeries(config);
    auto opened = history::OpenStore({history::StoreKind::SqliteFile, path_, false}, history::StoreAccess::Write);
    // qFatal ends the program, so the code below can rely on having a store.
    if (!opened.Store)
        qFatal("store not made: %s", opened.Reason.c_str());
    for (const auto& readout : series) {
        const std::string file = folder_.file(readout.Name);
        // The same bytes go to disk and into the store, so seriesFiles() matches what was added.
        WriteFile(file, readout.Bytes);
        files_.push_back(file);
        opened.Store->add(kSeriesSite, file, readout.Bytes, "2024-06-01T12:00:00Z");
    }
    opened.Store->add(kSmallSite, folder_.file("small.dat"), DeviceFile(1300), "2024-06-01T12:00:00Z");
}

std::string RunHistoryCli(const std::string& store, const std::vector<std::string>& args)
{
    std::vector<std::string> all{"--store", store};
    all.insert(all.end(), args.begin(), args.end());
    const ProgramRun run = RunInProcess(historycli::RunHistory, all);
    if (run.Status != 0)
        qWarning("ortin4history ended with %d: %s", run.Status, run.Err.c_str());
    return run.Out;
}

QStringList QLinesOf(const std::string& text)
{
    QStringList lines;
    for (const std::string& line : LinesOf(text))
        lines << QString::fromStdString(line);
    return lines;
}

QStringList TableLines(HistoryWindow& window, int count)
{
    HistoryTableModel* model = window.tableModel();
    while (model->rowCount() < count && model->canFetchMore({})) {
        // Rows may arrive only after fetchMore returns, so the loop waits before counting again;
        // on a timeout it keeps the rows it has.
        model->fetchMore({});
        if (!WaitIdle(window))
            break;
    }
    QStringList lines;
    // A fetch may bring more than was asked for: with 50 rows loaded and a count of 10, ten lines
    // are returned.
    for (int row = 0; row < std::min(count, model->rowCount()); ++row)
        lines << QString::fromStdString(historyview::HistoryRowReportLine(model->rowAt(row)));
    return lines;
}

int FetchAllRows(HistoryWindow& window)
{
    HistoryTableModel* model = window.tableModel();
    while (model->canFetchMore({})) {
        model->fetchMore({});
        if (!WaitIdle(window))
            break;
    }
    return model->rowCount();
}

bool WaitIdle(HistoryWindow& window)
{
    return QTest::qWaitFor([&window] {
        // qWaitFor tests the condition before it handles events, so posted ones are delivered
        // first; otherwise the window could look idle with work still queued.
        QCoreApplication::sendPostedEvents();
        return window.idle();
    }, 30000);
}

bool StartOn(HistoryWindow& window, const std::string& store)
{
    // The spy is set up before start() so that a signal sent during the call is counted too.
    QSignalSpy shown(&window, &HistoryWindow::sitesShown);
    window.start(store);
    return QTest::qWaitFor([&shown] { return shown.count() > 0; }, 30000) && WaitIdle(window);
}

bool ChooseSite(HistoryWindow& window, const std::string& name)
{
    auto* sites = Control<QTableWidget>(window, "SitesTable");
    for (int row = 0; row < sites->rowCount(); ++row) {
        if (sites->item(row, 0)->text() != QString::fromStdString(name))
            continue;
        // Item views take mouse events on their viewport, and visualItemRect is in its
        // coordinates.
        QTest::mouseClick(sites->viewport(), Qt::LeftButton, {}, sites->visualItemRect(sites->item(row, 0)).center());
        // The choice is checked only once the window is idle, and for being present before its
        // name is read.
        return WaitIdle(window) && window.chosenSite() && window.chosenSite()->Name == name;
    }
    return false;
}

}  // namespace ortin::test
