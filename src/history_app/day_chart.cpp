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

// Day labels under the bars up to this many days; beyond it the title alone names the
// range (the labels would not fit beside each other).
constexpr std::size_t kLabelledDays = 14;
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
    dayPlaces_ = new QValueAxis(this);
    dayPlaces_->setLabelsVisible(false);
    dayPlaces_->setGridLineVisible(false);
    dayPlaces_->setTickCount(2);
    counts_ = new QValueAxis(chart);
    counts_->setLabelFormat(QStringLiteral("%d"));
    xAxis_ = days_;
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

    QStringList categories;
    qint64 highest = 0;
    const bool labelled = data.Days.size() <= kLabelledDays;
    QList<QList<qreal>> values(std::size(kChartKindNames));
    for (auto& column : values)
        column.reserve(static_cast<qsizetype>(data.Days.size()));
    for (const auto& day : data.Days) {
        values[0].append(static_cast<qreal>(day.Inputs));
        values[1].append(static_cast<qreal>(day.FunctionBlocks));
        values[2].append(static_cast<qreal>(day.Relays));
        values[3].append(static_cast<qreal>(day.Others));
        // Categories must differ: beyond the labelled days they are the full dates, hidden.
        categories.append(dayLabel(day.Day, !labelled));
        highest = std::max<qint64>(highest, day.all());
    }
    // New sets filled before they join the series, off the chart (see the end): the
    // chart makes the bars' items once. (Changing a bar's value in place lays out every
    // bar again, for each bar changed.)
    chart->removeSeries(bars_);
    QList<QBarSet*> sets;
    for (qsizetype set = 0; set < values.size(); ++set) {
        sets.append(new QBarSet(QString::fromUtf8(kChartKindNames[set])));
        sets.back()->append(values[set]);
    }
    bars_->clear();
    bars_->append(sets);
    // Named days on a category axis; beyond kLabelledDays the days are places 0, 1, ...
    // on a value axis without labels (an axis of hundreds of categories costs more to
    // lay out than the bars themselves).
    QAbstractAxis* wanted = labelled ? static_cast<QAbstractAxis*>(days_) : dayPlaces_;
    if (xAxis_ != wanted) {
        chart->removeAxis(xAxis_);
        xAxis_->setParent(this);  // the chart gave it up
        xAxis_ = wanted;
        chart->addAxis(xAxis_, Qt::AlignBottom);
    }
    days_->clear();
    if (labelled)
        days_->append(categories);
    else
        dayPlaces_->setRange(-0.5, static_cast<qreal>(data.Days.size()) - 0.5);
    // Counts are whole: a low top gets a tick per count, never fractions shown as "0".
    const qint64 highestShown = std::max<qint64>(highest, 1);
    counts_->setTickCount(static_cast<int>(std::min<qint64>(highestShown, 4)) + 1);
    counts_->setRange(0, static_cast<qreal>(highestShown));
    counts_->applyNiceNumbers();

    QString title;
    if (!data.Days.empty()) {
        title = QStringLiteral("События по дням: %1 — %2")
                    .arg(dayLabel(data.Days.front().Day, true), dayLabel(data.Days.back().Day, true));
        if (data.Cut)
            title += QStringLiteral(" (показаны последние %1 дней)").arg(data.Days.size());
    }
    chart->setTitle(title);

    // The bands are kept and given new points: a series added to or taken from the
    // chart lays out every bar again.
    const qreal top = counts_->max();
    for (std::size_t index = 0; index < data.Gaps.size(); ++index) {
        if (index == static_cast<std::size_t>(bands_.size())) {
            auto* band = new QAreaSeries(new QLineSeries, new QLineSeries);
            band->upperSeries()->setParent(band);
            band->lowerSeries()->setParent(band);
            band->setName(QStringLiteral("пропуск"));
            band->setColor(kBandColour);
            band->setBorderColor(kBandColour);
            chart->addSeries(band);
            band->attachAxis(counts_);
            bands_.append(band);
        }
        QAreaSeries* band = bands_[static_cast<qsizetype>(index)];
        if (!band->attachedAxes().contains(xAxis_)) {
            for (QAbstractAxis* axis : band->attachedAxes()) {
                if (axis != counts_)
                    band->detachAxis(axis);
            }
            band->attachAxis(xAxis_);
        }
        const qreal from = static_cast<qreal>(data.Gaps[index].First) - 0.5;
        const qreal to = static_cast<qreal>(data.Gaps[index].Last) + 0.5;
        band->upperSeries()->replace(QList<QPointF>{{from, top}, {to, top}});
        band->lowerSeries()->replace(QList<QPointF>{{from, 0}, {to, 0}});
        band->setVisible(true);
        // One legend entry for every band.
        chart->legend()->markers(band).value(0)->setVisible(index == 0);
    }
    for (qsizetype index = static_cast<qsizetype>(data.Gaps.size()); index < bands_.size(); ++index) {
        bands_[index]->setVisible(false);
        chart->legend()->markers(bands_[index]).value(0)->setVisible(false);
    }
    // The bars last, once axes and bands are set: each change of the chart lays out
    // every bar of the series on it again.
    chart->addSeries(bars_);
    bars_->attachAxis(xAxis_);
    bars_->attachAxis(counts_);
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
