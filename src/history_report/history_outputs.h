#pragma once
// The forms of the history's outputs, for ortin4history and the history window: the
// report of a site's history as text, csv or json, and the lists of sites and
// readouts. Each writer hands its output on in pieces of whole lines, so a history of
// any length goes out without being held whole.

#include "history_store.h"
#include "json_writer.h"
#include "output_formats.h"
#include "report_text.h"

// Std
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ortin::history {

// Takes the next piece of output; false when it could not be written.
using OutputPiece = std::function<bool(std::string_view)>;

// What a report lists and in which form: the records the filter lets through, and its
// dates as the user gave them ("DD.MM.YY"; empty for none), for the caption.
struct HistoryReportOptions {
    OutputFormat Format = OutputFormat::Text;
    HistoryFilter Filter;
    std::string FromText;
    std::string ToText;
};

// The report's caption: "История объекта NAME" (control characters shown escaped), then "  с DD.MM.YY" and
// "  по DD.MM.YY" for the dates from and to, " вход № N" for an entry and "  только реле" (the
// kind's word) for a kind.
std::string HistoryCaption(const std::string& site, const HistoryReportOptions& options);

// A gap as the text report and add's message give it: "кольцо архива прошло круг …:
// события между hh:mm:ss DD.MM.YY и hh:mm:ss DD.MM.YY могли быть потеряны" ("?" for an
// end without a known date-time).
std::string GapText(const std::optional<ArchiveRecord>& from, const std::optional<ArchiveRecord>& to);

// Whether a gap is shown under the report's date range: always without one; with one,
// when its span (an unknown end open) touches the range.
bool GapInRange(const history::HistoryGap& gap, const history::HistoryFilter& filter);

// Writes a report: the head, then records newest first and the gaps between them.
class HistoryReportWriter {
public:
    // `archives`: each readout's file name by its number.
    HistoryReportWriter(OutputFormat format, std::string site, std::string caption,
                        std::map<std::int64_t, std::string> archives, std::vector<history::HistoryGap> gaps,
                        OutputPiece out);
    // False once the output failed; then nothing more is written.
    bool record(const history::HistoryRecord& record);
    bool finish();

private:
    bool flushIfFull();
    bool flush();
    bool gapsDownTo(std::int64_t seq);
    void writeGap(const history::HistoryGap& gap);
    const std::string& archive(std::int64_t readout);
    // The csv field of a readout's file name.
    const std::string& archiveField(std::int64_t readout);

    OutputFormat format_;
    std::string site_;
    std::string siteField_;
    std::map<std::int64_t, std::string> archives_;
    std::vector<history::HistoryGap> gaps_;  // newest first
    std::size_t nextGap_ = 0;
    OutputPiece out_;
    std::string buffer_;                        // csv
    JsonWriter json_;                           // json
    std::optional<ReportWriter> text_;          // the text report
    std::int64_t fieldReadout_ = -1;            // the readout whose csv archive field is kept
    std::string archiveField_;
    bool failed_ = false;
};

// The report of `site` that `options` ask for (format, filter, caption) handed to
// `out` piece by piece, with the site's gaps that the filter's range touches; false
// when a piece could not be written. Reads within the caller's read transaction.
// Throws SqlError, Damaged when the records read are not as many as the store counts
// for the filter, or, without a filter, not every seq from the newest down to 1:
// then the report's end is never written.
bool WriteHistoryReport(history::HistoryStore& store, const history::SiteSummary& site,
                        const HistoryReportOptions& options, OutputPiece out);

// The lists of sites and of a site's readouts. The text forms are for a terminal: the
// names in them have their control characters shown escaped (ShownPath); csv and
// json give them as they are.
std::string SitesText(const std::vector<history::SiteSummary>& sites);
std::string SitesCsv(const std::vector<history::SiteSummary>& sites);
std::string SitesJson(const std::vector<history::SiteSummary>& sites);

std::string ReadoutsText(const std::string& site, const std::vector<history::ReadoutSummary>& readouts);
std::string ReadoutsCsv(const std::string& site, const std::vector<history::ReadoutSummary>& readouts);
std::string ReadoutsJson(const std::string& site, const std::vector<history::ReadoutSummary>& readouts);

// The Russian words of a join in the text lists (csv and json give JoinKindWord's).
std::string_view JoinText(history::JoinKind kind);

}  // namespace ortin::history
