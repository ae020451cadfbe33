/*
 * Checks report text at three levels: the writer that joins cells and lines, the report of one
 * table view, and the report of the whole ring put together from many views. Expected lines come
 * from the records by lineOf and are compared by index, with the caption at 0, two empty lines,
 * the header and then the rows from 4 on. Archives are built in memory with a write offset that
 * points just past the newest record, so offset 800 with 8-byte records makes slot 99 the newest.
 * The whole-archive tests pass a loader to FileViewStep, which lets them count loads or make one
 * fail. ViewState is changed by the views, so its fields are checked after the report as well.
 */
#include "archive_builder.h"
#include "report_text.h"
#include "table_texts.h"
#include "view_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ortin {
namespace {

using test::ArchiveBuilder;
using test::CaseName;
using test::LinesOf;
using test::PrintTo;
using test::SlotRecord;
using test::TempArchiveFile;

const std::string kFile = "/data/arhiv1.dat";
const std::string kHeaderLine = "Событие\t\tНомер входа\t\t Время\t\tДата";
// Four empty cells have three gaps of two tabs each.
const std::string kSixTabs = "\t\t\t\t\t\t";

// The line of one record, cells joined by hand so the test does not lean on the writer.
std::string lineOf(const ArchiveRecord& record)
{
    // The cell texts come from the program's own function, so only the joining is checked
    // independently here. The texts themselves are pinned by the literals of RecordLineTest.
    const RecordCells c = RecordCellTexts(record);
    return c[0] + "\t\t" + c[1] + "\t\t" + c[2] + "\t\t" + c[3];
}

std::vector<std::string> reportLines(const ReportDocument& document)
{
    // Without an end after the last line, the split text has one entry for each line of the
    // document.
    return LinesOf(ReportText(document, LineEnds::BetweenLines));
}

// Slot of the record written `steps` before the newest one. Reducing steps first and adding the
// ring size keep the unsigned difference from going below zero: from slot 99, 100 steps back give
// (99 + 992 - 100) % 992 = 991. newestSlot must be below kRingRecords.
std::size_t slotBack(std::size_t newestSlot, std::size_t steps)
{
    return (newestSlot + kRingRecords - steps % kRingRecords) % kRingRecords;
}

// ---------------------------------------------------------------------------
// The writer.

struct RecordLineCase {
    const char* name;
    ArchiveRecord record;
    const char* line;
};

class RecordLineTest : public testing::TestWithParam<RecordLineCase> {};

TEST_P(RecordLineTest, CellsJoinedByTwoTabsUnderTheHeader)
{
    ReportWriter report("Архив", TableHeaderCells());
    report.record(GetParam().record);
    // Taking the text moves from the writer, so it is the last use of it.
    EXPECT_EQ(std::move(report).text(LineEnds::BetweenLines),
              "Архив\n\n\n" + kHeaderLine + "\n" + GetParam().line);
}

// The values stand in the order event code, entry, seconds, minutes, hours, day, month, year, so
// 0, 5, 9 reads 09:05:00. A record of zeros gives empty cells, while event code 0 with other
// fields set is "Норма". An incorrect record shows only its mark, even with a valid entry and
// time. With 255 throughout the time and date, the time cell is still one blank and the date cell
// is empty, hence the blank between the last two pairs of tabs.
INSTANTIATE_TEST_SUITE_P(
    Records, RecordLineTest,
    testing::Values(
        RecordLineCase{"trailing_blanks_kept", {0, 7, 0, 5, 9, 24, 5, 18},
                       "Норма           \t\t7           \t\t09:05:00\t\t24.05.18"},
        RecordLineCase{"blank_record_six_tabs", {}, "\t\t\t\t\t\t"},
        RecordLineCase{"incorrect_record", {kIncorrectEvent, 7, 0, 5, 9, 24, 5, 18}, "**НЕКОРР ЗАП.**\t\t\t\t\t\t"},
        RecordLineCase{"no_time_no_date", {2, 1, 255, 255, 255, 255, 255, 255},
                       "Авар. сигн. \t\t1           \t\t \t\t"}),
    CaseName);

// A report of a caption, a header of four empty cells and the lines of the caller's
// text given, ended either way.
struct LineEndsCase {
    const char* name;
    std::vector<std::string> lines;
    LineEnds ends;
    const char* text;
};

class LineEndsTest : public testing::TestWithParam<LineEndsCase> {};

TEST_P(LineEndsTest, EveryLineOrBetweenLines)
{
    ReportWriter report("Документирование", RecordCells{});
    for (const auto& line : GetParam().lines)
        report.line(line);
    EXPECT_EQ(std::move(report).text(GetParam().ends), GetParam().text);
}

// The two ways differ by one final line feed. With "a" and an empty line given, the text between
// lines ends in "a\n", where the line feed parts "a" from the empty line; ending every line gives
// "a\n\n".
INSTANTIATE_TEST_SUITE_P(
    Texts, LineEndsTest,
    testing::Values(
        LineEndsCase{"head_only_between_lines", {}, LineEnds::BetweenLines, "Документирование\n\n\n\t\t\t\t\t\t"},
        LineEndsCase{"head_only_every_line", {}, LineEnds::EveryLine, "Документирование\n\n\n\t\t\t\t\t\t\n"},
        LineEndsCase{"last_line_empty_between_lines", {"a", ""}, LineEnds::BetweenLines,
                     "Документирование\n\n\n\t\t\t\t\t\t\na\n"},
        LineEndsCase{"last_line_empty_every_line", {"a", ""}, LineEnds::EveryLine,
                     "Документирование\n\n\n\t\t\t\t\t\t\na\n\n"}),
    CaseName);

// Lines of the caller's own between the records (a gap, say) stay where they were given.
TEST(ReportWriter, TextLinesBetweenRecordsInTheirPlaces)
{
    // The 2 is the expected number of rows, and three lines follow it. It is no limit.
    ReportWriter report("Архив: файл " + kFile, TableHeaderCells(), 2);
    report.record(SlotRecord(5));
    report.line("--- разрыв ---");
    report.record(SlotRecord(4));
    EXPECT_EQ(LinesOf(std::move(report).text(LineEnds::BetweenLines)),
              (std::vector<std::string>{"Архив: файл " + kFile, "", "", kHeaderLine, lineOf(SlotRecord(5)),
                                        "--- разрыв ---", lineOf(SlotRecord(4))}));
}

// More rows and longer lines than the writer was told of: its room grows and keeps
// what was written.
TEST(ReportWriter, RoomGrowsPastTheExpectedRows)
{
    // Slots 0, 300, 600 and 900 are each followed by such a line, so 40000 extra characters come
    // on top of 992 records where one row was announced.
    const std::string longLine(10000, 'x');
    ReportWriter report("Архив", TableHeaderCells(), 1);
    std::vector<std::string> expected{"Архив", "", "", kHeaderLine};
    for (std::size_t slot = 0; slot < kRingRecords; ++slot) {
        report.record(SlotRecord(slot));
        expected.push_back(lineOf(SlotRecord(slot)));
        if (slot % 300 == 0) {
            report.line(longLine);
            expected.push_back(longLine);
        }
    }
    EXPECT_EQ(LinesOf(std::move(report).text(LineEnds::BetweenLines)), expected);
}

// ---------------------------------------------------------------------------
// The one-table report: built from what the table shows.

TEST(TableReportText, BeforeAnyViewHasCaptionEmptyHeaderAndNoRows)
{
    // With no rows to show, the header is made of four empty cells and not of the column names, so
    // the text ends in six tabs.
    EXPECT_EQ(TableReportText("Документирование", std::nullopt), "Документирование\n\n\n" + kSixTabs);
}

TEST(TableReportText, BlockViewGivesSixteenRowLinesNewestFirst)
{
    ViewState state;
    state.ArchiveFileName = kFile;
    // 800 / 8 = 100 is the next slot to write, so the newest block holds slots 99 down to 84.
    const auto loaded = ArchiveBuilder().fillAll().writeOffset(800).loaded();
    const ViewOutcome view = DecideView(state, loaded);
    // Caption and Rows are dereferenced below, which is valid only for a view that reached the
    // table.
    ASSERT_TRUE(view.reachedTable());

    const auto lines = LinesOf(TableReportText(*view.Caption, view.Rows));
    ASSERT_EQ(lines.size(), 4u + 16u);
    EXPECT_EQ(lines[0], "Архив: файл " + kFile);
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[kReportHeaderLine], kHeaderLine);
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ(lines[4 + i], lineOf(SlotRecord(99 - i))) << "row " << i + 1;
}

