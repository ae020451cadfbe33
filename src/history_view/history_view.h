#pragma once
// The history window's decisions, without Qt: what its filters mean in store terms,
// which rows the table lists (records and gaps, newest first), the texts of its cells
// and of the sites list, the days and bands of the chart, the summary of an add, and
// the store it starts on. The window (src/history_app) applies them.

#include "history_outputs.h"
#include "history_store.h"
#include "record_texts.h"
#include "store_location.h"
#include "store_open.h"

// Std
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ortin::historyview {

// The filters above the table, as set.
struct ViewFilter {
    std::optional<std::int64_t> FromDay;  // YYYYMMDD; none: from the oldest record
    std::optional<std::int64_t> ToDay;    // none: to the newest
    std::optional<std::int32_t> Entry;    // the main window's entry rule
    EntryKind Kind = EntryKind::None;     // None: every kind
    std::optional<std::int64_t> ChosenDay;  // a day chosen in the chart
    friend bool operator==(const ViewFilter&, const ViewFilter&) = default;
};

// What the table, its report and the csv list: the filters, with a chosen day in place
// of the date range.
history::HistoryFilter TableFilter(const ViewFilter& filter);
// What the chart counts: the filters without the chosen day.
history::HistoryFilter ChartFilter(const ViewFilter& filter);
// The report that lists what the table lists, in `format`, as `ortin4history report`
// writes it: the same filter, and its dates as "DD.MM.YY" for the caption.
history::HistoryReportOptions ReportOptions(const ViewFilter& filter, OutputFormat format);

// "DD.MM.YY" of a day YYYYMMDD.
std::string DayText(std::int64_t day);

// How the entry box's text reads: empty is every entry; 1..255 (ParseEntryNumber) an
// entry; anything else is wrong and filters nothing until it is put right.
struct EntryBoxReading {
    enum class Kind { AllEntries, Entry, Wrong };
    Kind Outcome = Kind::AllEntries;
    std::int32_t Entry = 0;
};
EntryBoxReading ReadEntryBox(std::string_view text);
inline constexpr std::string_view kWrongEntryText = "Номер входа — число от 1 до 255";
inline constexpr std::string_view kWrongRangeText = "Дата «с» позже даты «по»";

// A row of the table: a record, or a gap between two records.
struct HistoryRow {
    std::optional<history::HistoryRecord> Record;
    std::optional<history::HistoryGap> Gap;
};

// Turns pages of records (newest first, as HistoryStore::recordPage gives them) into
// the table's rows, each gap where `ortin4history report` writes it: before the first
// record at or below its AfterSeq, and the gaps below the oldest record after the last
// page. The gaps are those of the site, newest first; only those the filter's date
// range touches are shown (GapInRange).
class RowBuilder {
public:
    RowBuilder(std::vector<history::HistoryGap> gaps, const history::HistoryFilter& filter);
    // The rows of the next page; `last`: no page follows it.
    std::vector<HistoryRow> rows(const std::vector<history::HistoryRecord>& page, bool last);

private:
    std::vector<history::HistoryGap> gaps_;
    std::size_t next_ = 0;
};

inline constexpr std::size_t kHistoryColumns = 5;
using HistoryCells = std::array<std::string, kHistoryColumns>;
// The main window's four header texts and "№ в истории" (the record's seq).
const HistoryCells& HistoryHeaderCells();
// A record's four cells of the one formatter and its seq; a gap's text (GapText) in
// the first cell, the others empty.
HistoryCells HistoryRowCells(const HistoryRow& row);
// The row as the text report writes its line: the four cells joined by two tabs, or
// "-- " GapText " --".
std::string HistoryRowReportLine(const HistoryRow& row);

inline constexpr std::size_t kSiteColumns = 6;
using SiteCells = std::array<std::string, kSiteColumns>;
// "Объект", "Считываний", "Записей", "Первая запись", "Последняя запись", "Пропусков".
const SiteCells& SiteHeaderCells();
// The name, the counts and the first and last record's date-time (empty when none).
SiteCells SiteRowCells(const history::SiteSummary& site);

// The chart: every day of its range with its counts (zero where nothing was written),
// oldest first, and the days the gaps touch.
struct ChartBand {
    std::size_t First = 0;  // indices into Days
    std::size_t Last = 0;
    friend bool operator==(const ChartBand&, const ChartBand&) = default;
};
struct ChartData {
    std::vector<history::DayCount> Days;
    std::vector<ChartBand> Gaps;
    bool Cut = false;  // the range held more than kMaxChartDays: the newest are shown
};
inline constexpr std::size_t kMaxChartDays = 1100;
// From the filter's first day (or the first counted day) to its last (or the last
// counted day); none without a counted day and a closed range. A gap's band runs from
// the day of its From to the day of its To, an unknown end open to the range's edge,
// clipped to the range; a gap outside it has no band.
ChartData BuildChart(const std::vector<history::DayCount>& counts, const std::vector<history::HistoryGap>& gaps,
                     const history::HistoryFilter& filter);

// How many records the table lists, from what the chart's query found: the records of
// its days inside the table's range (a chosen day alone) and, without any date range,
// those without a date. `days` and `undated` are for ChartFilter(filter).
std::int64_t TableRecordCount(const std::vector<history::DayCount>& days, std::int64_t undated,
                              const ViewFilter& filter);

// What an add of several files did, told in one box at the end.
struct AddTally {
    int Added = 0;          // new readouts stored (first, continuing, after a gap, nothing new)
    int AlreadyStored = 0;  // the same file was stored already
    int Gaps = 0;           // of the added ones, those after a gap
    std::vector<std::pair<std::string, std::string>> Refused;  // file name, reason
    std::vector<std::pair<std::string, std::string>> Warnings;  // file name, warning
    int NotTried = 0;       // left when the add was cancelled or stopped
    std::optional<std::string> StoreFailure;  // why the add stopped, when the store failed

    void count(const history::AddOutcome& outcome);
};
std::string AddSummaryText(const AddTally& tally);

// The store to start on: the one named on the command line, else the one remembered,
// else ortin4history's (LocateStore: its environment variable or the default file).
history::StoreLocation StartStore(const std::optional<std::string>& given, const std::string& remembered);
// The store as it is remembered: a file's path, a URI without its password (the user
// part's and every "password" parameter taken out).
std::string RememberedStoreText(const history::StoreLocation& location);

// The window's line about its store: ortin4history's words for a store that could not
// be opened, but for a store that cannot be read for want of rights on its folder.
std::string ReadOnlyStoreText();
std::string MissingStoreText();
std::string OpenFailedText(history::OpenFailure failure, const std::string& reason);

}  // namespace ortin::historyview
