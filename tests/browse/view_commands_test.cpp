// The browsing commands as the view routine takes them: each setter, or a pair given
// one after the other before a run, and the view the next run shows.
#include "archive_builder.h"
#include "record_texts.h"
#include "view_commands.h"
#include "view_routine.h"

#include <gtest/gtest.h>

#include <functional>

namespace ortin {
namespace {

using test::ArchiveBuilder;
using test::PrintTo;
using test::SlotRecord;

// Holds no control characters, so the caption is expected to show it unchanged.
constexpr const char* kFile = "/arch/a1.dat";
// Slot 7's entry number; entries repeat every 192 slots, so it is in slots 7, 199, ... 967.
const std::int32_t kEntry = SlotRecord(7).EntryNumber;

struct CommandCase {
    const char* name;
    // Run on a state that has already shown the newest block, so steps start from slot 99.
    std::function<void(ViewState&)> commands;
    std::size_t firstSlot;  // of the first row shown
    std::size_t rows;
    // What follows the file name, with its leading blanks; empty for a plain block view.
    std::string captionAfterFile;
};

class ViewCommandTest : public testing::TestWithParam<CommandCase> {};

// A full ring, newest record in slot 99, after the newest block was shown.
TEST_P(ViewCommandTest, GivesItsView)
{
    // Slot 100 is written next, which makes slot 99 the newest and slot 100 the oldest.
    const LoadResult loaded = ArchiveBuilder().fillAll().writeOffset(8 * 100).loaded();
    ViewState state;
    state.ArchiveFileName = kFile;
    SetBlockView(state, 1);
    // This first run is part of the setup: the commands under test act on a view that has been
    // shown, not on a fresh state.
    ASSERT_TRUE(DecideView(state, loaded).reachedTable());

    GetParam().commands(state);
    const ViewOutcome view = DecideView(state, loaded);
    ASSERT_TRUE(view.reachedTable()) << MessageText(view.Message);
    // Stops the test on a wrong count, so front() below is never called on an empty list.
    ASSERT_EQ(view.Rows->size(), GetParam().rows);
    EXPECT_EQ(view.Rows->front().Slot.slotIndex(), GetParam().firstSlot);
    EXPECT_EQ(view.Caption, std::string("Архив: файл ") + kFile + GetParam().captionAfterFile);
}

// A step's caption carries the time of the first row it shows. One block back from 99 is 83; one
// forward is 115, which is also the start of the oldest block, slots 115 down to 100, because the
// ring closes there.
const std::string kStepCaption83 = "  время: " + FormatRecordDateTime(SlotRecord(83));
const std::string kStepCaption115 = "  время: " + FormatRecordDateTime(SlotRecord(115));
// Must stay below kEntry: namespace-scope variables in one file are initialised in the order they
// are written.
const std::string kEntryCaption = " вход № " + std::to_string(kEntry);

// The entry selection shows six rows, slots 7, 967, 775, 583, 391 and 199, going back from the
// newest.
INSTANTIATE_TEST_SUITE_P(
    Commands, ViewCommandTest,
    testing::Values(
        CommandCase{"newest_block", [](ViewState& s) { SetBlockView(s, 1); }, 99, 16, ""},
        CommandCase{"oldest_block", [](ViewState& s) { SetBlockView(s, kBlockCount); }, 115, 16, ""},
        CommandCase{"step_back", [](ViewState& s) { SetStepBack(s); }, 83, 16, kStepCaption83},
        CommandCase{"step_forward", [](ViewState& s) { SetStepForward(s); }, 115, 16, kStepCaption115},
        CommandCase{"entry_selection", [](ViewState& s) { SetEntrySelection(s, kEntry); }, 7, 6, kEntryCaption},
        CommandCase{"date_search", [](ViewState& s) { SetDateSearch(s, "24.05.18"); }, 99, 16, "  24.05.18"},
        CommandCase{"block_drops_an_entry_selection",
                    [](ViewState& s) {
                        // The later command wins: block 2 starts at 83, with no trace of the entry
                        // in the caption.
                        SetEntrySelection(s, kEntry);
                        SetBlockView(s, 2);
                    },
                    83, 16, ""},
        CommandCase{"step_back_drops_an_entry_selection",
                    [](ViewState& s) {
                        // The step is counted from the block shown last, not from the selection,
                        // which was never run.
                        SetEntrySelection(s, kEntry);
                        SetStepBack(s);
                    },
                    83, 16, kStepCaption83},
        CommandCase{"step_forward_drops_an_entry_selection",
                    [](ViewState& s) {
                        SetEntrySelection(s, kEntry);
                        SetStepForward(s);
                    },
                    115, 16, kStepCaption115},
        CommandCase{"dropped_entry_selection_leaves_the_plain_view",
                    [](ViewState& s) {
                        // Set and dropped before a run, the selection leaves the newest block as
                        // it was.
                        SetEntrySelection(s, kEntry);
                        DropEntrySelection(s);
                    },
                    99, 16, ""},
        CommandCase{"date_search_after_an_entry_selection_comes_second",
                    [](ViewState& s) {
                        // Here the later command doesn't win: the entry selection still decides
                        // the rows and the caption, and the date doesn't appear.
                        SetEntrySelection(s, kEntry);
                        SetDateSearch(s, "24.05.18");
                    },
                    7, 6, kEntryCaption}),
    test::CaseName);

}  // namespace
}  // namespace ortin