TEST(TableReportText, EntrySelectionGivesOneLinePerMatch)
{
    // Entry 7 in 40 slots, newest first in the table; the others belong to entry 8.
    ArchiveBuilder builder;
    // Slots 0, 20, ..., 780 get entry 7. The entry number is replaced in every slot, so no number
    // that SlotRecord gives by itself can add a match.
    for (std::size_t slot = 0; slot < kRingRecords; ++slot) {
        ArchiveRecord r = SlotRecord(slot);
        r.EntryNumber = slot % 20 == 0 && slot < 800 ? 7 : 8;
        builder.slot(slot, r);
    }
    ViewState state;
    state.ArchiveFileName = kFile;
    state.EntryFilter = 7;
    state.EntryFilterMode = true;
    // Offset 8 makes slot 0 the newest. The walk then goes on at slot 991 and finds its next match
    // at 780, as the slots from 800 up hold entry 8.
    const ViewOutcome view = DecideView(state, builder.writeOffset(8).loaded());
    ASSERT_TRUE(view.reachedTable());

    const auto lines = LinesOf(TableReportText(*view.Caption, view.Rows));
    ASSERT_EQ(lines.size(), 4u + 40u);
    EXPECT_EQ(lines[0], "Архив: файл " + kFile + " вход № 7");
    EXPECT_EQ(lines[kReportHeaderLine], kHeaderLine);
    // Newest is slot 0; then going back round the ring: 780, 760, ..., 20.
    ArchiveRecord newest = SlotRecord(0);
    // SlotRecord gives its own entry number, so the expected record needs the one written above.
    newest.EntryNumber = 7;
    EXPECT_EQ(lines[4], lineOf(newest));
    for (std::size_t i = 1; i < 40; ++i) {
        // For i = 1 this is slot 780, for i = 39 slot 20.
        ArchiveRecord r = SlotRecord(800 - 20 * i);
        r.EntryNumber = 7;
        EXPECT_EQ(lines[4 + i], lineOf(r)) << "row " << i + 1;
    }
}

