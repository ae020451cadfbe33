#include "report_columns.h"

#include "table_texts.h"

#include <cstdint>
#include <set>

namespace ortin {

std::array<std::vector<std::string>, kCellCount> ReportColumnSamples()
{
    std::array<std::set<std::string>, kCellCount> found;
    const RecordCells& header = TableHeaderCells();
    for (std::size_t column = 0; column < kCellCount; ++column)
        found[column].insert(header[column]);

    // Event and entry texts: every event code with every entry number (a valid time and
    // date keeps the record from being blank).
    for (int code = 0; code <= 255; ++code) {
        for (int entry = 0; entry <= 255; ++entry) {
            ArchiveRecord record{};
            record.EventCode = static_cast<std::uint8_t>(code);
            record.EntryNumber = static_cast<std::uint8_t>(entry);
            record.Day = 1;
            record.Month = 1;
            const RecordCells cells = RecordCellTexts(record);
            found[0].insert(cells[0]);
            found[1].insert(cells[1]);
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
