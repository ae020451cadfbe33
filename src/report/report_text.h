#pragma once
// The report: caption line, two empty lines, the header line at index 3, then one
// line per table row. A line is the four cell texts joined by two tab characters,
// copied unchanged (trailing blanks kept).

#include "record_texts.h"
#include "view_routine.h"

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

// The report of one table: caption, "", "", header line, one line per row.
std::vector<std::string> TableReportLines(const std::string& caption, const RecordCells& header,
                                          const std::vector<RecordCells>& rows);

struct WholeArchiveReport {
    // The 996 lines of the report; empty when it failed.
    std::vector<std::string> Lines;
    // What the views leave on the window, for it to apply once: the rows, caption and
    // Edit1 text of the last view that succeeded (after a complete report the 63rd view,
    // the newest block again), with the step buttons enabled as the first view, a plain
    // view, enabled them. None when the first view failed.
    std::optional<ViewOutcome> LastShownView;
    // The message of the view that failed; the report stops there and has no lines.
    ViewMessage Failure = ViewMessage::None;

    bool complete() const { return Failure == ViewMessage::None; }
};

// The whole archive, newest block first: the plain view of block 1, then 62 step-back
// views, the rows of each view appended after the header of the first. Sets BlocksBack
// to 1 and clears EntryFilterMode, and leaves CursorOffset as the plain view of the
// newest block would, so that a step back goes on with the second block. An empty file
// name fails with its message and changes nothing.
WholeArchiveReport ComposeWholeArchiveReport(ViewState& state, const ArchiveLoader& load = LoadArchive);

// The lines joined by line feeds, with no line feed after the last: the report box's
// whole text, set in one go.
std::string JoinReportLines(std::span<const std::string> lines);

}  // namespace ortin
