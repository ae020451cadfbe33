// The history window over a site of about 500,000 records (a year of days): from
// choosing the site to the table's first rows shown, a filter change to its rows shown
// and to the chart of the year's days and the count shown (with the chart's two parts,
// the grouped query and the drawing), and a page fetched deep in the history
// (scrolling: the table asks for 200 rows at a time, never for all of them).
// The store is made first from the sample generator's series (not timed; kept in a
// temporary folder for the run). Runs on the offscreen platform unless set otherwise.

#include "application.h"
#include "bench_figures.h"
#include "day_chart.h"
#include "history_table_model.h"
#include "history_window.h"

#include "sample_series.h"
#include "store_open.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>

namespace {

using namespace ortin;

constexpr double kTargetMs = 200.0;
constexpr int kRuns = 15;
const std::string kSite = "Год";

// About 500,000 records over a year: a readout every 12 hours of a device writing
// about 1,400 records a day, each bringing about 700 new ones, with one gap.
std::string makeStore(const QString& file)
{
    const std::string path = file.toStdString();
    samplegen::SeriesConfig config;
    config.Readouts = 730;
    config.EveryHours = 12;
    config.EventsPerDay = 1400;
    config.PauseAfter = 400;
    auto opened = history::OpenStore({history::StoreKind::SqliteFile, path, false}, history::StoreAccess::Write);
    if (!opened.Store)
        std::abort();
    for (const auto& readout : samplegen::GenerateSampleSeries(config))
        opened.Store->add(kSite, readout.Name, readout.Bytes, "2024-06-01T12:00:00Z");
    opened.Store->add("Малый", "small.dat", samplegen::GenerateSampleSeries({}).front().Bytes, "2024-06-01T12:00:00Z");
    return path;
}

bool waitFor(const std::function<bool()>& done)
{
    return QTest::qWaitFor(done, 60000);
}

void clickSite(HistoryWindow& window, const std::string& name)
{
    auto* sites = window.findChild<QTableWidget*>(QStringLiteral("SitesTable"));
    for (int row = 0; row < sites->rowCount(); ++row) {
        if (sites->item(row, 0)->text() == QString::fromStdString(name))
            sites->selectRow(row);
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    Application app(argc, argv);
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    // ORTIN_BENCH_HISTORY_STORE=FILE: the store is made there when it is missing, and
    // used as it is when an earlier run made it.
    std::string store = qEnvironmentVariable("ORTIN_BENCH_HISTORY_STORE").toStdString();
    if (store.empty() || !QFileInfo::exists(QString::fromStdString(store))) {
        std::printf("Making the store (not timed)...\n");
        std::fflush(stdout);
        store = makeStore(store.empty() ? dir.filePath(QStringLiteral("history.sqlite")) : QString::fromStdString(store));
    }

    HistoryWindow window;
    window.show();
    window.start(store);
    waitFor([&] { return window.idle() && window.findChild<QTableWidget*>(QStringLiteral("SitesTable"))->rowCount() == 2; });
    clickSite(window, kSite);
    waitFor([&] { return window.idle(); });
    HistoryTableModel* model = window.tableModel();
    auto* kind = window.findChild<QComboBox*>(QStringLiteral("KindCombo"));
    auto* chart = window.findChild<DayChart*>(QStringLiteral("DayChart"));

    bench::AddBenchmark("choosing a site of 500,000 records to its first rows shown", [&](benchmark::State& state) {
        bench::SetTargetMs(state, kTargetMs);
        for (auto _ : state) {
            state.PauseTiming();
            clickSite(window, "Малый");
            waitFor([&] { return window.idle(); });
            state.ResumeTiming();
            QSignalSpy reset(model, &QAbstractItemModel::modelReset);
            QElapsedTimer clock;
            clock.start();
            clickSite(window, kSite);
            waitFor([&] { return reset.count() > 0 && model->rowCount() > 0; });
            window.findChild<QWidget*>(QStringLiteral("HistoryTable"))->repaint();
            state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
            state.PauseTiming();
            waitFor([&] { return window.idle(); });
            state.ResumeTiming();
        }
        if (window.recordCount() < 450000)
            state.SkipWithError("the site holds fewer records than planned");
        state.counters["records"] = static_cast<double>(window.recordCount());
    })->UseManualTime()->Iterations(1)->Repetitions(kRuns);

    // Each repetition changes the kind the one before left: inputs, relays, inputs...
    bench::AddBenchmark("a filter change (kind) to its first rows shown", [&](benchmark::State& state) {
        bench::SetTargetMs(state, kTargetMs);
        for (auto _ : state) {
            const int next = kind->currentIndex() == 1 ? 3 : 1;
            QSignalSpy reset(model, &QAbstractItemModel::modelReset);
            QElapsedTimer clock;
            clock.start();
            kind->setCurrentIndex(next);
            waitFor([&] { return reset.count() > 0; });
            window.findChild<QWidget*>(QStringLiteral("HistoryTable"))->repaint();
            state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
            state.PauseTiming();
            waitFor([&] { return window.idle(); });
            state.ResumeTiming();
        }
    })->UseManualTime()->Iterations(1)->Repetitions(kRuns);

    // Every kind, then function blocks, and again.
    bench::AddBenchmark("a filter change (kind) to the year's chart and the count shown", [&](benchmark::State& state) {
        bench::SetTargetMs(state, kTargetMs);
        for (auto _ : state) {
            const int next = kind->currentIndex() == 0 ? 2 : 0;
            QSignalSpy shown(&window, &HistoryWindow::siteShown);
            QElapsedTimer clock;
            clock.start();
            kind->setCurrentIndex(next);
            waitFor([&] { return shown.count() > 0; });
            chart->viewport()->repaint();
            state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
            state.PauseTiming();
            waitFor([&] { return window.idle(); });
            state.ResumeTiming();
        }
        state.counters["days"] = static_cast<double>(chart->data().Days.size());
    })->UseManualTime()->Iterations(1)->Repetitions(kRuns);

    bench::AddBenchmark("  its store part: the counts per day of a year", [&](benchmark::State& state) {
        auto opened = history::OpenStore({history::StoreKind::SqliteFile, store, false}, history::StoreAccess::Read);
        const auto site = opened.Store->site(kSite);
        for (auto _ : state)
            benchmark::DoNotOptimize(opened.Store->dayCounts(site->Id, {}));
    })->Iterations(1)->Repetitions(kRuns);

    bench::AddBenchmark("  its drawing: the chart's bars set and painted", [&](benchmark::State& state) {
        const historyview::ChartData data = chart->data();
        for (auto _ : state) {
            chart->setData(data);
            chart->viewport()->repaint();
        }
    })->Iterations(1)->Repetitions(kRuns);

    bench::AddBenchmark("a page of 200 rows fetched 400,000 records deep", [&](benchmark::State& state) {
        bench::SetTargetMs(state, kTargetMs);
        auto opened = history::OpenStore({history::StoreKind::SqliteFile, store, false}, history::StoreAccess::Read);
        const auto site = opened.Store->site(kSite);
        history::HistoryRecord deep;
        deep.Seq = site->Records - 400000;
        deep.Readout = 0;
        std::vector<history::HistoryRecord> last;
        opened.Store->forEachRecord(site->Id, {}, [&](const history::HistoryRecord& record) {
            if (record.Seq == deep.Seq)
                deep = record;
        });
        for (auto _ : state)
            benchmark::DoNotOptimize(opened.Store->recordPage(site->Id, {}, deep, HistoryTableModel::kPageRecords));
    })->Iterations(1)->Repetitions(kRuns);

    std::printf("History window benchmarks (%s platform)\n", qPrintable(QGuiApplication::platformName()));
    return bench::RunAndPrint();
}
