/*
 * Writes report text line by line into one growing buffer, and gathers the rows of a whole archive
 * by running a view step again and again. ReportText and TableReportText both go through reportOf,
 * which writes the head and the records and then takes the text out of the ReportWriter.
 * ComposeWholeArchiveReport knows a view only as a ViewStep, so one loop serves both a file loaded
 * at each run and an archive read once. The position passes from step to step in the ViewState.
 */
#include "report_text.h"

#include "table_texts.h"
#include "view_commands.h"

#include <algorithm>
#include <memory>
#include <span>

namespace ortin {

namespace {

constexpr std::string_view kCellSeparator = "\t\t";
constexpr int kStepViews = kBlockCount;  // 62 passes, each followed by one more view
constexpr std::size_t kHeadLineBytes = 64;  // room for the header line and the empty lines

// The view must have reached the table, as Rows is read unchecked. The rows are copied, so the
// view stays whole for LastShownView.
void appendRows(ReportDocument& document, const ViewOutcome& view)
{
    document.Rows.insert(document.Rows.end(), view.Rows->begin(), view.Rows->end());
}

// The head under `header`, then the line of each row's record.
std::string reportOf(std::string_view caption, const RecordCells& header, std::span<const RecordRow> rows,
                     LineEnds ends)
{
    ReportWriter report(caption, header, rows.size());
    for (const auto& row : rows)
        report.record(row.Record);
    return std::move(report).text(ends);
}

}  // namespace

ReportWriter::ReportWriter(std::string_view caption, const RecordCells& header, std::size_t expectedRows)
{
    // Only an estimate, to make growth rare: each write still reserves what it needs.
    reserve(caption.size() + kHeadLineBytes + expectedRows * (kMaxRecordCellsBytes + 1));
    line(caption);
    line({});
    line({});
    std::string headerLine;
    for (std::size_t column = 0; column < header.size(); ++column) {
        if (column > 0)
            headerLine += kCellSeparator;
        headerLine += header[column];
    }
    line(headerLine);
}

void ReportWriter::record(const ArchiveRecord& record)
{
    // WriteRecordCells takes its room whole: the bytes past the line are its scratch.
    reserve(kRecordCellsRoom);
    length_ += WriteRecordCells({bytes_.get() + length_, capacity_ - length_}, record, kCellSeparator);
    bytes_[length_++] = '\n';
}

void ReportWriter::line(std::string_view text)
{
    reserve(text.size() + 1);
    text.copy(bytes_.get() + length_, text.size());
    length_ += text.size();
    bytes_[length_++] = '\n';
}

// With BetweenLines the four bytes "a\nb\n" come out as three; the check on length_ keeps an empty
// writer from wrapping below zero.
std::string ReportWriter::text(LineEnds ends) &&
{
    // Every line was ended as it was written; between lines only, the last one's goes.
    const std::size_t length = ends == LineEnds::BetweenLines && length_ > 0 ? length_ - 1 : length_;
    std::string text(bytes_.get(), length);
    bytes_.reset();
    capacity_ = length_ = 0;
    return text;
}

// Keeps length_ within capacity_, which the unsigned subtraction relies on. Capacity doubles
// unless the request needs more: with 100 held, 90 used and 150 asked for, it becomes 240, not
// 200. Growth moves the bytes, so a view taken from lines() earlier is no longer valid.
void ReportWriter::reserve(std::size_t bytes)
{
    if (capacity_ - length_ >= bytes)
        return;
    const std::size_t capacity = std::max(2 * capacity_, length_ + bytes);
    auto grown = std::make_unique_for_overwrite<char[]>(capacity);
    std::copy_n(bytes_.get(), length_, grown.get());
    bytes_ = std::move(grown);
    capacity_ = capacity;
}

ReportDocument DocumentOfView(const ViewOutcome& view)
{
    ReportDocument document;
    if (!view.reachedTable())
        return document;
    document.Caption = view.Caption.value_or(std::string());
    document.Rows = *view.Rows;
    return document;
}

std::string ReportText(const ReportDocument& document, LineEnds ends)
{
    return reportOf(document.Caption, TableHeaderCells(), document.Rows, ends);
}

std::string TableReportText(std::string_view caption, const std::optional<std::vector<RecordRow>>& shownRows)
{
    // Rows that are present but empty still get the table's header; only an absent list leaves it
    // blank.
    if (!shownRows)
        return reportOf(caption, RecordCells{}, {}, LineEnds::BetweenLines);
    return reportOf(caption, TableHeaderCells(), *shownRows, LineEnds::BetweenLines);
}

ViewStep FileViewStep(ArchiveLoader load)
{
    return [load = std::move(load)](ViewState& state) { return RunView(state, load); };
}

ViewStep LoadedViewStep(const LoadResult& loaded)
{
    return [&loaded](ViewState& state) { return DecideView(state, loaded); };
}

WholeArchiveReport ComposeWholeArchiveReport(ViewState& state, const ViewStep& runView)
{
    WholeArchiveReport report;
    if (state.ArchiveFileName.empty()) {
        report.Failure = ViewMessage::NoFileName;
        return report;
    }
    SetBlockView(state, 1);

    ViewOutcome view = runView(state);
    if (!view.reachedTable()) {
        report.Failure = view.Message;
        return report;
    }
    ReportDocument document;
    document.Caption = view.Caption.value_or(std::string());
    document.Rows.reserve(kRingRecords);

    // The step views leave the step buttons as they are: they stay enabled by the first view.
    const bool enableStepButtons = view.EnableStepButtons;
    // Pass 1 appends the first view and steps to the second block; pass 62 appends the last block
    // and steps once more. That 63rd view goes to LastShownView only, so no block is appended
    // twice.
    for (int pass = 0; pass < kStepViews; ++pass) {
        appendRows(document, view);
        // Set aside before the step, because a failed step must still hand back the last view that
        // succeeded.
        ViewOutcome previous = std::move(view);
        SetStepBack(state);
        view = runView(state);
        if (!view.reachedTable()) {
            report.Failure = view.Message;
            report.LastShownView = std::move(previous);
            report.LastShownView->EnableStepButtons = enableStepButtons;
            return report;
        }
    }
    report.Document = std::move(document);
    report.LastShownView = std::move(view);
    report.LastShownView->EnableStepButtons = enableStepButtons;
    return report;
}

}  // namespace ortin