// ortin4report's text of one view is the window's one-table report with its last line ended.
TEST(ReportText, OfAViewIsTheTableReportEveryLineEnded)
{
    ViewState state;
    state.ArchiveFileName = kFile;
    // Both texts are made from the same outcome, so which block is shown does not matter to the
    // comparison.
    SetBlockView(state, 3);
    const ViewOutcome view = DecideView(state, ArchiveBuilder().fillAll().writeOffset(800).loaded());
    ASSERT_TRUE(view.reachedTable());
    EXPECT_EQ(ReportText(DocumentOfView(view)), TableReportText(*view.Caption, view.Rows) + "\n");
}

// ---------------------------------------------------------------------------
// The whole archive.

struct ArchiveCase {
    // newestSlot has to agree with the builder's write offset: it is the slot before offset / 8,
    // going round from 0 to 991.
    const char* name;
    ArchiveBuilder builder;
    std::size_t newestSlot;
};

// Walking back from 99 gives 100 written records, then 892 blank ones from slot 991 down to 100.
// The report still has a row for each slot.
ArchiveBuilder partlyWritten()
{
    // Slots 0..99 written, the rest never written; newest at 99.
    ArchiveBuilder b;
    for (std::size_t slot = 0; slot < 100; ++slot)
        b.slot(slot, SlotRecord(slot));
    return b.writeOffset(800);
}

