// Fuzz target, the fast one: an archive file's bytes are loaded (from memory, and
// now and then from a real file, which must load the same), the texts of its
// records are made, and one run of the view routine in any mode (block, step, entry
// number, date) shows it. Input layout: fuzz_input.h.

// lib
#include "fuzz_checks.h"
#include "fuzz_input.h"

// Std
#include <algorithm>

namespace {

using namespace ortin;
using namespace ortin::fuzz;

// The records whose texts are checked on their own: the slots the input gives, in a
// run of at most a block from a slot of the input's choice (the view below
// checks the texts of the records it shows as well).
constexpr std::size_t kTextSlots = kBlockRecords;
constexpr std::size_t kLongestName = 40;

void checkRecordTextsOfInput(FuzzedDataProvider& in, const ArchiveInput& input)
{
    const std::size_t slotsGiven = std::min(input.Bytes.size(), kRingBytes) / kRecordBytes;
    if (slotsGiven == 0)
        return;
    const auto first = in.ConsumeIntegralInRange<std::size_t>(0, slotsGiven - 1);
    const std::size_t last = std::min(slotsGiven, first + kTextSlots);
    for (std::size_t slot = first; slot < last; ++slot)
        CheckRecordTexts(input.Loaded.Image.recordAt(RingOffset::atByte(static_cast<std::int64_t>(slot * kRecordBytes))));
}

// The state a command leaves for the view routine: any mix of the one-shot flags and
// settings, from any cursor.
ViewState consumeState(FuzzedDataProvider& in, const LoadResult& loaded, bool& dateOfRecord)
{
    ViewState state;
    // No name now and then, a name of any bytes (a name on Linux may hold a line feed)
    // now and then, else a plain one.
    const int nameKind = in.ConsumeIntegralInRange<int>(0, 15);
    state.ArchiveFileName = nameKind == 0 ? std::string() : nameKind == 1 ? ConsumeAnyText(in, kLongestName) : "archive.dat";
    state.CursorOffset = ConsumeSlot(in);
    state.BlocksBack = ConsumeAnyOrSmall(in, kBlockCount + 1);
    state.StepForward = in.ConsumeIntegralInRange<int>(0, 3) == 0;
    state.StepBack = in.ConsumeIntegralInRange<int>(0, 3) == 0;
    state.EntryFilterMode = in.ConsumeIntegralInRange<int>(0, 3) == 0;
    state.DateSearchPending = in.ConsumeIntegralInRange<int>(0, 3) == 0;
    state.EntryFilter = ConsumeEntryNumber(in, loaded);
    state.SearchDate = ConsumeSearchDate(in, loaded, dateOfRecord);
    return state;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SplitInput split = SplitArchiveInput(data, size);
    const ArchiveInput& input = split.Archive;
    FuzzedDataProvider& in = split.Settings;
    const LoadResult& loaded = input.Loaded;
    CheckBytesLoad(loaded);
    if (in.ConsumeIntegralInRange<int>(0, 7) == 0)
        CheckFileLoad(input.Bytes, loaded);
    checkRecordTextsOfInput(in, input);

    bool dateOfRecord = false;
    ViewState state = consumeState(in, loaded, dateOfRecord);
    const ViewState before = state;
    const ArchiveLoader load = [&loaded](const std::string& path) {
        return path.empty() ? LoadResult{} : loaded;  // NoFileName, as for the real file
    };
    const ViewOutcome view = RunView(state, load);
    const bool named = !before.ArchiveFileName.empty();
    CheckView(before, state, named ? loaded : LoadResult{}, view);

    const bool dateSearch = before.DateSearchPending && !before.EntryFilterMode && !before.StepBack && !before.StepForward;
    if (dateSearch && dateOfRecord && named && loaded.Outcome == LoadOutcome::Loaded) {
        Require(view.Rows.has_value(), "the date of a record of the archive is found");
        Require(MatchesSearchDate(view.Rows->front().Record, before.SearchDate), "a date search shows a record of that date first");
    }
    return 0;
}
