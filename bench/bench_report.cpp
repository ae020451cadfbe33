// The whole-archive report on the real window: from the press of "Просмотр всего
// архива" to the report shown in the report box, its 63 views included.
//   bench_report [archive.dat] [runs]
#include "report_text.h"
#include "tform_main.h"
#include "window_bench_support.h"

#include <QFile>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr double kTargetMs = 30.0;

double median(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(ORTIN_SAMPLE_ARCHIVE);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 101;

    ortin::TForm_main window;
    window.show();
    QApplication::processEvents();
    ortin::bench::ChooseArchive(window, path);
    window.findChild<QAction*>(QStringLiteral("APrint"))->trigger();
    auto* button = window.findChild<QPushButton*>(QStringLiteral("But3"));
    auto* box = window.findChild<QPlainTextEdit*>(QStringLiteral("RichEdit1"));
    QApplication::processEvents();

    std::vector<double> ms;
    ms.reserve(static_cast<std::size_t>(runs));
    for (int run = 0; run < runs; ++run) {
        box->clear();
        QApplication::processEvents();
        const auto start = std::chrono::steady_clock::now();
        button->click();
        QApplication::processEvents();  // the window paints the new table and report
        const auto end = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    if (box->document()->blockCount() != 996) {
        std::fprintf(stderr, "the report has %d lines, not 996 (archive %s)\n", box->document()->blockCount(),
                     qPrintable(path));
        return 1;
    }
    // For comparison, the composition alone: 63 loads of the file and the 996 lines.
    std::vector<double> composeMs;
    composeMs.reserve(static_cast<std::size_t>(runs));
    for (int run = 0; run < runs; ++run) {
        ortin::ViewState state;
        state.ArchiveFileName = QFile::encodeName(path).toStdString();
        const auto start = std::chrono::steady_clock::now();
        const auto report = ortin::ComposeWholeArchiveReport(state);
        const auto end = std::chrono::steady_clock::now();
        if (!report.complete())
            return 1;
        composeMs.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }

    const auto [fastest, slowest] = std::minmax_element(ms.begin(), ms.end());
    std::printf("whole-archive report, press to report shown (63 views, 996 lines), %d runs:\n", runs);
    std::printf("  median %.2f ms, min %.2f ms, max %.2f ms (target <= %.0f ms)\n", median(ms), *fastest, *slowest,
                kTargetMs);
    std::printf("  of which the composition alone (63 loads, 996 lines): median %.2f ms\n", median(composeMs));
    return 0;
}
