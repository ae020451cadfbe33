#include "report_columns.h"

#include "table_texts.h"

#include <cstdint>
#include <set>
#include <utility>

namespace ortin {

std::array<std::vector<std::string>, kCellCount> ReportColumnSamples()
{
    std::array<std::set<std::string>, kCellCount> found;
    const RecordCells& header = TableHeaderCells();
    for (std::size_t column = 0; column < kCellCount; ++column)
        found[column].insert(header[column]);

    // A valid time and date keep the records below from being blank.
    ArchiveRecord record{};
    record.Day = 1;
    record.Month = 1;
    // Event texts: every event code (the event text depends on nothing else).
    for (int code = 0; code <= 255; ++code) {
        record.EventCode = static_cast<std::uint8_t>(code);
        std::string text;
        AppendRecordCell(text, record, 0);
        found[0].insert(std::move(text));
    }
    // Entry texts: every entry number under every event code, which decides how the
    // number reads (an input, a function block, a relay, none).
    for (int code = 0; code <= 255; ++code) {
        record.EventCode = static_cast<std::uint8_t>(code);
        for (int entry = 0; entry <= 255; ++entry) {
            record.EntryNumber = static_cast<std::uint8_t>(entry);
            std::string text;
            AppendRecordCell(text, record, 1);
            found[1].insert(std::move(text));
        }
    }

    // Time and date texts: those of records whose six time and date bytes hold one
    // value, 0 to 255; at 255 the record has no time (its own time text) and no date
    // (an empty text).
    ArchiveRecord dated{};
    dated.EventCode = 1;
    for (int value = 0; value <= 255; ++value) {
        const auto part = static_cast<std::uint8_t>(value);
        dated.Hours = dated.Minutes = dated.Seconds = part;
        dated.Day = dated.Month = dated.Year = part;
        for (std::size_t column = 2; column < kCellCount; ++column) {
            std::string text;
            AppendRecordCell(text, dated, column);
            found[column].insert(std::move(text));
        }
    }
    // A record may hold 255 in one or two parts of its time or date (all three mark
    // none), written with three digits: three such parts bound every mix of them.
    found[2].insert(TimeText(kNoValue, kNoValue, kNoValue));
    found[3].insert(DateText(kNoValue, kNoValue, kNoValue));

    std::array<std::vector<std::string>, kCellCount> samples;
    for (std::size_t column = 0; column < kCellCount; ++column)
        samples[column].assign(found[column].begin(), found[column].end());
    return samples;
}

std::array<double, kReportTabStops> ReportTabStops(const std::array<double, kCellCount>& widest, double blank)
{
    std::array<double, kReportTabStops> stops{};
    double columnStart = 0;
    for (std::size_t column = 0; column + 1 < kCellCount; ++column) {
        stops[2 * column] = columnStart + widest[column] + blank;
        stops[2 * column + 1] = stops[2 * column] + blank;
        columnStart = stops[2 * column + 1];
    }
    return stops;
}

}  // namespace ortin
