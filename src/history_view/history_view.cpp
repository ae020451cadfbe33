/*
 * Translates between the store's records, gaps and counts and what a window shows: filters, rows,
 * cell texts, chart days and messages. Every filter starts from ChartFilter; TableFilter narrows
 * it to the chosen day, and the report and the record count build on that, so they agree with the
 * table. Apart from RowBuilder, which remembers its place among the gaps from page to page, and
 * AddTally, which adds up outcomes, the functions keep no changing state.
 */
#include "history_view.h"

#include "history_messages.h"
#include "history_outputs.h"

// lib
#include "calendar_day.h"
#include "entry_input.h"
#include "table_texts.h"

// Std
#include <algorithm>
#include <chrono>
#include <map>

namespace ortin::historyview {

namespace {

namespace chrono = std::chrono;

// Day numbers are YYYYMMDD and leave holes at month ends (20240131 is followed by 20240201), so
// stepping and subtracting days goes through sys_days.
chrono::sys_days daysOf(std::int64_t day) { return CalendarDay::fromNumber(day).sysDays(); }

std::int64_t dayOf(chrono::sys_days days) { return CalendarDay::fromSysDays(days).number(); }

// Empty in two cases that callers treat alike: there is no record, or RecordDay finds no day in
// it.
std::optional<std::int64_t> recordDayOf(const std::optional<ArchiveRecord>& record)
{
    return record ? history::RecordDay(*record) : std::nullopt;
}

}  // namespace

history::HistoryFilter TableFilter(const ViewFilter& filter)
{
    history::HistoryFilter table = ChartFilter(filter);
    // The chosen day replaces both ends, even an end left open: a range 20240101 to 20240131 with
    // 20240115 chosen becomes 20240115 to 20240115. Entry and kind still apply.
    if (filter.ChosenDay) {
        table.FromDay = filter.ChosenDay;
        table.ToDay = filter.ChosenDay;
    }
    return table;
}

history::HistoryFilter ChartFilter(const ViewFilter& filter)
{
    history::HistoryFilter chart;
    chart.FromDay = filter.FromDay;
    chart.ToDay = filter.ToDay;
    chart.Entry = filter.Entry;
    chart.Kind = filter.Kind;
    return chart;
}

history::HistoryReportOptions ReportOptions(const ViewFilter& filter, OutputFormat format)
{
    history::HistoryReportOptions options;
    options.Format = format;
    options.Filter = TableFilter(filter);
    // Taken from the table's filter, not from `filter` itself, so a chosen day is captioned as
    // both the first and the last date.
    if (options.Filter.FromDay)
        options.FromText = DayText(*options.Filter.FromDay);
    if (options.Filter.ToDay)
        options.ToText = DayText(*options.Filter.ToDay);
    return options;
}

std::string DayText(std::int64_t day)
{
    return CalendarDay::fromNumber(day).shortText();
}

EntryBoxReading ReadEntryBox(std::string_view text)
{
    const EntryNumberParse parsed = ParseEntryNumber(text);
    EntryBoxReading reading;
    switch (parsed.Kind) {
    // Nothing to set: a new reading already stands at AllEntries.
    case EntryNumberKind::Empty:
        break;
    case EntryNumberKind::Valid:
        reading.Outcome = EntryBoxReading::Kind::Entry;
        reading.Entry = parsed.Value;
        break;
    case EntryNumberKind::NotAnInteger:
    case EntryNumberKind::OutOfRange:
        reading.Outcome = EntryBoxReading::Kind::Wrong;
        break;
    }
    return reading;
}

// Keeps the gaps in the order they came, which rows() depends on: it only ever looks at the next
// one.
RowBuilder::RowBuilder(std::vector<history::HistoryGap> gaps, const history::HistoryFilter& filter)
{
    for (auto& gap : gaps) {
        if (history::GapInRange(gap, filter))
            gaps_.push_back(std::move(gap));
    }
}

// Merges one page with the gaps not yet placed. Pages must come in order, each once, since next_
// only moves forward. With gaps after seq 40 and 10 and a page of 42, 41, 40, 39, the first gap
// lands between 41 and 40; the second waits for a later page, or follows 39 if this page is the
// last.
std::vector<HistoryRow> RowBuilder::rows(const std::vector<history::HistoryRecord>& page, bool last)
{
    std::vector<HistoryRow> rows;
    rows.reserve(page.size() + 1);
    for (const auto& record : page) {
        while (next_ < gaps_.size() && gaps_[next_].AfterSeq >= record.Seq)
            rows.push_back(HistoryRow{std::nullopt, gaps_[next_++]});
        rows.push_back(HistoryRow{record, std::nullopt});
    }
    // An empty last page still brings out the gaps that remain, so the caller has to make that
    // call even when no records are left.
    if (last) {
        while (next_ < gaps_.size())
            rows.push_back(HistoryRow{std::nullopt, gaps_[next_++]});
    }
    return rows;
}

const HistoryCells& HistoryHeaderCells()
{
    static const HistoryCells header = [] {
        const RecordCells& table = TableHeaderCells();
        return HistoryCells{table[0], table[1], table[2], table[3], "№ в истории"};
    }();
    return header;
}

HistoryCells HistoryRowCells(const HistoryRow& row)
{
    // A row with a gap is shown as a gap whatever else it holds; a row with neither part gives
    // empty cells.
    if (row.Gap)
        return HistoryCells{history::GapText(row.Gap->From, row.Gap->To), {}, {}, {}, {}};
    HistoryCells cells;
    if (row.Record) {
        const RecordCells record = RecordCellTexts(row.Record->Record);
        std::copy(record.begin(), record.end(), cells.begin());
        cells[kCellCount] = std::to_string(row.Record->Seq);
    }
    return cells;
}

std::string HistoryRowReportLine(const HistoryRow& row)
{
    if (row.Gap)
        return "-- " + history::GapText(row.Gap->From, row.Gap->To) + " --";
    std::string line;
    if (row.Record)
        AppendRecordCells(line, row.Record->Record, "\t\t");
    return line;
}

const SiteCells& SiteHeaderCells()
{
    static const SiteCells header{"Объект", "Считываний", "Записей", "Первая запись", "Последняя запись", "Пропусков"};
    return header;
}

SiteCells SiteRowCells(const history::SiteSummary& site)
{
    const auto dateTime = [](const std::optional<ArchiveRecord>& record) {
        return record ? FormatRecordDateTime(*record) : std::string();
    };
    return SiteCells{site.Name,
                     std::to_string(site.Readouts),
                     std::to_string(site.Records),
                     dateTime(site.First),
                     dateTime(site.Last),
                     std::to_string(site.Gaps)};
}

ChartData BuildChart(const std::vector<history::DayCount>& counts, const std::vector<history::HistoryGap>& gaps,
                     const history::HistoryFilter& filter)
{
    ChartData chart;
    // Without a filter date the ends come from the first and last counts, so `counts` must be
    // sorted oldest first.
    const std::optional<std::int64_t> first = filter.FromDay ? filter.FromDay
        : counts.empty()                                      ? std::nullopt
                                                              : std::optional(counts.front().Day);
    const std::optional<std::int64_t> last = filter.ToDay ? filter.ToDay
        : counts.empty()                                   ? std::nullopt
                                                           : std::optional(counts.back().Day);
    // An open end with nothing counted, or a range that runs backwards, gives an empty chart. Past
    // this point there is at least one day, which front() and back() below rely on.
    if (!first || !last || *first > *last)
        return chart;
    chrono::sys_days start = daysOf(*first);
    const chrono::sys_days end = daysOf(*last);
    // Both ends are included: 20240130 to 20240202 is a difference of 3 and a span of 4 days.
    const auto span = static_cast<std::size_t>((end - start).count()) + 1;
    if (span > kMaxChartDays) {
        // Going back 1099 days from the end leaves exactly 1100 with the end itself; the older
        // days are dropped.
        start = end - chrono::days(kMaxChartDays - 1);
        chart.Cut = true;
    }
    // Points into `counts`, so no count is copied until its day is reached. Counts outside the
    // shown days are never looked up.
    std::map<std::int64_t, const history::DayCount*> byDay;
    for (const auto& count : counts)
        byDay.emplace(count.Day, &count);
    for (chrono::sys_days day = start; day <= end; day += chrono::days(1)) {
        const std::int64_t key = dayOf(day);
        const auto found = byDay.find(key);
        history::DayCount count = found != byDay.end() ? *found->second : history::DayCount{};
        // A day without a count starts from an empty DayCount and would otherwise lack its date.
        count.Day = key;
        chart.Days.push_back(count);
    }

    const std::int64_t firstShown = chart.Days.front().Day;
    const std::int64_t lastShown = chart.Days.back().Day;
    const auto indexOf = [&](std::int64_t day) { return static_cast<std::size_t>((daysOf(day) - start).count()); };
    // Gaps arrive newest first; walking them from the back puts the bands in the same oldest-first
    // order as Days.
    for (auto gap = gaps.rbegin(); gap != gaps.rend(); ++gap) {
        const auto from = recordDayOf(gap->From);
        const auto to = recordDayOf(gap->To);
        std::int64_t bandFrom = from.value_or(firstShown);
        std::int64_t bandTo = to.value_or(lastShown);
        // To's day can be earlier than From's; the overlap test and the clipping below need the
        // ends in ascending order.
        if (bandFrom > bandTo)
            std::swap(bandFrom, bandTo);
        // Skipping these also keeps indexOf within Days: a day before the start would give a
        // negative difference, which turns huge as a size_t.
        if (bandTo < firstShown || bandFrom > lastShown)
            continue;
        // With days 20240110 to 20240120 shown, a gap from 20240105 to 20240112 becomes the band 0
        // to 2.
        chart.Gaps.push_back(ChartBand{indexOf(std::max(bandFrom, firstShown)), indexOf(std::min(bandTo, lastShown))});
    }
    return chart;
}

std::int64_t TableRecordCount(const std::vector<history::DayCount>& days, std::int64_t undated,
                              const ViewFilter& filter)
{
    const history::HistoryFilter table = TableFilter(filter);
    // Undated records fall in no date range, so they count only without one. With 3 and 5 records
    // on two days and 2 undated, the total is 10; choosing the second day gives 5.
    std::int64_t count = table.byDate() ? 0 : undated;
    for (const auto& day : days) {
        if ((!table.FromDay || day.Day >= *table.FromDay) && (!table.ToDay || day.Day <= *table.ToDay))
            count += day.all();
    }
    return count;
}

// Anything but AlreadyStored counts as added, so refused outcomes must not be passed here; they
// belong in Refused.
void AddTally::count(const history::AddOutcome& outcome)
{
    if (outcome.Outcome == history::AddOutcome::Kind::AlreadyStored) {
        ++AlreadyStored;
        return;
    }
    ++Added;
    if (outcome.Outcome == history::AddOutcome::Kind::Gap)
        ++Gaps;
}

std::string AddSummaryText(const AddTally& tally)
{
    // The added, already stored and refused counts are written even when zero, the other lines
    // only when they have something to tell. The gap count is a share of the added ones, not on
    // top of them.
    std::string text = "Добавлено считываний: " + std::to_string(tally.Added);
    if (tally.Gaps > 0)
        text += ", из них после пропуска: " + std::to_string(tally.Gaps);
    text += "\nУже были в хранилище: " + std::to_string(tally.AlreadyStored);
    text += "\nОтклонено: " + std::to_string(tally.Refused.size());
    for (const auto& [file, reason] : tally.Refused)
        text += "\n  " + file + ": " + reason;
    for (const auto& [file, warning] : tally.Warnings)
        text += "\nПредупреждение: " + file + ": " + warning;
    if (tally.StoreFailure)
        text += "\nДобавление остановлено: " + *tally.StoreFailure;
    if (tally.NotTried > 0)
        text += "\nНе добавлено (отменено): " + std::to_string(tally.NotTried);
    return text;
}

history::StoreLocation StartStore(const std::optional<std::string>& given, const std::string& remembered)
{
    // Presence decides, not content: a given name wins even if it is empty.
    if (given)
        return history::LocateStore(*given);
    return history::LocateStore(remembered);
}

std::string RememberedStoreText(const history::StoreLocation& location)
{
    if (location.Kind == history::StoreKind::SqliteFile)
        return location.Target;
    std::string uri = location.Target;
    // Where the passwords are is PasswordSpans' to say, whatever they hold; from the
    // last, so that the places of the ones before stay as they are.
    const auto spans = history::PasswordSpans(uri);
    for (auto span = spans.rbegin(); span != spans.rend(); ++span) {
        const std::size_t end = span->Start + span->Length;
        if (span->Start > 0 && uri[span->Start - 1] == ':') {
            // The user part: "user:password@host" loses ":password".
            uri.erase(span->Start - 1, end - span->Start + 1);
            continue;
        }
        // A parameter: "key=password" goes with the "&" or "?" before it, and the "?"
        // passes to the parameter after it.
        const std::size_t key = uri.find_last_of("?&", span->Start - 1);
        const bool first = uri[key] == '?';
        const bool last = end >= uri.size();
        // "?password=x&a=1" becomes "?a=1", the "?" kept and the following "&" removed. In the
        // other branch "?a=1&password=x&b=2" becomes "?a=1&b=2", and a lone "?password=x" goes
        // entirely.
        if (first && !last)
            uri.erase(key + 1, end + 1 - key - 1);
        else
            uri.erase(key, end - key);
    }
    return uri;
}

std::string ReadOnlyStoreText()
{
    return "Хранилище открыто только для просмотра: прав на запись в него нет, добавлять считывания нельзя";
}

std::string MissingStoreText()
{
    return "Хранилища еще нет: его создаст первое добавление считываний";
}

// ReadOnly has its own wording and leaves `reason` unused; every other failure gets
// StoreFailureText's words after a common beginning.
std::string OpenFailedText(history::OpenFailure failure, const std::string& reason)
{
    // Reading fails so only where another program writes the store while this user may
    // not write in its folder: SQLite cannot share the writer's journal from here.
    if (failure == history::OpenFailure::ReadOnly)
        return "Хранилище не открыто: в его папке нет прав на запись, а в него сейчас пишет другая программа; "
               "откройте его позже или откройте копию хранилища в своей папке";
    return "Хранилище не открыто: " + history::StoreFailureText(failure, reason);
}

}  // namespace ortin::historyview
