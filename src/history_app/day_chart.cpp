#include "day_chart.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>

namespace ortin {

namespace {

// Day labels under the bars up to this many days (upright from kUprightLabels on);
// beyond it the title alone names the range.
constexpr std::size_t kLabelledDays = 62;
constexpr std::size_t kUprightLabels = 10;
const QColor kBandColour(255, 200, 150, 110);

QString dayLabel(std::int64_t day, bool withYear)
{
    const std::string text = historyview::DayText(day);
    return QString::fromStdString(withYear ? text : text.substr(0, 5));
}

}  // namespace

DayChart::DayChart(QWidget* parent) : QChartView(parent)
{
    setObjectName(QStringLiteral("DayChart"));
    setRenderHint(QPainter::Antialiasing, false);
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->setMargins(QMargins(4, 4, 4, 4));
    setChart(chart);

    bars_ = new QStackedBarSeries(chart);
    bars_->setBarWidth(0.9);
    for (const char* name : kChartKindNames)
        bars_->append(new QBarSet(QString::fromUtf8(name)));
    chart->addSeries(bars_);
    days_ = new QBarCategoryAxis(chart);
    counts_ = new QValueAxis(chart);
    counts_->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(days_, Qt::AlignBottom);
    chart->addAxis(counts_, Qt::AlignLeft);
    bars_->attachAxis(days_);
    bars_->attachAxis(counts_);
    connect(bars_, &QStackedBarSeries::clicked, this, [this](int index, QBarSet*) {
        if (index >= 0 && static_cast<std::size_t>(index) < data_.Days.size())
            emit dayClicked(data_.Days[static_cast<std::size_t>(index)].Day);
    });
}

void DayChart::setData(const historyview::ChartData& data)
{
    data_ = data;
    QChart* chart = this->chart();
    for (QAreaSeries* band : bands_) {
        chart->removeSeries(band);
        delete band;
    }
    bands_.clear();

    const QList<QBarSet*> sets = bars_->barSets();
    QList<QList<qreal>> values(sets.size());
    QStringList categories;
    qint64 highest = 0;
    const bool labelled = data.Days.size() <= kLabelledDays;
    for (const auto& day : data.Days) {
        values[0].append(static_cast<qreal>(day.Inputs));
        values[1].append(static_cast<qreal>(day.FunctionBlocks));
        values[2].append(static_cast<qreal>(day.Relays));
        values[3].append(static_cast<qreal>(day.Others));
        // Categories must differ: beyond the labelled days they are the full dates, hidden.
        categories.append(dayLabel(day.Day, !labelled));
        highest = std::max<qint64>(highest, day.all());
    }
    for (qsizetype set = 0; set < sets.size(); ++set) {
        sets[set]->remove(0, sets[set]->count());
        sets[set]->append(values[set]);
    }
    days_->clear();
    days_->append(categories);
    days_->setLabelsVisible(labelled);
    days_->setLabelsAngle(data.Days.size() >= kUprightLabels ? -90 : 0);
    counts_->setRange(0, static_cast<qreal>(std::max<qint64>(highest, 1)));
    counts_->applyNiceNumbers();

    QString title;
    if (!data.Days.empty()) {
        title = QStringLiteral("События по дням: %1 — %2")
                    .arg(dayLabel(data.Days.front().Day, true), dayLabel(data.Days.back().Day, true));
        if (data.Cut)
            title += QStringLiteral(" (показаны последние %1 дней)").arg(data.Days.size());
    }
    chart->setTitle(title);

    const qreal top = counts_->max();
    for (const auto& gap : data.Gaps) {
        auto* upper = new QLineSeries;
        auto* lower = new QLineSeries;
        const qreal from = static_cast<qreal>(gap.First) - 0.5;
        const qreal to = static_cast<qreal>(gap.Last) + 0.5;
        upper->append(from, top);
        upper->append(to, top);
        lower->append(from, 0);
        lower->append(to, 0);
        auto* band = new QAreaSeries(upper, lower);
        upper->setParent(band);
        lower->setParent(band);
        band->setName(QStringLiteral("пропуск"));
        band->setColor(kBandColour);
        band->setBorderColor(kBandColour);
        chart->addSeries(band);
        band->attachAxis(days_);
        band->attachAxis(counts_);
        bands_.append(band);
    }
    // One legend entry for every band.
    for (qsizetype i = 1; i < bands_.size(); ++i)
        chart->legend()->markers(bands_[i]).value(0)->setVisible(false);
}

QPoint DayChart::dayPosition(std::size_t index) const
{
    if (index >= data_.Days.size())
        return {};
    const qreal middle = static_cast<qreal>(data_.Days[index].all()) / 2;
    const QPointF inChart = chart()->mapToPosition(QPointF(static_cast<qreal>(index), middle), bars_);
    return mapFromScene(chart()->mapToScene(inChart));
}

}  // namespace ortin
