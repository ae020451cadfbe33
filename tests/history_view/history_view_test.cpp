// The history window's decisions: the table's rows are the report's lines, the chart's
// days and bands, what the entry box means, the store remembered without a password,
// the summary of an add.

#include "history_fixtures.h"

#include "archive_builder.h"
#include "history_outputs.h"
#include "history_view.h"
#include "store_open.h"

// lib
#include <gtest/gtest.h>

// Std
#include <sstream>

namespace ortin::test {
namespace {

using historyview::ViewFilter;

// A site of three readouts, the last after a gap, two records incorrect (no date), in a
// store of its own.
class ViewStore : public ::testing::Test {
protected:
    // Runs before every test on the fixture, so no test sees what another one stored.
    void SetUp() override
    {
        location_ = history::StoreLocation{history::StoreKind::SqliteFile, folder_.file("h.sqlite"), false};
        auto opened = history::OpenStore(location_, history::StoreAccess::Write);
        // A failed ASSERT here ends SetUp, and gtest then skips the test body, so no test goes on
        // to use a null store_.
        ASSERT_TRUE(opened.Store);
        store_ = std::move(opened.Store);
        DeviceDamage damage;
        // Of the device's record numbers, 1250 lies past the 1200 written at the first readout but
        // within the 1500 of the second, and 2990 is reached only by the third.
        damage.Incorrect = {1250, 2990};
        for (const std::size_t written : {1200u, 1500u, 3000u})
            store_->add("A", "r" + std::to_string(written) + ".dat", DeviceFile(written, damage),
                        "2024-06-01T12:00:00Z");
        // Taken after the adds, since they are what bring site "A" into the new store; before them
        // there would be nothing to dereference.
        site_ = *store_->site("A");
    }

    // The rows the window lists, fetched in pages of `pageLength`, as report lines.
    std::vector<std::string> windowLines(const ViewFilter& filter, std::int64_t pageLength)
    {
        const auto table = historyview::TableFilter(filter);
        // One builder serves all the pages, so a gap that falls between two pages is still its
        // business; a new builder for each page would lose what came before.
        historyview::RowBuilder builder(store_->gaps(site_.Id), table);
        std::vector<std::string> lines;
        std::optional<history::HistoryRecord> last;
        for (;;) {
            const auto page = store_->recordPage(site_.Id, table, last, pageLength);
            // A page shorter than asked for is the last one. When the records fill the last page
            // exactly, one more fetch returns an empty page, and that one is passed on as final.
            const bool final = static_cast<std::int64_t>(page.size()) < pageLength;
            for (const auto& row : builder.rows(page, final))
                lines.push_back(historyview::HistoryRowReportLine(row));
            if (final)
                return lines;
            // The next page starts from the last record of this one. page.back() is valid here, as
            // a page that isn't final holds at least pageLength records and the tests ask for 1 or
            // more.
            last = page.back();
        }
    }
    // The lines of ortin4history's text report after its head.
    std::vector<std::string> reportLines(const ViewFilter& filter)
    {
        std::string text;
        history::WriteHistoryReport(*store_, site_, historyview::ReportOptions(filter, OutputFormat::Text),
                                       [&](std::string_view piece) {
                                           text += piece;
                                           return true;
                                       });
        auto lines = LinesOf(text);
        // The head is dropped by its number of lines, not by what they say, so kReportFirstRowLine
        // has to follow any change to the report's head.
        lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(kReportFirstRowLine));
        return lines;
    }

