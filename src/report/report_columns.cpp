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

    // Time and date texts: the three parts of each sample alike, every value 0 to 255.
    for (int value = 0; value <= 255; ++value) {
        const std::string part = TwoDigitForm(static_cast<std::uint8_t>(value));
        found[2].insert(part + ":" + part + ":" + part);
        found[3].insert(part + "." + part + "." + part);
    }
    found[2].insert(" ");  // the time text of a record without a time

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
