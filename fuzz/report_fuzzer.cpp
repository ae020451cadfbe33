// Fuzz target, the whole-archive report: an archive file's bytes are loaded from
// memory and the whole archive is composed from them, as the window and the command
// line compose it, with a loader that may fail at any of its views (the file removed
// or emptied meanwhile). Input layout: fuzz_input.h.

// lib
#include "fuzz_checks.h"
#include "fuzz_input.h"
#include "report_text.h"
#include "table_texts.h"

namespace {

using namespace ortin;
using namespace ortin::fuzz;

constexpr int kViews = kBlockCount + 1;  // the plain view of the newest block and 62 steps back

void checkComplete(const ViewState& after, const LoadResult& loaded, const WholeArchiveReport& report)
{
    Require(loaded.Outcome == LoadOutcome::Loaded, "a report is complete only for a loaded archive");
    const auto lines = LinesOf(ReportText(report.Document, LineEnds::BetweenLines));
    Require(lines.size() == kWholeArchiveReportLines, "the whole archive is 996 lines");
    Require(lines[0] == PlainCaption(after.ArchiveFileName), "the report's caption is the plain view's");
    Require(lines[1].empty() && lines[2].empty(), "two empty lines follow the caption");
    Require(lines[kReportHeaderLine] == CellsJoined(TableHeaderCells()), "the header line is at index 3");
    for (std::size_t k = 0; k < kRingRecords; ++k) {
        const RingOffset slot = loaded.Image.newestOffset().stepBack(static_cast<std::int64_t>(k));
        Require(lines[kReportFirstRowLine + k] == CellsJoined(RecordCellTexts(loaded.Image.recordAt(slot))),
                "the report walks the whole ring back from the newest record");
        Require(report.Document.Rows[k].Slot == slot, "each row carries the slot it was read from");
    }
    Require(after.CursorOffset == loaded.Image.newestOffset().stepBack(static_cast<std::int64_t>(kBlockRecords)),
            "after a report a step back goes on with the second block");
}

// The view left on the window: the block of the last view that succeeded, counted
// from the newest, with the step buttons enabled as by the first, plain view.
void checkLastShownView(const LoadResult& loaded, int viewsShown, const WholeArchiveReport& report)
{
    if (viewsShown == 0) {
        Require(!report.LastShownView, "a report that fails at once leaves no view");
        return;
    }
    Require(report.LastShownView && report.LastShownView->Rows, "a report that got going leaves a view to show");
    const ViewOutcome& view = *report.LastShownView;
    Require(view.EnableStepButtons, "the view left by a report has the step buttons enabled");
    Require(view.Rows->size() == kBlockRecords, "the view left by a report is a block");
    const auto blocksBack = static_cast<std::int64_t>((viewsShown - 1) % kBlockCount);
    const RingOffset first = loaded.Image.newestOffset().stepBack(blocksBack * static_cast<std::int64_t>(kBlockRecords));
    Require(view.Rows->front().Slot == first, "the view left is the last block composed");
    CheckTableTexts(view.Caption.value_or(std::string()), *view.Rows);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SplitInput split = SplitArchiveInput(data, size);
    const ArchiveInput& input = split.Archive;
    FuzzedDataProvider& in = split.Settings;
    const LoadResult& loaded = input.Loaded;
    CheckBytesLoad(loaded);

    // Whatever the window had shown before: any block, entry and cursor.
    ViewState state;
    state.ArchiveFileName = in.ConsumeIntegralInRange<int>(0, 15) == 0 ? std::string() : "archive.dat";
    state.CursorOffset = ConsumeSlot(in);
    state.BlocksBack = ConsumeAnyOrSmall(in, kBlockCount + 1);
    state.EntryFilter = ConsumeEntryNumber(in, loaded);
    state.EntryFilterMode = in.ConsumeBool();

    // The load that fails, if any (0: none), and how.
    const int failingLoad = in.ConsumeBool() ? 0 : in.ConsumeIntegralInRange<int>(1, kViews);
    const LoadOutcome failure = in.ConsumeBool() ? LoadOutcome::CannotOpen : LoadOutcome::Empty;
    int loads = 0;
    const ArchiveLoader load = [&](const std::string& path) {
        Require(path == state.ArchiveFileName, "every view loads the chosen file");
        ++loads;
        LoadResult result = loaded;
        if (loads == failingLoad)
            result.Outcome = failure;
        return result;
    };

    const ViewState before = state;
    const WholeArchiveReport report = ComposeWholeArchiveReport(state, FileViewStep(load));

    if (before.ArchiveFileName.empty()) {
        Require(report.Failure == ViewMessage::NoFileName && loads == 0, "no file name fails before any load");
        Require(report.Document.Rows.empty() && !report.LastShownView, "no file name gives nothing to show");
        Require(state.BlocksBack == before.BlocksBack && state.CursorOffset == before.CursorOffset
                    && state.EntryFilterMode == before.EntryFilterMode,
                "no file name changes nothing");
        return 0;
    }
    Require(state.BlocksBack == 1, "a report leaves the newest block chosen");
    Require(!state.StepForward && !state.StepBack && !state.EntryFilterMode && !state.DateSearchPending,
            "a report leaves no one-shot flag set");

    const int firstFailure = loaded.Outcome != LoadOutcome::Loaded ? 1 : failingLoad;
    if (firstFailure == 0) {
        Require(report.complete(), "a report of an archive that loads every time is complete");
        Require(loads == kViews, "a report loads the file once for each of its 63 views");
        checkComplete(state, loaded, report);
        checkLastShownView(loaded, kViews, report);
        return 0;
    }
    Require(!report.complete() && report.Document.Rows.empty(), "a failed report has no rows");
    Require(loads == firstFailure, "a report stops at the view that failed");
    Require(report.Failure == MessageFor(firstFailure == failingLoad ? failure : loaded.Outcome),
            "a failed report gives the message of its failed load");
    checkLastShownView(loaded, firstFailure - 1, report);
    return 0;
}
