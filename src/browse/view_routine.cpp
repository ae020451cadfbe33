#include "view_routine.h"

#include "record_texts.h"

namespace ortin {

namespace {

constexpr std::string_view kCaptionPrefix = "Архив: файл ";
constexpr std::string_view kDateSeparator = "  ";
constexpr std::string_view kEntrySeparator = " вход № ";
constexpr std::string_view kTimeSeparator = "  время: ";
constexpr std::size_t kDateTextLength = 8;
constexpr auto kBlockSteps = static_cast<std::int64_t>(kBlockRecords);
constexpr std::int64_t kStepForwardSteps = 2 * kBlockSteps;

// The block of 16 records from `cursor` towards older ones; the cursor ends on the
// record just older than the block's last row. Wraps round the ring.
std::vector<ArchiveRecord> fillBlock(const ArchiveImage& image, RingOffset& cursor)
{
    std::vector<ArchiveRecord> block;
    block.reserve(kBlockRecords);
    for (std::size_t k = 0; k < kBlockRecords; ++k) {
        block.push_back(image.recordAt(cursor));
        cursor = cursor.stepBack();
    }
    return block;
}

bool fieldsInRange(const ArchiveRecord& r)
{
    return r.Hours <= 23 && r.Minutes <= 59 && r.Seconds <= 59 && r.Day >= 1 && r.Day <= 31 && r.Month >= 1
        && r.Month <= 12 && r.Year >= 1 && r.Year <= 99;
}

void plainView(ViewState& state, const LoadResult& loaded, ViewOutcome& out)
{
    state.CursorOffset = loaded.Image.newestOffset();
    if (state.BlocksBack > 1)
        state.CursorOffset =
            state.CursorOffset.stepBack((static_cast<std::int64_t>(state.BlocksBack) - 1) * kBlockSteps);
    out.Caption = PlainCaption(state.ArchiveFileName);
    out.EnableStepButtons = true;
    out.Rows = fillBlock(loaded.Image, state.CursorOffset);
}

void dateSearch(ViewState& state, const LoadResult& loaded, ViewOutcome& out)
{
    const std::string date = state.SearchDate.substr(0, kDateTextLength);
    state.CursorOffset = loaded.Image.newestOffset();
    for (std::size_t examined = 0; examined < kRingRecords; ++examined) {
        if (MatchesSearchDate(loaded.Image.recordAt(state.CursorOffset), date)) {
            out.Caption = DateCaption(state.ArchiveFileName, state.SearchDate);
            out.EnableStepButtons = true;
            out.Rows = fillBlock(loaded.Image, state.CursorOffset);
            return;
        }
        state.CursorOffset = state.CursorOffset.stepBack();
    }
    out.Message = ViewMessage::DateNotFound;
}

void entrySelection(ViewState& state, const LoadResult& loaded, ViewOutcome& out)
{
    std::vector<ArchiveRecord> matches;
    state.CursorOffset = loaded.Image.newestOffset();
    for (std::size_t slot = 0; slot < kRingRecords; ++slot) {
        const ArchiveRecord record = loaded.Image.recordAt(state.CursorOffset);
        if (QualifiesForEntry(record, state.EntryFilter))
            matches.push_back(record);
        state.CursorOffset = state.CursorOffset.stepBack();
    }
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
    auto block = fillBlock(loaded.Image, state.CursorOffset);
    out.Caption = StepCaption(state.ArchiveFileName, block.front());
    out.Rows = std::move(block);
}

}  // namespace

std::string PlainCaption(const std::string& fileName) { return std::string(kCaptionPrefix) + fileName; }

std::string DateCaption(const std::string& fileName, const std::string& date)
{
    return PlainCaption(fileName) + std::string(kDateSeparator) + date;
}

std::string EntryCaption(const std::string& fileName, std::int32_t entry)
{
    return PlainCaption(fileName) + std::string(kEntrySeparator) + std::to_string(entry);
}

std::string StepCaption(const std::string& fileName, const ArchiveRecord& first)
{
    if (!fieldsInRange(first))
        return PlainCaption(fileName);
    return PlainCaption(fileName) + std::string(kTimeSeparator) + FormatRecordDateTime(first);
}

bool MatchesSearchDate(const ArchiveRecord& record, const std::string& searchDate)
{
    if (record.Day > 99 || record.Month > 99 || record.Year > 99)
        return false;
    const std::string date =
        TwoDigitForm(record.Day) + '.' + TwoDigitForm(record.Month) + '.' + TwoDigitForm(record.Year);
    return date == searchDate.substr(0, kDateTextLength);
}

bool QualifiesForEntry(const ArchiveRecord& record, std::int32_t entry)
{
    return !IsBlankRecord(record) && record.EntryNumber == entry && record.EventCode <= kLastEntryEventCode;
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
