#include "report_text.h"

#include "table_texts.h"

namespace ortin {

namespace {

constexpr std::string_view kCellSeparator = "\t\t";
constexpr int kStepViews = kBlockCount;  // 62 passes, each followed by one more view

void appendRows(std::vector<std::string>& lines, const std::vector<ArchiveRecord>& records)
{
    for (const auto& record : records)
        lines.push_back(ReportLine(RecordCellTexts(record)));
}

}  // namespace

std::string ReportLine(const RecordCells& cells)
{
    std::string line;
    line.reserve(64);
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

std::vector<std::string> TableReportLines(const std::string& caption, const RecordCells& header,
                                          const std::vector<RecordCells>& rows)
{
    std::vector<std::string> lines;
    lines.reserve(kReportFirstRowLine + rows.size());
    lines.push_back(caption);
    lines.emplace_back();
    lines.emplace_back();
    lines.push_back(ReportLine(header));
    for (const auto& row : rows)
        lines.push_back(ReportLine(row));
    return lines;
}

WholeArchiveReport ComposeWholeArchiveReport(ViewState& state, const ArchiveLoader& load)
{
    WholeArchiveReport report;
    if (state.ArchiveFileName.empty()) {
        report.Failure = ViewMessage::NoFileName;
        return report;
    }
    state.BlocksBack = 1;
    state.EntryFilterMode = false;

    ViewOutcome view = RunView(state, load);
    if (!view.reachedTable()) {
        report.Failure = view.Message;
        return report;
    }
    std::vector<std::string> lines;
    lines.reserve(kWholeArchiveReportLines);
    lines.push_back(view.Caption.value_or(std::string()));
    lines.emplace_back();
    lines.emplace_back();
    lines.push_back(ReportLine(TableHeaderCells()));

    // The step views leave the step buttons as they are: they stay enabled by the first view.
    const bool enableStepButtons = view.EnableStepButtons;
    for (int pass = 0; pass < kStepViews; ++pass) {
        appendRows(lines, *view.Rows);
        ViewOutcome previous = std::move(view);
        state.StepBack = true;
        view = RunView(state, load);
        if (!view.reachedTable()) {
            report.Failure = view.Message;
            report.LastShownView = std::move(previous);
            report.LastShownView->EnableStepButtons = enableStepButtons;
            return report;
        }
    }
    report.Lines = std::move(lines);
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
