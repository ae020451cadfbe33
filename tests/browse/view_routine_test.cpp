/*
 * Checks DecideView, which turns a loaded archive and a view state into the message, caption, edit
 * text and rows of one view. The archives are built in memory as a ring of 992 slots of 8 bytes; a
 * case sets requests in the state, runs the routine and compares the rows with ones worked out by
 * slot arithmetic. The state is carried from run to run: a step starts from the cursor the
 * previous view left, so in the stepping tests the order of runs matters. Smaller tests cover
 * StepCaption, MatchesSearchDate and MessageText, which need no state.
 */
#include "archive_builder.h"
#include "record_texts.h"
#include "view_routine.h"

#include <gtest/gtest.h>

#include <functional>

namespace ortin {
namespace {

using test::ArchiveBuilder;
using test::PrintTo;
using test::SlotRecord;

constexpr const char* kFile = "/arch/a1.dat";

// A full ring whose write position is `writeOffset`, with the state pointing at it.
struct Fixture {
    // The newest record lies in the slot before the write position: 800 is slot 100, so the newest
    // is in slot 99. Write position 0 puts it in slot 991.
    explicit Fixture(std::int32_t writeOffset) : loaded(ArchiveBuilder().fillAll().writeOffset(writeOffset).loaded())
    {
        state.ArchiveFileName = kFile;
    }
    // The run changes the state it is given, so a second run on the same Fixture goes on from the
    // first one's cursor.
    ViewOutcome run() { return DecideView(state, loaded); }
    LoadResult loaded;
    ViewState state;
};

RingOffset slotAt(std::size_t slot) { return RingOffset::atByte(static_cast<std::int64_t>(slot * kRecordBytes)); }

// The 16 slots from `first` going back round the ring, with the records fillAll wrote there.
std::vector<RecordRow> blockFrom(int first)
{
    std::vector<RecordRow> out;
    for (int k = 0; k < 16; ++k) {
        // In C++ the result of % takes the sign of the dividend, so + 992 lifts negative slots
        // back into the ring: first 5 with k 6 gives -1, then 991. The inner % lets callers pass
        // slots far outside the ring, such as 99 - 16 * 61 = -877, which becomes slot 115.
        const auto slot = static_cast<std::size_t>(((first - k) % 992 + 992) % 992);
        out.push_back({slotAt(slot), SlotRecord(slot)});
    }
    return out;
}

TEST(ViewRoutine, PlainViewOfTheNewestBlock)
{
    Fixture f(8 * 100);  // newest record in slot 99
    f.state.BlocksBack = 1;
    const ViewOutcome out = f.run();
    EXPECT_EQ(out.Message, ViewMessage::None);
    EXPECT_EQ(out.Caption, std::string("Архив: файл ") + kFile);
    EXPECT_TRUE(out.EnableStepButtons);
    EXPECT_EQ(out.Edit1Text, FormatRecordDateTime(SlotRecord(99)));
    EXPECT_EQ(out.Rows, blockFrom(99));
    EXPECT_EQ(f.state.CursorOffset.bytes(), 8 * 83);  // just older than the block's last row
}

// Every view hands each row over with the slot it was read from.
struct SlotCase {
    const char* name;
    // Sets the request for the second run; the state it gets already holds the first run's cursor,
    // and BlocksBack is still 1.
    std::function<void(ViewState&)> command;
};

class RowSlotsTest : public testing::TestWithParam<SlotCase> {};

TEST_P(RowSlotsTest, EachRowIsTheRecordAtItsSlot)
{
    Fixture f(8 * 100);
    f.state.BlocksBack = 1;
    ASSERT_TRUE(f.run().reachedTable());  // a cursor to step from
    GetParam().command(f.state);
    const ViewOutcome out = f.run();
    ASSERT_TRUE(out.reachedTable());
    // Compares with the image and not with a list of expected slots, so one check serves all
    // views, however many rows they give.
    for (std::size_t i = 0; i < out.Rows->size(); ++i)
        EXPECT_EQ(f.loaded.Image.recordAt((*out.Rows)[i].Slot), (*out.Rows)[i].Record) << "row " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Views, RowSlotsTest,
    testing::Values(SlotCase{"plain_block_40", [](ViewState& s) { s.BlocksBack = 40; }},
                    SlotCase{"step_back", [](ViewState& s) { s.StepBack = true; }},
                    SlotCase{"step_forward", [](ViewState& s) { s.StepForward = true; }},
                    SlotCase{"date_search", [](ViewState& s) {
                                 // Taken from a record of the ring itself, so that the search has
                                 // a match.
                                 s.SearchDate = RecordDateText(SlotRecord(50));
                                 s.DateSearchPending = true;
                             }},
                    SlotCase{"entry_selection", [](ViewState& s) {
                                 s.EntryFilter = SlotRecord(7).EntryNumber;
                                 s.EntryFilterMode = true;
                             }}),
    test::CaseName);

struct BlocksBackCase {
    const char* name;
    std::int32_t blocksBack;
    // Slot of the first, newest row. With the newest record in slot 991, block n starts at 991 -
    // 16 * (n - 1): block 2 at 975, block 62 at 15.
    int firstSlot;
};

class PlainViewBlocksBackTest : public testing::TestWithParam<BlocksBackCase> {};

TEST_P(PlainViewBlocksBackTest, CountsBackFromTheNewest)
{
    Fixture f(0);  // newest record in the last slot, oldest in slot 0
    f.state.BlocksBack = GetParam().blocksBack;
    EXPECT_EQ(f.run().Rows, blockFrom(GetParam().firstSlot));
}

INSTANTIATE_TEST_SUITE_P(Blocks, PlainViewBlocksBackTest,
                         testing::Values(BlocksBackCase{"zero_acts_as_one", 0, 991},
                                         BlocksBackCase{"newest", 1, 991},
                                         BlocksBackCase{"second", 2, 975},
                                         BlocksBackCase{"oldest_ends_on_slot_0", 62, 15}),
                         test::CaseName);

TEST(ViewRoutine, OldestBlockEndsAtTheWritePositionRoundTheRing)
{
    Fixture f(8 * 5);  // slot 5 is written next: it is the oldest record
    // 62 blocks of 16 rows fill the 992 slots exactly. The newest slot is 4 here, and 61 blocks
    // further back is 4 - 976 = -972, which wraps to slot 20; the block then runs down to slot 5.
    f.state.BlocksBack = 62;
    // value() throws when the view gave no rows, so the test fails there instead of reading an
    // empty optional.
    const auto rows = f.run().Rows.value();
    EXPECT_EQ(rows.front().Record, SlotRecord(20));  // WriteOffset + 120
    EXPECT_EQ(rows.back().Record, SlotRecord(5));
}

TEST(ViewRoutine, StepsWalkAndWrapRoundTheRing)
{
    Fixture f(8 * 100);
    f.state.BlocksBack = 1;
    f.run();
    // 61 steps back reach the oldest block, the 62nd shows the newest again.
    for (int i = 1; i <= 61; ++i) {
        f.state.StepBack = true;
        const ViewOutcome out = f.run();
        // At step 61 the first slot is 99 - 976 = -877, which is slot 115 round the ring, and the
        // block ends on slot 100, the write position.
        EXPECT_EQ(out.Rows, blockFrom(99 - 16 * i)) << "step " << i;
        EXPECT_EQ(out.Caption, StepCaption(kFile, blockFrom(99 - 16 * i).front().Record)) << "step " << i;
    }
    f.state.StepBack = true;
    EXPECT_EQ(f.run().Rows, blockFrom(99));

    // Forward from the newest block leads to the oldest one.
    f.state.StepForward = true;
    // The newest block left the cursor at slot 83, and a forward step starts 32 slots above the
    // cursor: 83 + 32 = 115. It takes two blocks because the cursor already lies just below the
    // block on show.
    EXPECT_EQ(f.run().Rows, blockFrom(99 + 16));
    f.state.StepForward = true;
    // The cursor is at slot 99 now, so a back step would show 99 to 84; the expected 131 to 116
    // tells the two requests apart.
    f.state.StepBack = true;  // forward wins when both are set
    EXPECT_EQ(f.run().Rows, blockFrom(99 + 32));
}

TEST(ViewRoutine, StepButtonsKeepTheirStateInStepAndEntryViews)
{
    Fixture f(8 * 100);
    f.state.StepBack = true;
    // The flag is true after a plain view and after a found date, but not after a step, even from
    // a new state as here.
    EXPECT_FALSE(f.run().EnableStepButtons);
    f.state.EntryFilterMode = true;
    f.state.EntryFilter = 1;
    EXPECT_FALSE(f.run().EnableStepButtons);
}

struct StepCaptionCase {
    const char* name;
    // The fields are code, entry, seconds, minutes, hours, day, month, year, so {1, 2, 0, 5, 9,
    // 24, 5, 18} is 09:05:00 on 24.05.18.
    ArchiveRecord first;
    // What follows the file name. One field out of range drops the time and the date together,
    // which leaves this empty.
    const char* suffix;
};

class StepCaptionTest : public testing::TestWithParam<StepCaptionCase> {};

TEST_P(StepCaptionTest, TimeOnlyWhenEveryFieldIsInRange)
{
    EXPECT_EQ(StepCaption(kFile, GetParam().first), std::string("Архив: файл ") + kFile + GetParam().suffix);
}

// Accepted are 0 to 59 for seconds and minutes, 0 to 23 for hours, 1 to 31 for the day, 1 to 12
// for the month and 1 to 99 for the year. The cases from hours_24 to year_100 break one field
// each, so the name of a failing case points at the check concerned.
INSTANTIATE_TEST_SUITE_P(
    Captions, StepCaptionTest,
    testing::Values(StepCaptionCase{"valid", {1, 2, 0, 5, 9, 24, 5, 18}, "  время: 09:05:00 24.05.18"},
                    StepCaptionCase{"lower_limits", {1, 2, 0, 0, 0, 1, 1, 1}, "  время: 00:00:00 01.01.01"},
                    StepCaptionCase{"upper_limits", {1, 2, 59, 59, 23, 31, 12, 99}, "  время: 23:59:59 31.12.99"},
                    StepCaptionCase{"hours_24", {1, 2, 0, 5, 24, 24, 5, 18}, ""},
                    StepCaptionCase{"minutes_60", {1, 2, 0, 60, 9, 24, 5, 18}, ""},
                    StepCaptionCase{"seconds_60", {1, 2, 60, 5, 9, 24, 5, 18}, ""},
                    StepCaptionCase{"day_0", {1, 2, 0, 5, 9, 0, 5, 18}, ""},
                    StepCaptionCase{"day_32", {1, 2, 0, 5, 9, 32, 5, 18}, ""},
                    StepCaptionCase{"month_0", {1, 2, 0, 5, 9, 24, 0, 18}, ""},
                    StepCaptionCase{"month_13", {1, 2, 0, 5, 9, 24, 13, 18}, ""},
                    StepCaptionCase{"month_255", {1, 2, 0, 5, 9, 24, 255, 18}, ""},
                    StepCaptionCase{"year_0", {1, 2, 0, 5, 9, 24, 5, 0}, ""},
                    StepCaptionCase{"year_100", {1, 2, 0, 5, 9, 24, 5, 100}, ""},
                    StepCaptionCase{"time_255", {1, 2, 255, 255, 255, 24, 5, 18}, ""},
                    StepCaptionCase{"blank_record", {0, 0, 0, 0, 0, 0, 0, 0}, ""}),
    test::CaseName);

// An entry-number selection on a ring of blank slots with a few records written.
struct EntrySelectionCase {
    const char* name;
    std::vector<std::pair<std::size_t, ArchiveRecord>> written;  // slot, record
    std::int32_t writeOffset;
    std::int32_t entry;
    std::vector<std::size_t> shownSlots;  // newest first; none: "нет событий"
};

// Every slot an event of entry 200 with a code 0 to 4.
std::vector<std::pair<std::size_t, ArchiveRecord>> everySlotOfEntry200()
{
    std::vector<std::pair<std::size_t, ArchiveRecord>> written;
    // These codes all qualify, so the selection has to return the whole ring: 992 rows, not a
    // block of 16.
    for (std::size_t slot = 0; slot < kRingRecords; ++slot)
        written.emplace_back(slot, ArchiveRecord{static_cast<std::uint8_t>(slot % 5), 200, 0, 0, 0, 1, 1, 18});
    return written;
}

// Every slot, from the newest in `newest` back round the ring.
std::vector<std::size_t> everySlotBackFrom(std::size_t newest)
{
    std::vector<std::size_t> slots;
    // Adding kRingRecords before subtracting k keeps the unsigned value from going below zero:
    // newest 0 with k 1 gives 991.
    for (std::size_t k = 0; k < kRingRecords; ++k)
        slots.push_back((newest + kRingRecords - k) % kRingRecords);
    return slots;
}

class EntrySelectionTest : public testing::TestWithParam<EntrySelectionCase> {};

TEST_P(EntrySelectionTest, ListsQualifyingRecordsNewestFirstFromTheNewest)
{
    const auto& c = GetParam();
    ArchiveBuilder b;
    for (const auto& [slot, record] : c.written)
        b.slot(slot, record);
    const LoadResult loaded = b.writeOffset(c.writeOffset).loaded();
    ViewState state;
    state.ArchiveFileName = kFile;
    state.EntryFilterMode = true;
    state.EntryFilter = c.entry;

    const ViewOutcome out = DecideView(state, loaded);
    // The edit text belongs to the newest slot whether or not that record qualifies; in the first
    // case it is slot 29, a blank one.
    EXPECT_EQ(out.Edit1Text, FormatRecordDateTime(loaded.Image.recordAt(loaded.Image.newestOffset())));
    EXPECT_FALSE(out.EnableStepButtons);
    EXPECT_EQ(state.CursorOffset, loaded.Image.newestOffset());  // the walk ends where it began
    // Cleared also when nothing was found, so the next run is not a selection again.
    EXPECT_FALSE(state.EntryFilterMode);
    if (c.shownSlots.empty()) {
        EXPECT_EQ(out.Message, ViewMessage::NoEvents);
        EXPECT_FALSE(out.Rows);
        EXPECT_FALSE(out.Caption);
        return;
    }
    std::vector<RecordRow> shown;
    for (const std::size_t slot : c.shownSlots)
        shown.push_back({slotAt(slot), loaded.Image.recordAt(slotAt(slot))});
    EXPECT_EQ(out.Message, ViewMessage::None);
    EXPECT_EQ(out.Rows, shown);
    EXPECT_EQ(out.Caption, std::string("Архив: файл ") + kFile + " вход № " + std::to_string(c.entry));
}

// In the first case the walk starts at slot 29 and goes down, so the matches come as 20, 10 and 3.
// Slots 11 and 12 in between break one condition each, the code and the entry.
INSTANTIATE_TEST_SUITE_P(
    Selections, EntrySelectionTest,
    testing::Values(
        EntrySelectionCase{"codes_0_to_4_of_the_entry",
                           {{3, {0, 7, 1, 0, 0, 1, 1, 18}},    // oldest match
                            {10, {4, 7, 2, 0, 0, 1, 1, 18}},   // code 4 still qualifies
                            {11, {5, 7, 3, 0, 0, 1, 1, 18}},   // code 5 does not
                            {12, {0, 8, 4, 0, 0, 1, 1, 18}},   // another entry
                            {20, {2, 7, 5, 0, 0, 1, 1, 18}}},  // newest match
                           8 * 30, 7, {20, 10, 3}},
        // Entry 0 with code 0 looks like a blank slot; only the written record counts.
        EntrySelectionCase{"entry_0_never_takes_blank_slots", {{1, {0, 0, 0, 0, 0, 1, 1, 18}}}, 8 * 2, 0, {1}},
        EntrySelectionCase{"every_record_of_the_ring", everySlotOfEntry200(), 0, 200, everySlotBackFrom(991)},
        EntrySelectionCase{"code_above_4_no_events", {{1, {7, 9, 0, 0, 0, 1, 1, 18}}}, 8 * 2, 9, {}}),
    test::CaseName);

TEST(ViewRoutine, DateSearchShowsTheBlockOfTheNewestRecordOfTheDate)
{
    ArchiveBuilder b;
    b.fillAll();
    // Twenty slots of one date are more than a block holds. Back from slot 599 the first match is
    // 519, and its block of 519 to 504 leaves 500 to 503 for the next step back.
    for (std::size_t i = 500; i < 520; ++i)
        b.slot(i, {1, 1, 0, 0, 12, 28, 5, 10});
    b.writeOffset(8 * 600);
    ViewState state;
    state.ArchiveFileName = kFile;
    state.DateSearchPending = true;
    state.SearchDate = "28.05.10";
    const ViewOutcome out = DecideView(state, b.loaded());
    ASSERT_TRUE(out.Rows);
    EXPECT_EQ(out.Caption, std::string("Архив: файл ") + kFile + "  28.05.10");
    EXPECT_TRUE(out.EnableStepButtons);
    EXPECT_EQ(out.Rows->front(), (RecordRow{slotAt(519), {1, 1, 0, 0, 12, 28, 5, 10}}));
    EXPECT_EQ(state.CursorOffset.bytes(), 8 * (519 - 16));
}

TEST(ViewRoutine, DateSearchWrapsAndShowsDamagedDatesAsStored)
{
    // The only match is the oldest record (slot 5, written next); its block runs on round
    // the ring into the newest records, one of which has no date.
    ArchiveBuilder b;
    b.fillAll();
    for (std::size_t i = 0; i < 992; ++i)
        b.slot(i, {1, 1, 0, 0, 12, 1, 1, 11});
    const ArchiveRecord noDate{1, 1, 30, 20, 10, 255, 255, 255};
    // Write position 40 makes slot 4 the newest record, so the match in slot 5 is the last one
    // reached on the way back. The row after slot 5 is slot 4, the newest again.
    b.slot(5, {1, 1, 0, 0, 12, 24, 5, 18}).slot(4, noDate).writeOffset(8 * 5);
    ViewState state;
    state.ArchiveFileName = kFile;
    state.DateSearchPending = true;
    state.SearchDate = "24.05.18";
    const ViewOutcome out = DecideView(state, b.loaded());
    ASSERT_TRUE(out.Rows);
    EXPECT_EQ(out.Rows->at(0), (RecordRow{slotAt(5), {1, 1, 0, 0, 12, 24, 5, 18}}));
    EXPECT_EQ(out.Rows->at(1), (RecordRow{slotAt(4), noDate}));  // not zeroed
}

struct DateMatchCase {
    const char* name;
    ArchiveRecord record;
    // Day, month and two-digit year with dots; characters after the eighth do not count.
    const char* date;
    bool matches;
};

class MatchesSearchDateTest : public testing::TestWithParam<DateMatchCase> {};

TEST_P(MatchesSearchDateTest, TwoDigitDateAgainstTheFirstEightCharacters)
{
    EXPECT_EQ(MatchesSearchDate(GetParam().record, GetParam().date), GetParam().matches);
}

// Year 100 written out gives 28.05.100, whose first eight characters equal 28.05.10, so comparing
// cut texts alone would match wrongly. A field of 255 must not pass for 00 either, while a blank
// record, whose date fields are really 0, does match 00.00.00.
INSTANTIATE_TEST_SUITE_P(
    Dates, MatchesSearchDateTest,
    testing::Values(DateMatchCase{"same_date_any_time", {1, 1, 59, 59, 23, 28, 5, 10}, "28.05.10", true},
                    DateMatchCase{"time_255_still_matches", {1, 1, 255, 255, 255, 28, 5, 10}, "28.05.10", true},
                    DateMatchCase{"other_day", {1, 1, 0, 0, 0, 27, 5, 10}, "28.05.10", false},
                    DateMatchCase{"year_100_never_passes_for_10", {1, 1, 0, 0, 0, 28, 5, 100}, "28.05.10", false},
                    DateMatchCase{"date_255_never_zeroed_into_a_match", {1, 1, 0, 0, 0, 255, 255, 255}, "00.00.00", false},
                    DateMatchCase{"day_255_alone", {1, 1, 0, 0, 0, 255, 5, 10}, "00.00.00", false},
                    DateMatchCase{"blank_record_date", {0, 0, 0, 0, 0, 0, 0, 0}, "00.00.00", true},
                    DateMatchCase{"only_first_eight_characters", {1, 1, 0, 0, 0, 28, 5, 10}, "28.05.10xyz", true}),
    test::CaseName);

TEST(ViewRoutine, DateNotFoundKeepsTheTableAndReturnsTheCursor)
{
    Fixture f(8 * 100);
    f.state.DateSearchPending = true;
    f.state.SearchDate = "01.01.01";
    // Slot 100, not the newest one, so the last check shows that the failed search moved the
    // cursor to slot 99 instead of leaving it.
    f.state.CursorOffset = RingOffset::atByte(800);
    const ViewOutcome out = f.run();
    EXPECT_EQ(out.Message, ViewMessage::DateNotFound);
    EXPECT_FALSE(out.Rows);
    EXPECT_FALSE(out.Caption);
    // The archive did load, so the newest record's time is still given, unlike after a failed
    // load.
    EXPECT_TRUE(out.Edit1Text);
    EXPECT_EQ(f.state.CursorOffset.bytes(), 8 * 99);
}

TEST(ViewRoutine, StepAfterAFailedSearchWorksFromTheNewest)
{
    Fixture f(8 * 100);
    f.state.DateSearchPending = true;
    f.state.SearchDate = "01.01.01";
    f.run();
    f.state.StepBack = true;
    // The cursor is on the newest record itself and not below a shown block, so the step back
    // starts at slot 99 and not at 83.
    EXPECT_EQ(f.run().Rows, blockFrom(99));
    // SearchDate still holds the date that is not there, so this run puts the cursor back on slot
    // 99.
    f.state.DateSearchPending = true;
    f.run();
    f.state.StepForward = true;
    EXPECT_EQ(f.run().Rows, blockFrom(99 + 32));  // the newest + 256 down to + 136
}

struct LoadFailureCase {
    const char* name;
    LoadOutcome outcome;
    ViewMessage message;
};

class LoadFailureTest : public testing::TestWithParam<LoadFailureCase> {};

TEST_P(LoadFailureTest, ShowsItsMessageAndChangesNothingButTheFlags)
{
    ViewState state;
    state.ArchiveFileName = kFile;
    state.CursorOffset = RingOffset::atByte(64);
    // All four requests at once: a failed load has to drop them, or the next archive that loads
    // would be shown by an old request.
    state.StepBack = state.StepForward = state.EntryFilterMode = state.DateSearchPending = true;
    LoadResult failed;
    failed.Outcome = GetParam().outcome;
    const ViewOutcome out = DecideView(state, failed);
    EXPECT_EQ(out.Message, GetParam().message);
    EXPECT_FALSE(out.Edit1Text);
    EXPECT_FALSE(out.Caption);
    EXPECT_FALSE(out.Rows);
    EXPECT_EQ(state.CursorOffset.bytes(), 64);
    EXPECT_FALSE(state.StepBack || state.StepForward || state.EntryFilterMode || state.DateSearchPending);
}

INSTANTIATE_TEST_SUITE_P(Failures, LoadFailureTest,
                         testing::Values(LoadFailureCase{"no_name", LoadOutcome::NoFileName, ViewMessage::NoFileName},
                                         LoadFailureCase{"cannot_open", LoadOutcome::CannotOpen, ViewMessage::CannotOpen},
                                         LoadFailureCase{"empty", LoadOutcome::Empty, ViewMessage::Empty}),
                         test::CaseName);

TEST(ViewRoutine, Edit1IsEmptyWhenTheNewestRecordHasNoTime)
{
    ArchiveBuilder b;
    // Slot 0 is the newest record with write position 8; 255 in its time and date fields gives no
    // text.
    b.fillAll().slot(0, {1, 1, 255, 255, 255, 255, 255, 255}).writeOffset(8);
    ViewState state;
    state.ArchiveFileName = kFile;
    const ViewOutcome out = DecideView(state, b.loaded());
    // The value is present and empty, which is not the same as the missing value after a failed
    // load.
    EXPECT_EQ(out.Edit1Text, std::string());
    EXPECT_TRUE(out.Rows);
}

TEST(ViewMessages, Texts)
{
    // The exact texts matter, small first letters included: the command line's error tests expect
    // the same strings.
    EXPECT_EQ(MessageText(ViewMessage::NoFileName), "Не задано имя файла архива");
    EXPECT_EQ(MessageText(ViewMessage::CannotOpen), "Архив не удается открыть");
    EXPECT_EQ(MessageText(ViewMessage::Empty), "архив пуст");
    EXPECT_EQ(MessageText(ViewMessage::DateNotFound), "Указанная дата не найдена");
    EXPECT_EQ(MessageText(ViewMessage::NoEvents), "нет событий");
}

}  // namespace
}  // namespace ortin
