// Fuzz target: any bytes as an archive read by ortin4report. The bytes are loaded as
// the command line loads a file it has read once, the whole archive is composed over
// that one image (the window's composition with the command line's view step), and
// the document is written in every form: text, csv and json, and cp1251. Besides
// crashes and sanitizer findings, a broken promise aborts the run.

#include "fuzz_checks.h"

// lib
#include "archive_file.h"
#include "output_formats.h"
#include "record_texts.h"
#include "report_text.h"

// Std
#include <algorithm>
#include <cstdint>
#include <set>
#include <span>
#include <string>

// third party
#include <nlohmann/json.hpp>

namespace {

using namespace ortin;
using ortin::fuzz::Require;

std::size_t countOf(const std::string& text, std::string_view what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    const LoadResult loaded = LoadArchiveBytes(bytes);
    Require(loaded.FileBytes == size, "the loaded size is the size of the bytes");

    ViewState state;
    state.ArchiveFileName = "/a/arhiv.dat";
    const WholeArchiveReport report = ComposeWholeArchiveReport(state, LoadedViewStep(loaded));
    Require(report.complete() == (loaded.Outcome == LoadOutcome::Loaded), "only a loaded archive is documented");
    if (!report.complete()) {
        Require(report.Failure == ViewMessage::Empty, "bytes in memory fail only as an empty archive");
        Require(report.Document.Rows.empty(), "a failed report has no rows");
        return 0;
    }

    const ReportDocument& document = report.Document;
    Require(document.Caption == PlainCaption(state.ArchiveFileName), "the caption is the plain view's");
    Require(document.Rows.size() == kRingRecords, "the whole archive holds every slot");
    std::set<std::int32_t> slots;
    for (std::size_t k = 0; k < document.Rows.size(); ++k) {
        const RecordRow& row = document.Rows[k];
        Require(row.Slot == loaded.Image.newestOffset().stepBack(static_cast<std::int64_t>(k)),
                "the rows walk the ring back from the newest record");
        Require(row.Record == loaded.Image.recordAt(row.Slot), "a row is the record at its slot");
        slots.insert(row.Slot.bytes());
    }
    Require(slots.size() == kRingRecords, "every slot once");

    const std::string text = TextReport(document);
    Require(countOf(text, "\n") == kWholeArchiveReportLines, "the text report is 996 lines");
    Require(text == ReportText(document), "the text report is the window's report text");

    const EncodedText cp1251 = ToCp1251(text);
    Require(cp1251.Replaced == 0, "every text of a report is in cp1251");

    const std::string csv = CsvDocument(document, "/a/arhiv.dat", false);
    Require(countOf(csv, "\r\n") == kRingRecords + 1, "csv: a header and one row per record");

    const std::string jsonText = JsonDocument(document, "/a/arhiv.dat");
    Require(countOf(jsonText, "{\"offset\":") == kRingRecords, "json: one object per record");
    // Parsing it back is the slow part: one input in eight (by its first byte) is parsed.
    if (size == 0 || data[0] % 8 != 0)
        return 0;
    const auto json = nlohmann::json::parse(jsonText);
    const auto& records = json.at("records");
    Require(records.size() == kRingRecords, "json: one object per record");
    for (std::size_t k = 0; k < records.size(); ++k) {
        const auto& record = records[k];
        const ArchiveRecord& r = document.Rows[k].Record;
        Require(record.at("offset") == document.Rows[k].Slot.bytes(), "json: the offset is the row's slot");
        Require(record.at("code").is_null() == IsBlankRecord(r), "json: a code for every written slot");
        const auto iso = IsoDateTime(r);
        Require(record.at("datetime").is_null() != iso.has_value(), "json: the date-time when it is valid");
        if (iso)
            Require(iso->size() == 19 && DateTimeInRange(r), "an ISO date-time comes from fields in range");
        const EntryRef entry = EntryOf(r);
        Require(record.at("entry_kind").is_null() == (entry.Kind == EntryKind::None),
                "json: an entry kind exactly when the table names an entry");
        const RecordCells cells = RecordCellTexts(r);
        const char* const keys[] = {"event", "entry", "time", "date"};
        for (std::size_t column = 0; column < kCellCount; ++column) {
            const auto& value = record.at(keys[column]);
            Require(cells[column].empty() ? value.is_null() : value == cells[column],
                    "json: a cell's text, null exactly when the table's cell is empty");
        }
    }

    return 0;
}
