#include "report_layout.h"

#include "report_columns.h"

// Qt
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QScreen>

// Std
#include <algorithm>

namespace ortin {

qreal ScreenDpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

QList<QTextOption::Tab> ReportTabs(const QFont& font, const QPaintDevice* device)
{
    // The samples are made once; their widths are measured on every call (about 1,300
    // texts), so a caller that lays out several documents in one font measures once.
    static const std::array<std::vector<std::string>, kCellCount> samples = ReportColumnSamples();

    const QFontMetricsF metrics = device ? QFontMetricsF(font, device) : QFontMetricsF(font);
    const qreal toLayout = device ? ScreenDpi() / device->logicalDpiY() : 1.0;
    std::array<double, kCellCount> widest{};
    for (std::size_t column = 0; column < kCellCount; ++column) {
        for (const std::string& text : samples[column])
            widest[column] = std::max(widest[column], metrics.horizontalAdvance(QString::fromStdString(text)) * toLayout);
    }
    const double blank = metrics.horizontalAdvance(QLatin1Char(' ')) * toLayout;

    QList<QTextOption::Tab> tabs;
    for (const double stop : ReportTabStops(widest, blank))
        tabs.append(QTextOption::Tab(stop, QTextOption::LeftTab));
    return tabs;
}

}  // namespace ortin
