#pragma once
// The report: caption line, two empty lines, the header line at index 3, then one
// line per row. A record's line is its four cell texts joined by two tab characters,
// copied unchanged (trailing blanks kept). Every report text, the window's one-table
// and whole-archive reports and ortin4report's text, is written by ReportWriter.

#include "record_texts.h"
#include "view_routine.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ortin {

inline constexpr std::size_t kReportHeaderLine = 3;
inline constexpr std::size_t kReportFirstRowLine = kReportHeaderLine + 1;
inline constexpr std::size_t kWholeArchiveReportLines = kReportFirstRowLine + kRingRecords;  // 996

// How the lines of a report text end.
enum class LineEnds {
    EveryLine,     // each line ends with a line feed: a file, ortin4report's output
    BetweenLines,  // a line feed between two lines, none after the last: the report box's text
};

// The one writer of report text: its head (the caption, two empty lines, the header
// line), then rows in the order they are given, each the line of a record or a line of
// text of the caller's. Lines go straight into one buffer: a whole archive is 996 of them.
class ReportWriter {
public:
    // Writes the head: `caption` as it is, and the `header` cells joined as a record's
    // are. `expectedRows` is how many rows are to come, for the room taken at once;
    // more may come.
    ReportWriter(std::string_view caption, const RecordCells& header, std::size_t expectedRows = 0);

    // The line of a record: its four cells of the one formatter, joined by two tabs.
    void record(const ArchiveRecord& record);
    // A line of the caller's text as it is, which should hold no line feed.
    void line(std::string_view text);

    // The text written, its lines ended as `ends` says. Leaves the writer empty.
    std::string text(LineEnds ends) &&;

    // The lines written so far, each ended by a line feed. A report too long to hold
    // whole hands them on and goes on after clear(): the next rows start a new piece.
    std::string_view lines() const { return {bytes_.get(), length_}; }
    void clear() { length_ = 0; }

private:
    void reserve(std::size_t bytes);

    std::unique_ptr<char[]> bytes_;
    std::size_t capacity_ = 0;
    std::size_t length_ = 0;
};

// What a report documents: the caption line and the records the views handed to the
// table, in table order, each with the slot it lies in.
struct ReportDocument {
    std::string Caption;
    std::vector<RecordRow> Rows;
};

// The document of one view that reached the table: its caption and its rows. A view
// that ended with a message gives an empty document.
ReportDocument DocumentOfView(const ViewOutcome& view);

// The report of a document under the table's header: the caption, then one line per row.
std::string ReportText(const ReportDocument& document, LineEnds ends = LineEnds::EveryLine);

// The report of the table as the window shows it, for the report box: `caption` (the
// caption line as shown), then the table's header and a line per row of `shownRows`,
// the rows the last view that filled the table gave it. Before any view filled the
// table (`shownRows` none) the header is as empty as the table's: four empty cells,
// six tabs, and no rows follow.
std::string TableReportText(std::string_view caption, const std::optional<std::vector<RecordRow>>& shownRows);

// One run of the view routine on the state as the caller has set it.
using ViewStep = std::function<ViewOutcome(ViewState& state)>;
// The window's step: every run loads state.ArchiveFileName afresh with `load`.
ViewStep FileViewStep(ArchiveLoader load = LoadArchive);
// The step over an archive read once; `loaded` must outlive the step (the step keeps a
// reference, so a temporary is refused).
ViewStep LoadedViewStep(const LoadResult& loaded);
ViewStep LoadedViewStep(LoadResult&&) = delete;

struct WholeArchiveReport {
    // The caption of the first view and the 992 records of the ring, newest first, with
    // their slots; empty when the report failed.
    ReportDocument Document;
    // What the views leave on the window, for it to apply once: the rows, caption and
    // Edit1 text of the last view that succeeded (after a complete report the 63rd view,
    // the newest block again), with the step buttons enabled as the first view, a plain
    // view, enabled them. None when the first view failed.
    std::optional<ViewOutcome> LastShownView;
    // The message of the view that failed; the report stops there and has no rows.
    ViewMessage Failure = ViewMessage::None;

    bool complete() const { return Failure == ViewMessage::None; }
};

// The whole archive, newest block first: the plain view of block 1, then 62 step-back
// views run by `view`, the rows of each appended after the header of the first. Sets
// BlocksBack to 1 and clears EntryFilterMode, and leaves CursorOffset as the plain view
// of the newest block would, so that a step back goes on with the second block. An
// empty file name fails with its message and changes nothing.
WholeArchiveReport ComposeWholeArchiveReport(ViewState& state, const ViewStep& view = FileViewStep());

}  // namespace ortin