    // Declared before store_ on purpose of order: members are destroyed in reverse, so the store
    // is let go before the folder its file lies in.
    TempFolder folder_;
    history::StoreLocation location_;
    std::unique_ptr<history::HistoryStore> store_;
    history::SiteSummary site_;
};

// One filter and the name its test gets. gtest takes only letters, digits and underscores in such
// names, and they must differ within a suite.
struct FilterCase {
    const char* name;
    ViewFilter filter;
};

// Takes WithParamInterface rather than TestWithParam, because ViewStore already derives from
// ::testing::Test and a second Test base would be ambiguous.
class ViewRows : public ViewStore, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(ViewRows, AreTheReportsLinesWhateverThePages)
{
    const auto expected = reportLines(GetParam().filter);
    // Pages of 1 put a page border between every two records, while 5000 is more than the 3000 the
    // device wrote, so the first page is meant to be the last as well.
    for (const std::int64_t page : {1, 3, 200, 5000})
        EXPECT_EQ(windowLines(GetParam().filter, page), expected) << "pages of " << page;
}

// Days are numbers read as year, month, day: 20240301 is 01.03.24. An empty optional leaves that
// condition out.
ViewFilter viewFilter(std::optional<std::int64_t> from, std::optional<std::int64_t> to, std::optional<std::int32_t> entry,
                      std::optional<std::int64_t> day = std::nullopt)
{
    ViewFilter filter;
    filter.FromDay = from;
    filter.ToDay = to;
    filter.Entry = entry;
    filter.ChosenDay = day;
    return filter;
}

// Records are a minute apart from 01.03.24; the gap lies between 01.03.24 and 02.03.24.
INSTANTIATE_TEST_SUITE_P(
    Filters, ViewRows,
    ::testing::Values(FilterCase{"everything", viewFilter({}, {}, {})},
                      FilterCase{"one_entry", viewFilter({}, {}, 5)},
                      FilterCase{"the_gaps_days", viewFilter(20240301, 20240302, {})},
                      FilterCase{"after_the_gap", viewFilter(20240303, {}, {})},
                      FilterCase{"a_chosen_day_in_a_range", viewFilter(20240301, 20240303, {}, 20240302)},
                      FilterCase{"nothing_matches", viewFilter(20240310, 20240311, {})}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_P(ViewRows, TheCountFromTheChartsQueryIsTheTablesCount)
{
    // Records without a date too: the device's records 1250 and 2990 are incorrect.
    const ViewFilter filter = GetParam().filter;
    const auto chart = historyview::ChartFilter(filter);
    // A record without a date belongs to no day, so the day counts can't include it; it is counted
    // by itself and handed to TableRecordCount beside them.
    const std::int64_t undated = store_->countUndated(site_.Id, chart);
    EXPECT_EQ(historyview::TableRecordCount(store_->dayCounts(site_.Id, chart), undated, filter),
              store_->countRecords(site_.Id, historyview::TableFilter(filter)));
}

TEST_F(ViewStore, TheReportOfAChosenDayIsCaptionedWithThatDay)
{
    // The range is 01.03 to 03.03 with 02.03 chosen, so the caption must show 02.03 at both ends,
    // while entry 7 stays as given.
    const auto options = historyview::ReportOptions(viewFilter(20240301, 20240303, 7, 20240302), OutputFormat::Csv);
    EXPECT_EQ(history::HistoryCaption("A", options), "История объекта A  с 02.03.24  по 02.03.24 вход № 7");
    EXPECT_EQ(options.Format, OutputFormat::Csv);
}

TEST_F(ViewStore, TheChartCountsEveryDayOfItsRangeAndBandsTheGap)
{
    const auto filter = historyview::ChartFilter(viewFilter(20240229, 20240304, {}));
    const auto chart = historyview::BuildChart(store_->dayCounts(site_.Id, filter), store_->gaps(site_.Id), filter);
    ASSERT_EQ(chart.Days.size(), 5u);  // 29.02 to 04.03, the leap day too
    EXPECT_EQ(chart.Days.front().Day, 20240229);
    // The records start on 01.03.24, so 29.02 has none and must still be there with a zero, not be
    // left out.
    EXPECT_EQ(chart.Days.front().all(), 0);
    std::int64_t total = 0;
    for (const auto& day : chart.Days)
        total += day.all();
    // 3000 records a minute apart last 50 hours from 01.03, so the range to 04.03 holds all the
    // dated ones. The days add up to the table's count with nothing added for undated records, so
    // a range must keep those out of the table.
    EXPECT_EQ(total, store_->countRecords(site_.Id, historyview::TableFilter(viewFilter(20240229, 20240304, {}))));
    ASSERT_EQ(chart.Gaps.size(), 1u);
    const auto gap = store_->gaps(site_.Id).front();
    // First and Last of a band are positions in chart.Days, not dates, so they are turned back
    // into days before being compared with the gap's two records.
    EXPECT_EQ(chart.Days[chart.Gaps[0].First].Day, *history::RecordDay(*gap.From));
    EXPECT_EQ(chart.Days[chart.Gaps[0].Last].Day, *history::RecordDay(*gap.To));
    EXPECT_FALSE(chart.Cut);
}

TEST(ViewChart, ARangeTooLongShowsItsNewestDays)
{
    history::HistoryFilter filter;
    // 2020 to 2024 is 1827 days, more than the chart shows, so the oldest are dropped and Cut says
    // so.
    filter.FromDay = 20200101;
    filter.ToDay = 20241231;
    std::vector<history::HistoryGap> gaps(1);
    gaps[0].From = DeviceRecord(0);  // 01.03.24, the end unknown: open to the range's edge
    const auto chart = historyview::BuildChart({}, gaps, filter);
    ASSERT_EQ(chart.Days.size(), historyview::kMaxChartDays);
    EXPECT_TRUE(chart.Cut);
    EXPECT_EQ(chart.Days.back().Day, 20241231);
    ASSERT_EQ(chart.Gaps.size(), 1u);
    // From 01.03.24 to 31.12.24 is 306 days, so the band can start on its true day only while
    // kMaxChartDays is at least 306.
    EXPECT_EQ(chart.Days[chart.Gaps[0].First].Day, 20240301);
    EXPECT_EQ(chart.Gaps[0].Last, chart.Days.size() - 1);
    // With neither a range nor counts there is no first or last day to draw, and the chart stays
    // empty.
    EXPECT_TRUE(historyview::BuildChart({}, {}, history::HistoryFilter{}).Days.empty());
}

struct EntryCase {
    const char* name;
    const char* text;
    historyview::EntryBoxReading::Kind outcome;
    std::int32_t entry;
};

class EntryBox : public ::testing::TestWithParam<EntryCase> {};

TEST_P(EntryBox, ReadsAsTheMainWindowsEntryRule)
{
    const auto reading = historyview::ReadEntryBox(GetParam().text);
    EXPECT_EQ(reading.Outcome, GetParam().outcome);
    // The number means something only for Kind::Entry; the 0 in the other cases is a filler and is
    // not compared.
    if (reading.Outcome == historyview::EntryBoxReading::Kind::Entry) {
        EXPECT_EQ(reading.Entry, GetParam().entry);
    }
}

using Reading = historyview::EntryBoxReading::Kind;
// The accepted numbers end at 255, so 255 and 256 test the upper border from both sides. 0 is
// refused though it is a number, and "1a" is refused whole rather than read as 1.
INSTANTIATE_TEST_SUITE_P(Texts, EntryBox,
                         ::testing::Values(EntryCase{"empty_is_every_entry", "", Reading::AllEntries, 0},
                                           EntryCase{"leading_zeros", "007", Reading::Entry, 7},
                                           EntryCase{"highest", "255", Reading::Entry, 255},
                                           EntryCase{"zero", "0", Reading::Wrong, 0},
                                           EntryCase{"above_255", "256", Reading::Wrong, 0},
                                           EntryCase{"letters", "1a", Reading::Wrong, 0}),
                         [](const auto& row) { return std::string(row.param.name); });

struct StoreTextCase {
    const char* name;
    const char* given;
    const char* remembered;
};

class RememberedStore : public ::testing::TestWithParam<StoreTextCase> {};

// The text goes through LocateStore first, as RememberedStoreText takes a location and not the raw
// text.
TEST_P(RememberedStore, KeepsNoPassword)
{
    EXPECT_EQ(historyview::RememberedStoreText(history::LocateStore(GetParam().given)), GetParam().remembered);
}

// The separators must still fit once a parameter is gone: the "?" goes with an only parameter, but
// stays when another one follows. A password may itself hold "/" and "@", so the user part runs to
// the last "@"; stopping at the first would leave a piece of the password in the host. sslpassword
// is dropped like password.
INSTANTIATE_TEST_SUITE_P(
    Stores, RememberedStore,
    ::testing::Values(
        StoreTextCase{"file", "/data/h.sqlite", "/data/h.sqlite"},
        StoreTextCase{"uri_without_password", "postgresql://ivan@db/h", "postgresql://ivan@db/h"},
        StoreTextCase{"password_in_the_user_part", "postgresql://ivan:s3cr:t@db:5432/h", "postgresql://ivan@db:5432/h"},
        StoreTextCase{"password_parameter", "postgres://db/h?sslmode=require&password=x&user=u",
                      "postgres://db/h?sslmode=require&user=u"},
        StoreTextCase{"only_a_password_parameter", "postgresql://db/h?password=x", "postgresql://db/h"},
        StoreTextCase{"first_of_two_parameters", "postgresql://db/h?password=x&sslmode=require",
                      "postgresql://db/h?sslmode=require"},
        StoreTextCase{"slash_and_at_sign_in_the_password", "postgresql://ivan:Pa/s@s@db:5432/h?sslpassword=k",
                      "postgresql://ivan@db:5432/h"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(StartStore, TheGivenOneThenTheRememberedOne)
{
    EXPECT_EQ(historyview::StartStore(std::string("/a.sqlite"), "/b.sqlite").Target, "/a.sqlite");
    EXPECT_EQ(historyview::StartStore(std::nullopt, "/b.sqlite").Target, "/b.sqlite");
    EXPECT_EQ(historyview::StartStore(std::nullopt, "postgresql://db/h").Kind, history::StoreKind::PostgresUri);
}

TEST(AddSummary, CountsEachOutcomeAndNamesEachRefusal)
{
    // Continues and Gap both count as added, which gives 2, of them 1 after a gap; AlreadyStored
    // has a line of its own.
    historyview::AddTally tally;
    history::AddOutcome outcome;
    outcome.Outcome = history::AddOutcome::Kind::Continues;
    tally.count(outcome);
    outcome.Outcome = history::AddOutcome::Kind::Gap;
    tally.count(outcome);
    outcome.Outcome = history::AddOutcome::Kind::AlreadyStored;
    tally.count(outcome);
    // Refusals don't go through count(): each is put in the list with its path and reason, and the
    // summary takes both the number and the indented lines from there.
    tally.Refused.emplace_back("/x/a.dat", "архив пуст");
    tally.NotTried = 4;
    EXPECT_EQ(historyview::AddSummaryText(tally),
              "Добавлено считываний: 2, из них после пропуска: 1\n"
              "Уже были в хранилище: 1\n"
              "Отклонено: 1\n"
              "  /x/a.dat: архив пуст\n"
              "Не добавлено (отменено): 4");
}

}  // namespace
}  // namespace ortin::test
