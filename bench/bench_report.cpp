// The whole-archive report on the real window: from the press of "Просмотр всего
// архива" to the report shown in the report box, its 63 views included; and, for
// comparison, the composition alone.
//   bench_report [archive.dat] [runs] [--benchmark_... options]

// lib
#include "bench_figures.h"
#include "report_text.h"
#include "tform_main.h"
#include "window_bench_support.h"

// Qt
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>

// Std
#include <algorithm>
#include <cstdlib>

namespace {

constexpr double kTargetMs = 30.0;
constexpr int kDefaultRuns = 101;

}  // namespace

int main(int argc, char* argv[])
{
    // Takes the --benchmark_ options out of argv first, so that argv[1] and argv[2] below are the
    // archive and the number of runs.
    benchmark::Initialize(&argc, argv);
    // Qt reads the platform when the application object is made, so the default has to be set
    // before that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(ORTIN_SAMPLE_ARCHIVE);
    // Text that is not a number gives 0 from atoi, which is raised to 1 run.
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : kDefaultRuns;

    ortin::TForm_main window;
    window.show();
    QApplication::processEvents();
    ortin::bench::ChooseArchive(window, path);
    window.findChild<QAction*>(QStringLiteral("APrint"))->trigger();
    auto* button = window.findChild<QPushButton*>(QStringLiteral("But3"));
    auto* box = window.findChild<QPlainTextEdit*>(QStringLiteral("RichEdit1"));
    QApplication::processEvents();

    ortin::bench::AddBenchmark("whole-archive report, press to report shown (63 views, 996 lines)",
                               [&](benchmark::State& state) {
                                   ortin::bench::SetTargetMs(state, kTargetMs);
                                   for (auto _ : state) {
                                       state.PauseTiming();
                                       // Emptied and repainted with the clock stopped: each press
                                       // then fills an empty box, and the line count checked after
                                       // the loop can only come from this press, not from an
                                       // earlier repetition.
                                       box->clear();
                                       QApplication::processEvents();
                                       state.ResumeTiming();
                                       button->click();
                                       QApplication::processEvents();  // the window paints the new table and report
                                   }
                                   // A text block is one line of the report here, so a report cut
                                   // short is marked as an error instead of passing as a fast run.
                                   if (box->document()->blockCount() != static_cast<int>(ortin::kWholeArchiveReportLines))
                                       state.SkipWithError("the report box does not hold the 996 lines of the report");
                               })
        ->Iterations(1)
        ->Repetitions(runs);

    // The composition takes the name as bytes, so it is converted once, outside the timing, to the
    // encoding Qt uses for file names.
    const std::string fileName = QFile::encodeName(path).toStdString();
    ortin::bench::AddBenchmark("  of which the composition alone (63 loads, 996 lines)", [&](benchmark::State& state) {
        for (auto _ : state) {
            // A new view state for each pass, so none is carried over from the pass before; its
            // construction is part of the time.
            ortin::ViewState view;
            view.ArchiveFileName = fileName;
            if (!ortin::ComposeWholeArchiveReport(view).complete())
                state.SkipWithError("the whole-archive report of the archive is not complete");
        }
    })
        ->Iterations(1)
        ->Repetitions(runs);

    std::printf("archive: %s\n", qPrintable(path));
    return ortin::bench::RunAndPrint();
}
