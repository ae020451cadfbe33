// The browsing window: one whole view run ("Последняя запись": load, decide, fill
// the table), the fill of the largest table (992 rows of an entry-number selection),
// and the time from process start to the window shown.
//   bench_window [runs]
#include "application.h"
#include "archive_layout.h"
#include "tform_main.h"
#include "window_bench_support.h"
#include "view_routine.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

constexpr double kViewTargetMs = 1.0;
constexpr double kFillTargetMs = 5.0;
constexpr double kStartTargetMs = 300.0;
constexpr const char* kStartupChild = "--startup-child";
constexpr std::uint8_t kEntry = 7;

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

void report(const char* what, const std::vector<double>& ms, double target)
{
    const double m = median(ms);
    std::printf("%-58s median %8.3f ms  (min %.3f, max %.3f, %zu runs)  target <= %.1f ms: %s\n", what, m,
                *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()), ms.size(),
                target, m <= target ? "met" : "NOT met");
}

// A full ring in which every record is an event of entry kEntry: the entry-number
// selection takes all 992 of them.
std::vector<char> oneEntryRing()
{
    std::vector<char> bytes(ortin::kRingBytes + 4, 0);
    for (std::size_t slot = 0; slot < ortin::kRingRecords; ++slot) {
        const std::size_t at = slot * ortin::kRecordBytes;
        const std::uint8_t record[8] = {static_cast<std::uint8_t>(slot % 5), kEntry,
                                        static_cast<std::uint8_t>(slot % 60), static_cast<std::uint8_t>(slot / 60 % 60),
                                        static_cast<std::uint8_t>(slot / 3600 % 24 + 1), 24, 5, 18};
        std::memcpy(bytes.data() + at, record, sizeof record);
    }
    const std::uint32_t writeOffset = 800;
    std::memcpy(bytes.data() + ortin::kRingBytes, &writeOffset, sizeof writeOffset);  // little-endian host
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

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1 && std::strcmp(argv[1], kStartupChild) == 0)
        return startupChild(argc, argv);

    ortin::Application app(argc, argv);
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 201;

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

    // One view run with the window: "Последняя запись".
    std::vector<double> viewRuns;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        window.Button8Click();
        viewRuns.push_back(msSince(start));
    }

    // 992 rows after a block view of 16: the whole entry-number run, less its
    // decision (load and walk) timed on its own.
    std::vector<double> entryRuns;
    std::vector<double> decisions;
    for (int i = 0; i < runs; ++i) {
        window.Button8Click();
        entryBox->setText(QString::number(kEntry));
        const auto start = Clock::now();
        window.EditBlocExit(entryBox);
        entryRuns.push_back(msSince(start));
        ortin::ViewState state = window.viewState();
        state.EntryFilterMode = true;
        state.EntryFilter = kEntry;
        const auto decide = Clock::now();
        const ortin::ViewOutcome outcome = ortin::RunView(state);
        decisions.push_back(msSince(decide));
        if (!outcome.Rows || outcome.Rows->size() != ortin::kRingRecords || grid->rowCount() != 992) {
            std::fprintf(stderr, "the entry-number selection did not show 992 rows\n");
            return 1;
        }
    }
    std::vector<double> fills;
    for (std::size_t i = 0; i < entryRuns.size(); ++i)
        fills.push_back(std::max(0.0, entryRuns[i] - median(decisions)));

    // From process start to the window shown, the program's own start-up.
    std::vector<double> starts;
    const int startRuns = std::max(3, runs / 10);
    for (int i = 0; i < startRuns; ++i) {
        QProcess child;
        QElapsedTimer clock;
        clock.start();
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kStartupChild)});
        if (!child.waitForReadyRead(10000)) {
            std::fprintf(stderr, "the start-up child did not show its window\n");
            return 1;
        }
        starts.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        child.waitForFinished(10000);
    }

    std::printf("Window benchmarks (%s platform)\n", qPrintable(QGuiApplication::platformName()));
    report("view run, \"Последняя запись\" (load, decide, fill 16 rows)", viewRuns, kViewTargetMs);
    report("entry-number run of 992 rows (load, decide, fill)", entryRuns, kViewTargetMs + kFillTargetMs);
    report("  its decision alone (load, walk the ring)", decisions, kViewTargetMs);
    report("  table fill of 992 rows after 16 (run less decision)", fills, kFillTargetMs);
    report("process start to the window shown", starts, kStartTargetMs);
    return 0;
}
