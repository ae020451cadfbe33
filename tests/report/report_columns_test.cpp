// The report's columns: the texts each column can hold, and tab stops that start every
// column at one place whatever its cells hold.
#include "archive_builder.h"
#include "report_columns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace ortin {
namespace {

struct SampleCase {
    const char* name;
    std::size_t column;
    std::string text;
};

class ReportColumnSamplesTest : public ::testing::TestWithParam<SampleCase> {};

TEST_P(ReportColumnSamplesTest, HoldsTheText)
{
    static const auto samples = ReportColumnSamples();
    const SampleCase& c = GetParam();
    const auto& column = samples.at(c.column);
    EXPECT_NE(std::find(column.begin(), column.end(), c.text), column.end()) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReportColumnSamplesTest,
    ::testing::Values(SampleCase{"event_header", 0, "Событие"},
                      SampleCase{"longest_event", 0, "Отказ сопроц BECK"},
                      SampleCase{"interference", 0, "Помеха по МИСО"},
                      SampleCase{"watchdog_restart", 0, "Перезапуск WDT"},
                      SampleCase{"programming_error", 0, "Ош.прогр от МИНД"},
                      SampleCase{"incorrect_record", 0, "**НЕКОРР ЗАП.**"},
                      SampleCase{"code_without_text", 0, "254"},
                      SampleCase{"entry_header", 1, "Номер входа"},
                      SampleCase{"entry_192", 1, "192           "},
                      SampleCase{"entry_fb", 1, "ФБ 63"},
                      SampleCase{"relay_255", 1, "реле 255"},
                      SampleCase{"no_entry", 1, "           "},
                      SampleCase{"time_header", 2, " Время"},
                      SampleCase{"time_no_value", 2, " "},
                      SampleCase{"time_two_digits", 2, "00:00:00"},
                      SampleCase{"time_damaged", 2, "255:255:255"},
                      SampleCase{"date_header", 3, "Дата"},
                      SampleCase{"date_two_digits", 3, "99.99.99"},
                      SampleCase{"date_damaged", 3, "200.200.200"}),
    test::CaseName);

// Where two tabs lead from a cell that ends at `x`: each goes to the first stop beyond
// the place it starts from.
double afterTwoTabs(const std::array<double, kReportTabStops>& stops, double x)
{
    for (int tab = 0; tab < 2; ++tab) {
        const auto next = std::upper_bound(stops.begin(), stops.end(), x);
        if (next == stops.end())
            return -1;
        x = *next;
    }
    return x;
}

struct TabCase {
    const char* name;
    double cellShare;  // the cell's width as a share of the column's widest
};

class ReportTabStopsTest : public ::testing::TestWithParam<TabCase> {};

TEST_P(ReportTabStopsTest, NextColumnStartsAtOnePlace)
{
    const std::array<double, kCellCount> widest{101.5, 74.0, 63.25, 60.0};
    const double blank = 3.0;
    const auto stops = ReportTabStops(widest, blank);
    ASSERT_TRUE(std::is_sorted(stops.begin(), stops.end()));

    // Column starts as laid out by the widest cells, then any cell in each column.
    double start = 0;
    for (std::size_t column = 0; column + 1 < kCellCount; ++column) {
        const double next = afterTwoTabs(stops, start + widest[column]);
        ASSERT_GT(next, start + widest[column] + blank) << "column " << column;
        EXPECT_EQ(afterTwoTabs(stops, start + widest[column] * GetParam().cellShare), next) << "column " << column;
        start = next;
    }
}

INSTANTIATE_TEST_SUITE_P(Cells, ReportTabStopsTest,
                         ::testing::Values(TabCase{"empty", 0.0}, TabCase{"short", 0.3}, TabCase{"almost_widest", 0.99},
                                           TabCase{"widest", 1.0}),
                         test::CaseName);

}  // namespace
}  // namespace ortin
