#pragma once
// The report: caption line, two empty lines, the header line at index 3, then one
// line per table row. A line is the four cell texts joined by two tab characters,
// copied unchanged (trailing blanks kept).

#include "record_texts.h"
#include "view_routine.h"

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ortin {

inline constexpr std::size_t kReportHeaderLine = 3;
inline constexpr std::size_t kReportFirstRowLine = kReportHeaderLine + 1;
inline constexpr std::size_t kWholeArchiveReportLines = kReportFirstRowLine + kRingRecords;  // 996

// cell 0, tab, tab, cell 1, tab, tab, cell 2, tab, tab, cell 3.
std::string ReportLine(const RecordCells& cells);
// The same line appended to `out`, for callers that build a whole text in place.
void AppendReportLine(std::string& out, const RecordCells& cells);

// The first four lines of every report: the caption, two empty lines, the header line.
std::array<std::string, kReportHeaderLine + 1> ReportHeadLines(const std::string& caption, const RecordCells& header);

// The report of one table: caption, "", "", header line, one line per row.
std::vector<std::string> TableReportLines(const std::string& caption, const RecordCells& header,
                                          const std::vector<RecordCells>& rows);

// What a report documents: the caption line and the records the views handed to the
// table, in table order, each with the slot it lies in.
struct ReportDocument {
    std::string Caption;
    std::vector<RecordRow> Rows;
};

// The document of one view that reached the table: its caption and its rows. A view
// that ended with a message gives an empty document.
ReportDocument DocumentOfView(const ViewOutcome& view);

// The report of a document under the table's header: its lines, and the same lines as
// one text with every line ended by a line feed.
std::vector<std::string> ReportLines(const ReportDocument& document);
std::string ReportText(const ReportDocument& document);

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

// The lines joined by line feeds, with no line feed after the last: the report box's
// whole text, set in one go.
std::string JoinReportLines(std::span<const std::string> lines);

}  // namespace ortin