// Slot 500 keeps its entry, time and date and is incorrect by its event code alone; slot 501 is
// all zeros. Both are set after fillAll so that they replace its records. The newest slot is 599.
ArchiveBuilder withIncorrectAndBlankInside()
{
    ArchiveBuilder b;
    b.fillAll();
    ArchiveRecord incorrect = SlotRecord(500);
    incorrect.EventCode = kIncorrectEvent;
    b.slot(500, incorrect);
    b.slot(501, ArchiveRecord{});
    return b.writeOffset(8 * 600);
}

class WholeArchiveTest : public testing::TestWithParam<ArchiveCase> {};

TEST_P(WholeArchiveTest, AllRecordsNewestToOldestEachOnce)
{
    const auto& c = GetParam();
    const LoadResult loaded = c.builder.loaded();
    int loads = 0;
    ViewState state;
    state.ArchiveFileName = kFile;
    // The same loaded image is handed out for every view, so the ring cannot change between the
    // blocks of one report.
    const auto report = ComposeWholeArchiveReport(state, FileViewStep([&](const std::string& path) {
        ++loads;
        EXPECT_EQ(path, kFile);
        return loaded;
    }));
    const auto lines = reportLines(report.Document);

    ASSERT_TRUE(report.complete());
    // 992 records in blocks of 16 take 62 views. One more steps round to the newest block, and its
    // rows are not added again: 4 head lines and 992 rows make the 996 lines.
    EXPECT_EQ(loads, 63);
    ASSERT_EQ(lines.size(), 996u);
    EXPECT_EQ(lines[0], "Архив: файл " + kFile);  // the caption of the first view
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[kReportHeaderLine], kHeaderLine);
    for (std::size_t i = 0; i < kRingRecords; ++i) {
        const ArchiveRecord r = loaded.Image.recordAt(RingOffset::atByte(
            static_cast<std::int64_t>(slotBack(c.newestSlot, i) * kRecordBytes)));
        // A blank record is compared with the literal tabs, so the check does not depend on what
        // lineOf makes of it.
        ASSERT_EQ(lines[4 + i], IsBlankRecord(r) ? kSixTabs : lineOf(r)) << "line " << 4 + i;
        // The document's rows also keep the slot they came from, and equal lines of blank records
        // can be told apart only by it.
        ASSERT_EQ(report.Document.Rows[i].Slot.slotIndex(), slotBack(c.newestSlot, i)) << "row " << i;
    }
}

// The newest slot is offset / 8 - 1, as in 8 * 417 giving 416. Offset 0 has no slot before it in
// the image and wraps to 991.
INSTANTIATE_TEST_SUITE_P(
    Archives, WholeArchiveTest,
    testing::Values(ArchiveCase{"full_newest_slot_0", ArchiveBuilder().fillAll().writeOffset(8), 0},
                    ArchiveCase{"full_write_offset_0_wraps", ArchiveBuilder().fillAll().writeOffset(0), 991},
                    ArchiveCase{"full_newest_mid_ring", ArchiveBuilder().fillAll().writeOffset(8 * 417), 416},
                    ArchiveCase{"partly_written_blank_lines", partlyWritten(), 99},
                    ArchiveCase{"incorrect_and_blank_inside", withIncorrectAndBlankInside(), 599}),
    CaseName);

