#include "report_text.h"

#include "table_texts.h"
#include "view_commands.h"

#include <iterator>
#include <memory>

namespace ortin {

namespace {

constexpr std::string_view kCellSeparator = "\t\t";
constexpr int kStepViews = kBlockCount;  // 62 passes, each followed by one more view
constexpr std::size_t kLineBytes = 64;   // room for a row line of any record

void appendRows(ReportDocument& document, const ViewOutcome& view)
{
    document.Rows.insert(document.Rows.end(), view.Rows->begin(), view.Rows->end());
}

}  // namespace

std::string ReportLine(const RecordCells& cells)
{
    std::string line;
    line.reserve(kLineBytes);
    AppendReportLine(line, cells);
    return line;
}

void AppendReportLine(std::string& out, const RecordCells& cells)
{
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0)
            out += kCellSeparator;
        out += cells[i];
    }
}

std::array<std::string, kReportHeaderLine + 1> ReportHeadLines(const std::string& caption, const RecordCells& header)
{
    return {caption, std::string(), std::string(), ReportLine(header)};
}

std::vector<std::string> TableReportLines(const std::string& caption, const RecordCells& header,
                                          const std::vector<RecordCells>& rows)
{
    auto head = ReportHeadLines(caption, header);
    std::vector<std::string> lines(std::make_move_iterator(head.begin()), std::make_move_iterator(head.end()));
    lines.reserve(head.size() + rows.size());
    for (const auto& row : rows)
        lines.push_back(ReportLine(row));
    return lines;
}

ReportDocument DocumentOfView(const ViewOutcome& view)
{
    ReportDocument document;
    if (!view.reachedTable())
        return document;
    document.Caption = view.Caption.value_or(std::string());
    document.Rows.reserve(view.Rows->size());
    appendRows(document, view);
    return document;
}

std::vector<std::string> ReportLines(const ReportDocument& document)
{
    auto head = ReportHeadLines(document.Caption, TableHeaderCells());
    std::vector<std::string> lines(std::make_move_iterator(head.begin()), std::make_move_iterator(head.end()));
    lines.reserve(head.size() + document.Rows.size());
    for (const auto& row : document.Rows)
        lines.push_back(ReportLine(RecordCellTexts(row.Record)));
    return lines;
}

std::string ReportText(const ReportDocument& document)
{
    // The rows are written one after another into a buffer with room for the longest
    // line each, and added to the text in one go: a whole archive is 992 of them.
    const std::size_t room = document.Rows.size() * (kMaxRecordCellsBytes + 1) + kRecordCellsRoom;
    const auto rows = std::make_unique_for_overwrite<char[]>(room);
    std::size_t length = 0;
    for (const auto& row : document.Rows) {
        length += WriteRecordCells({rows.get() + length, room - length}, row.Record, kCellSeparator);
        rows[length++] = '\n';
    }

    std::string text;
    text.reserve(document.Caption.size() + kLineBytes * (kReportHeaderLine + 1) + length);
    for (const auto& line : ReportHeadLines(document.Caption, TableHeaderCells())) {
        text += line;
        text += '\n';
    }
    text.append(rows.get(), length);
    return text;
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
    for (int pass = 0; pass < kStepViews; ++pass) {
        appendRows(document, view);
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

std::string JoinReportLines(std::span<const std::string> lines)
{
    std::string text;
    std::size_t size = 0;
    for (const auto& line : lines)
        size += line.size() + 1;
    text.reserve(size);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += '\n';
        text += lines[i];
    }
    return text;
}

}  // namespace ortin
