#pragma once
// The chart of events per day under the history table: one stacked bar a day (inputs,
// function blocks, relays, other events), the gaps as shaded bands across the days they
// touch. A click on a day's bar chooses that day.

#include "history_view.h"

#include <QChartView>

class QAbstractAxis;
class QAreaSeries;
class QBarCategoryAxis;
class QStackedBarSeries;
class QValueAxis;

namespace ortin {

class DayChart : public QChartView {
    Q_OBJECT

public:
    explicit DayChart(QWidget* parent = nullptr);

    // Shows `data` (an empty one: no bars).
    void setData(const historyview::ChartData& data);
    const historyview::ChartData& data() const { return data_; }

    // The bars and the point in the view's viewport at the middle of day `index`'s bar,
    // for a click; tests use it.
    QStackedBarSeries* bars() const { return bars_; }
    QPoint dayPosition(std::size_t index) const;

signals:
    void dayClicked(std::int64_t day);

private:
    historyview::ChartData data_;
    QStackedBarSeries* bars_ = nullptr;
    QBarCategoryAxis* days_ = nullptr;
    QValueAxis* dayPlaces_ = nullptr;
    QAbstractAxis* xAxis_ = nullptr;  // days_ or dayPlaces_, the one on the chart
    QValueAxis* counts_ = nullptr;
    QList<QAreaSeries*> bands_;
};

// The words of the chart's four kinds, in the order they are stacked.
inline constexpr const char* kChartKindNames[] = {"вход", "ФБ", "реле", "прочие"};

}  // namespace ortin
