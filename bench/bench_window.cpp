// The browsing window: one whole view run ("Последняя запись": load, decide, fill
// the table), the fill of the largest table (992 rows of an entry-number selection),
// and the time from process start to the window shown.
//   bench_window [runs] [--benchmark_... options]

// lib
#include "application.h"
#include "archive_layout.h"
#include "bench_figures.h"
#include "tform_main.h"
#include "view_routine.h"
#include "window_bench_support.h"

// Qt
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

// Std
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

constexpr double kViewTargetMs = 1.0;
constexpr double kFillTargetMs = 5.0;
constexpr double kStartTargetMs = 300.0;
constexpr int kDefaultRuns = 201;
constexpr const char* kStartupChild = "--startup-child";
constexpr const char* kCloseChild = "--close-child";
constexpr double kCloseTargetMs = 200.0;
constexpr std::uint8_t kEntry = 7;

constexpr const char* kEntryRun = "entry-number run of 992 rows (load, decide, fill)";
constexpr const char* kDecision = "  its decision alone (load, walk the ring)";

// A full ring in which every record is an event of entry kEntry: the entry-number
// selection takes all 992 of them.
std::vector<char> oneEntryRing()
{
    std::vector<char> bytes(ortin::kFileBytes, 0);
    for (std::size_t slot = 0; slot < ortin::kRingRecords; ++slot) {
        const std::size_t at = slot * ortin::kRecordBytes;
        const std::uint8_t record[ortin::kRecordBytes] = {
            static_cast<std::uint8_t>(slot % 5), kEntry, static_cast<std::uint8_t>(slot % 60),
            static_cast<std::uint8_t>(slot / 60 % 60), static_cast<std::uint8_t>(slot / 3600 % 24 + 1), 24, 5, 18};
        std::memcpy(bytes.data() + at, record, sizeof record);
    }
    const std::uint32_t writeOffset = 100 * ortin::kRecordBytes;
    std::memcpy(bytes.data() + ortin::kWriteOffsetAt, &writeOffset, sizeof writeOffset);  // little-endian host
    return bytes;
}

// The child of the start-up measurement: the program's own start, then one line on
// standard output as soon as the window has been painted.
int startupChild(int argc, char* argv[])
{
    ortin::Application app(argc, argv);
    ortin::TForm_main window;
    struct PaintWatch : QObject {
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint) {
                std::puts("shown");
                std::fflush(stdout);
                QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            }
            return false;
        }
    } watch;
    window.installEventFilter(&watch);
    window.show();
    return QApplication::exec();
}

// The child of the shut-down measurement: the window shown, then closed as its close
// button closes it, with one line on standard output just before.
int closeChild(int argc, char* argv[])
{
    ortin::Application app(argc, argv);
    ortin::TForm_main window;
    window.show();
    QTimer::singleShot(0, &window, [&window] {
        std::puts("closing");
        std::fflush(stdout);
        window.close();
    });
    return QApplication::exec();
}

// The table fill of the entry-number run: the run less its decision.
void printFill(const ortin::bench::FiguresReporter& figures)
{
    const auto run = figures.medianMs(kEntryRun);
    const auto decision = figures.medianMs(kDecision);
    if (run && decision)
        figures.printDerived("  table fill of 992 rows after 16 (run less decision)", std::max(0.0, *run - *decision),
                             kFillTargetMs);
}

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1 && std::strcmp(argv[1], kStartupChild) == 0)
        return startupChild(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], kCloseChild) == 0)
        return closeChild(argc, argv);

    benchmark::Initialize(&argc, argv);
    ortin::Application app(argc, argv);
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : kDefaultRuns;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.dat"));
    {
        const std::vector<char> bytes = oneEntryRing();
        std::ofstream(path.toStdString(), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    ortin::TForm_main window;
    window.show();
    QApplication::processEvents();
    ortin::bench::ChooseArchive(window, path);
    auto* entryBox = window.findChild<QLineEdit*>(QStringLiteral("EditNVh"));
    auto* grid = window.findChild<QTableWidget*>(QStringLiteral("StringGrid1"));

    ortin::bench::AddBenchmark("view run, \"Последняя запись\" (load, decide, fill 16 rows)", [&](benchmark::State& state) {
        ortin::bench::SetTargetMs(state, kViewTargetMs);
        for (auto _ : state)
            window.Button8Click();
    })->Iterations(1)->Repetitions(runs);

    // 992 rows after a block view of 16.
    ortin::bench::AddBenchmark(kEntryRun, [&](benchmark::State& state) {
        ortin::bench::SetTargetMs(state, kViewTargetMs + kFillTargetMs);
        for (auto _ : state) {
            state.PauseTiming();
            window.Button8Click();
            entryBox->setText(QString::number(kEntry));
            state.ResumeTiming();
            window.EditBlocExit(entryBox);
        }
        if (grid->rowCount() != static_cast<int>(ortin::kRingRecords))
            state.SkipWithError("the entry-number selection did not show 992 rows");
    })->Iterations(1)->Repetitions(runs);

    ortin::bench::AddBenchmark(kDecision, [&](benchmark::State& state) {
        ortin::bench::SetTargetMs(state, kViewTargetMs);
        ortin::ViewState view = window.viewState();
        std::size_t rows = 0;
        for (auto _ : state) {
            view.EntryFilterMode = true;
            view.EntryFilter = kEntry;
            const ortin::ViewOutcome outcome = ortin::RunView(view);
            rows = outcome.Rows ? outcome.Rows->size() : 0;
        }
        if (rows != ortin::kRingRecords)
            state.SkipWithError("the entry-number selection did not take 992 records");
    })->Iterations(1)->Repetitions(runs);

    // From process start to the window shown, the program's own start-up.
    ortin::bench::AddBenchmark("process start to the window shown", [&](benchmark::State& state) {
        ortin::bench::SetTargetMs(state, kStartTargetMs);
        for (auto _ : state) {
            QProcess child;
            QElapsedTimer clock;
            clock.start();
            child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kStartupChild)});
            if (!child.waitForReadyRead(10000)) {
                state.SkipWithError("the start-up child did not show its window");
                break;
            }
            state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
            child.waitForFinished(10000);
        }
    })->UseManualTime()->Iterations(1)->Repetitions(std::max(3, runs / 20));

    // From the window closed to the process ended: nothing holds the process once its
    // one window is gone.
    ortin::bench::AddBenchmark("window closed to the process ended", [&](benchmark::State& state) {
        ortin::bench::SetTargetMs(state, kCloseTargetMs);
        for (auto _ : state) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kCloseChild)});
            if (!child.waitForReadyRead(10000)) {
                state.SkipWithError("the shut-down child did not show its window");
                break;
            }
            QElapsedTimer clock;
            clock.start();
            if (!child.waitForFinished(10000)) {
                state.SkipWithError("the shut-down child did not end");
                break;
            }
            state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        }
    })->UseManualTime()->Iterations(1)->Repetitions(std::max(3, runs / 20));

    std::printf("Window benchmarks (%s platform)\n", qPrintable(QGuiApplication::platformName()));
    return ortin::bench::RunAndPrint(printFill);
}