TEST(WholeArchive, BlankAndIncorrectRecordsInTheirPlaces)
{
    ViewState state;
    state.ArchiveFileName = kFile;
    const LoadResult loaded = withIncorrectAndBlankInside().loaded();
    const auto report = ComposeWholeArchiveReport(state, FileViewStep([&](const std::string&) { return loaded; }));
    const auto lines = reportLines(report.Document);
    ASSERT_TRUE(report.complete());
    // Newest 599: slot 501 is 98 back, slot 500 99 back.
    EXPECT_EQ(lines[4 + 98], kSixTabs);
    EXPECT_EQ(lines[4 + 99], "**НЕКОРР ЗАП.**\t\t\t\t\t\t");
    EXPECT_EQ(lines[4], lineOf(SlotRecord(599)));
    // Row 991 is the oldest record: 599 - 991 + 992 = 600, the slot that would be written next.
    EXPECT_EQ(lines[995], lineOf(SlotRecord(600)));
}

TEST(WholeArchive, LeavesTheNewestBlockAndStepBackGoesOnWithTheSecond)
{
    // The newest slot is 299, so the first block ends at slot 284 and the second starts at 283.
    const LoadResult loaded = ArchiveBuilder().fillAll().writeOffset(8 * 300).loaded();
    // One loader serves the report and the single views below, so their cursors and rows can be
    // compared.
    const ArchiveLoader load = [&](const std::string&) { return loaded; };
    ViewState state;
    state.ArchiveFileName = kFile;
    // A start far from the newest block, with a filter on, shows that the report sets the view
    // itself and does not go on from the screen.
    state.BlocksBack = 40;
    state.EntryFilter = 3;
    state.EntryFilterMode = true;  // a selection on screen is dropped

    const auto report = ComposeWholeArchiveReport(state, FileViewStep(load));
    const auto lines = reportLines(report.Document);
    ASSERT_TRUE(report.complete());
    EXPECT_EQ(lines[4], lineOf(SlotRecord(299)));
    EXPECT_EQ(state.BlocksBack, 1);
    EXPECT_FALSE(state.EntryFilterMode);
    EXPECT_FALSE(state.StepBack);

    // The 63rd view wrapped round to the newest block.
    ASSERT_TRUE(report.LastShownView && report.LastShownView->reachedTable());
    const auto& shown = *report.LastShownView->Rows;
    ASSERT_EQ(shown.size(), 16u);
    EXPECT_EQ(shown.front().Record, SlotRecord(299));
    EXPECT_EQ(shown.back().Record, SlotRecord(284));
    // The last view was reached by stepping, so its caption is the one for steps, made from the
    // block's first record. The document keeps the caption of its first view.
    EXPECT_EQ(report.LastShownView->Caption, StepCaption(kFile, SlotRecord(299)));
    EXPECT_TRUE(report.LastShownView->EnableStepButtons);  // as the first, plain view did

    // Where a plain view of the newest block leaves the cursor.
    ViewState plain;
    plain.ArchiveFileName = kFile;
    plain.BlocksBack = 1;
    ASSERT_TRUE(RunView(plain, load).reachedTable());
    // The next step back starts from this cursor. If it differed from a plain view's, the block
    // after the report would repeat or skip records.
    EXPECT_EQ(state.CursorOffset, plain.CursorOffset);

    state.StepBack = true;
    const ViewOutcome next = RunView(state, load);
    ASSERT_TRUE(next.reachedTable());
    EXPECT_EQ(next.Rows->front().Record, SlotRecord(283));
}

// The missing name is found before the loader is called and before the state is reset. Block 5 and
// the filter therefore survive, whereas a finished report leaves block 1 and no filter.
TEST(WholeArchive, NoFileNameFailsAndChangesNothing)
{
    ViewState state;
    state.BlocksBack = 5;
    state.EntryFilterMode = true;
    int loads = 0;
    const auto report = ComposeWholeArchiveReport(state, FileViewStep([&](const std::string& path) {
        ++loads;
        return LoadArchive(path);
    }));
    EXPECT_EQ(report.Failure, ViewMessage::NoFileName);
    EXPECT_TRUE(report.Document.Rows.empty());
    EXPECT_FALSE(report.LastShownView);
    EXPECT_EQ(loads, 0);
    EXPECT_EQ(state.BlocksBack, 5);
    EXPECT_TRUE(state.EntryFilterMode);
}

