#include "view_routine.h"

#include "record_texts.h"
#include "shown_path.h"

namespace ortin {

namespace {

constexpr std::string_view kCaptionPrefix = "Архив: файл ";
constexpr std::string_view kDateSeparator = "  ";
constexpr std::string_view kEntrySeparator = " вход № ";
constexpr std::string_view kTimeSeparator = "  время: ";
constexpr std::size_t kDateTextLength = 8;
constexpr auto kBlockSteps = static_cast<std::int64_t>(kBlockRecords);
constexpr std::int64_t kStepForwardSteps = 2 * kBlockSteps;

// "Архив: файл " and the file name, then what the view adds after it, the name and the
// addition as ShownPath shows them, so that the caption stays one line: built in one
// piece, as the whole-archive report builds 63 captions per archive.
std::string captionWith(const std::string& fileName, std::string_view separator, std::string_view addition)
{
    std::string caption;
    caption.reserve(kCaptionPrefix.size() + fileName.size() + separator.size() + addition.size());
    caption += kCaptionPrefix;
    AppendShownPath(caption, fileName);
    caption += separator;
    AppendShownPath(caption, addition);
    return caption;
}

// Hands the block of 16 records from `cursor` towards older ones to the table, with
// their slots; the cursor ends on the record just older than the block's last row.
// Wraps round the ring.
void fillBlock(const ArchiveImage& image, RingOffset& cursor, ViewOutcome& out)
{
    std::vector<RecordRow> block;
    block.reserve(kBlockRecords);
    for (std::size_t k = 0; k < kBlockRecords; ++k) {
        block.push_back({cursor, image.recordAt(cursor)});
        cursor = cursor.stepBack();
    }
    out.Rows = std::move(block);
}

void plainView(ViewState& state, const LoadResult& loaded, ViewOutcome& out)
{
    state.CursorOffset = loaded.Image.newestOffset();
    if (state.BlocksBack > 1)
        state.CursorOffset =
            state.CursorOffset.stepBack((static_cast<std::int64_t>(state.BlocksBack) - 1) * kBlockSteps);
    out.Caption = PlainCaption(state.ArchiveFileName);
    out.EnableStepButtons = true;
    fillBlock(loaded.Image, state.CursorOffset, out);
}

void dateSearch(ViewState& state, const LoadResult& loaded, ViewOutcome& out)
{
    const std::string date = state.SearchDate.substr(0, kDateTextLength);
    bool found = false;
    WalkRingBack(loaded.Image, loaded.Image.newestOffset(), [&](RingOffset slot, const ArchiveRecord& record) {
        state.CursorOffset = slot;
        found = MatchesSearchDate(record, date);
        return !found;
    });
    if (!found) {
        // A whole turn of the ring brings the cursor back to the newest record.
        state.CursorOffset = loaded.Image.newestOffset();
        out.Message = ViewMessage::DateNotFound;
        return;
    }
    out.Caption = DateCaption(state.ArchiveFileName, state.SearchDate);
    out.EnableStepButtons = true;
    fillBlock(loaded.Image, state.CursorOffset, out);
}

void entrySelection(ViewState& state, const LoadResult& loaded, ViewOutcome& out)
{
    std::vector<RecordRow> matches;
    WalkRingBack(loaded.Image, loaded.Image.newestOffset(), [&](RingOffset slot, const ArchiveRecord& record) {
        if (QualifiesForEntry(record, state.EntryFilter))
            matches.push_back({slot, record});
    });
    // A whole turn of the ring brings the cursor back to the newest record.
    state.CursorOffset = loaded.Image.newestOffset();
    if (matches.empty()) {
        out.Message = ViewMessage::NoEvents;
        return;
    }
    out.Caption = EntryCaption(state.ArchiveFileName, state.EntryFilter);
    out.Rows = std::move(matches);
}

void stepView(ViewState& state, const LoadResult& loaded, ViewOutcome& out)
{
    if (state.StepForward)
        state.CursorOffset = state.CursorOffset.stepForward(kStepForwardSteps);
    fillBlock(loaded.Image, state.CursorOffset, out);
    out.Caption = StepCaption(state.ArchiveFileName, out.Rows->front().Record);
}

}  // namespace

std::string PlainCaption(const std::string& fileName) { return captionWith(fileName, {}, {}); }

std::string DateCaption(const std::string& fileName, const std::string& date)
{
    return captionWith(fileName, kDateSeparator, date);
}

std::string EntryCaption(const std::string& fileName, std::int32_t entry)
{
    return captionWith(fileName, kEntrySeparator, std::to_string(entry));
}

std::string StepCaption(const std::string& fileName, const ArchiveRecord& first)
{
    if (!DateTimeInRange(first))
        return PlainCaption(fileName);
    return captionWith(fileName, kTimeSeparator, FormatRecordDateTime(first));
}

bool MatchesSearchDate(const ArchiveRecord& record, const std::string& searchDate)
{
    return DateHasTwoDigitFields(record) && RecordDateText(record) == searchDate.substr(0, kDateTextLength);
}

bool QualifiesForEntry(const ArchiveRecord& record, std::int32_t entry)
{
    return !IsBlankRecord(record) && record.EntryNumber == entry && IsEntryEvent(record.EventCode);
}

ViewOutcome DecideView(ViewState& state, const LoadResult& loaded)
{
    ViewOutcome out;
    out.Message = MessageFor(loaded.Outcome);
    if (loaded.Outcome == LoadOutcome::Loaded) {
        out.Edit1Text = FormatRecordDateTime(loaded.Image.recordAt(loaded.Image.newestOffset()));
        if (state.StepForward || state.StepBack)
            stepView(state, loaded, out);
        else if (state.EntryFilterMode)
            entrySelection(state, loaded, out);
        else if (state.DateSearchPending)
            dateSearch(state, loaded, out);
        else
            plainView(state, loaded, out);
    }
    state.clearOneShotFlags();
    return out;
}

ViewOutcome RunView(ViewState& state, const ArchiveLoader& load)
{
    return DecideView(state, load(state.ArchiveFileName));
}

}  // namespace ortin