// A view that fails on the way stops the report at once: one message, no lines.
struct FailureCase {
    const char* name;
    int failingLoad;  // 1 is the first view, 63 the last
    LoadOutcome outcome;
    ViewMessage message;
};

class WholeArchiveFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(WholeArchiveFailureTest, StopsWithOneMessageAndNoLines)
{
    const auto& c = GetParam();
    const LoadResult good = ArchiveBuilder().fillAll().writeOffset(8).loaded();
    LoadResult bad;
    bad.Outcome = c.outcome;
    int loads = 0;
    ViewState state;
    state.ArchiveFileName = kFile;
    const auto report = ComposeWholeArchiveReport(state, FileViewStep([&](const std::string&) {
        ++loads;
        // The count has gone up by now, so failingLoad counts from 1. Only the outcome is set in
        // the bad result.
        return loads == c.failingLoad ? bad : good;
    }));

    EXPECT_FALSE(report.complete());
    EXPECT_EQ(report.Failure, c.message);
    EXPECT_TRUE(report.Document.Rows.empty());
    // No load follows the failed one.
    EXPECT_EQ(loads, c.failingLoad);
    // From the second view on the report moves by stepping back; a failure must not leave a step
    // pending for the next view.
    EXPECT_FALSE(state.StepBack);
    // With no earlier view there is nothing to show. Returning here also keeps failingLoad - 2
    // below from being negative.
    if (c.failingLoad == 1) {
        EXPECT_FALSE(report.LastShownView);
        return;
    }
    // The window shows the last view that succeeded: block failingLoad - 1, counted from the newest.
    ASSERT_TRUE(report.LastShownView && report.LastShownView->reachedTable());
    // The last good view is failingLoad - 2 blocks behind the newest. A failure at load 2 leaves
    // slot 0 in front; at load 30 it is 28 * 16 = 448 records back, slot 544; at load 63 it is 976
    // back, slot 16.
    const std::size_t firstSlot = slotBack(0, static_cast<std::size_t>(c.failingLoad - 2) * 16);
    EXPECT_EQ(report.LastShownView->Rows->front().Record, SlotRecord(firstSlot));
    EXPECT_TRUE(report.LastShownView->EnableStepButtons);
}

// When load 63 fails, all 62 blocks have already been read, and still none of their rows may be
// left in the document.
INSTANTIATE_TEST_SUITE_P(
    Failures, WholeArchiveFailureTest,
    testing::Values(FailureCase{"first_view_cannot_open", 1, LoadOutcome::CannotOpen, ViewMessage::CannotOpen},
                    FailureCase{"first_view_empty", 1, LoadOutcome::Empty, ViewMessage::Empty},
                    FailureCase{"second_view_cannot_open", 2, LoadOutcome::CannotOpen, ViewMessage::CannotOpen},
                    FailureCase{"mid_way_emptied", 30, LoadOutcome::Empty, ViewMessage::Empty},
                    FailureCase{"last_view_cannot_open", 63, LoadOutcome::CannotOpen, ViewMessage::CannotOpen}),
    CaseName);

TEST(WholeArchive, FromARealFile)
{
    // The newest slot is 16 and the oldest 17, which are the first and last rows expected below.
    TempArchiveFile file(ArchiveBuilder().fillAll().writeOffset(8 * 17).bytes());
    ViewState state;
    state.ArchiveFileName = file.pathString();
    // Without a loader of the test's own, the step reads the file named in the state.
    const auto report = ComposeWholeArchiveReport(state, FileViewStep());
    const auto lines = reportLines(report.Document);
    ASSERT_TRUE(report.complete());
    ASSERT_EQ(lines.size(), 996u);
    EXPECT_EQ(lines[0], "Архив: файл " + file.pathString());
    EXPECT_EQ(lines[4], lineOf(SlotRecord(16)));
    EXPECT_EQ(lines[995], lineOf(SlotRecord(17)));
}

}  // namespace
}  // namespace ortin
