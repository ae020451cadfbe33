// --since: two readouts of one device, made from one sequence of records.

#include "cli_fixtures.h"
#include "ring_overlap.h"

#include "report_text.h"
#include "table_texts.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>

namespace ortin::cli::test {
namespace {

using ortin::test::CaseName;
using ortin::test::PrintTo;
using ortin::test::TempArchiveFile;

// Compares two readouts of one simulated device to find which records were written between them.
// DeviceReadout(n) gives the ring after n records and DeviceRecord(k) the record numbered k from
// 0, so expected rows can be worked out from the counts alone. The parameter table checks
// FindOverlap first and then the program's --since on the same bytes; the later tests cover the
// text report and the cases where the whole archive is listed.
struct SinceCase {
    const char* name;
    std::size_t previousWritten;  // records the device had written at the previous readout
    std::size_t currentWritten;   // ... and at the new one
    std::optional<std::size_t> expectedNew;  // none: the rings do not overlap
    std::optional<std::size_t> damagedRecord = std::nullopt;  // a record changed in the new readout
    bool swapped = false;  // the "previous" readout is the later one
};

// A ring keeps the last 992 records, so the limit lies between two of these cases. After 1,991
// records it holds 999 to 1990 and still shares record 999 with a readout taken at 1,000, which
// leaves 991 new. One record later it holds 1000 to 1991 and nothing is shared. With 100 and then
// 1,050 written, records 58 to 99 are shared and 950 are new.
const SinceCase kCases[] = {
    {"identical", 1500, 1500, 0},
    {"identical_young", 40, 40, 0},
    {"overlapping", 500, 800, 300},
    {"overlapping_both_wrapped", 1000, 1500, 500},
    {"previous_young_new_wrapped", 100, 1050, 950},
    {"one_previous_record_left", 1000, 1991, 991},
    {"one_new_record", 1500, 1501, 1},
    {"older_record_damaged_since", 500, 800, 300, 100},
    {"whole_ring_written_since", 1000, 1992, std::nullopt},
    {"far_apart", 100, 5000, std::nullopt},
    {"previous_is_the_newer", 800, 500, std::nullopt, std::nullopt, true},
    {"previous_ring_never_written", 0, 300, std::nullopt},
};

std::vector<std::uint8_t> currentReadout(const SinceCase& c)
{
    auto bytes = DeviceReadout(c.currentWritten);
    // The index is reduced to a slot as the ring does it: record 100 begins at byte 800. Flipping
    // one bit is sure to change the byte, whatever it held. That record is older than the junction
    // at 499, so the count of new records must stay 300.
    if (c.damagedRecord)
        bytes[*c.damagedRecord % kRingRecords * kRecordBytes] ^= 0x40;  // its event code
    return bytes;
}

class Since : public ::testing::TestWithParam<SinceCase> {};

TEST_P(Since, FindsTheRecordsWrittenInBetween)
{
    const SinceCase& c = GetParam();
    const LoadResult previous = LoadArchiveBytes(DeviceReadout(c.previousWritten));
    const LoadResult current = LoadArchiveBytes(currentReadout(c));

    const auto overlap = FindOverlap(previous.Image, current.Image);
    // Asserted, not expected, because the next check dereferences both optionals.
    ASSERT_EQ(overlap.has_value(), c.expectedNew.has_value());
    if (overlap) {
        EXPECT_EQ(overlap->NewRecords, *c.expectedNew);
    }

    const TempArchiveFile old(DeviceReadout(c.previousWritten), "old.dat");
    const TempArchiveFile current_(currentReadout(c), "new.dat");
    // The older readout is the option's value and the newer one the archive to report. In the
    // swapped case they are deliberately the other way round.
    const CliRun run = RunWith({"--since", old.pathString(), "--format", "json", current_.pathString()});
    ASSERT_EQ(run.Status, 0) << run.Err;
    const auto document = nlohmann::json::parse(run.Out);
    const auto& rows = document.at("records");
    const std::string newName = current_.pathString();
    // Without an overlap the run still succeeds: it says why on the error stream and falls back to
    // all 992 slots under the ordinary caption.
    if (!c.expectedNew) {
        EXPECT_EQ(run.Err, c.swapped ? "ortin4report: " + newName + ": прежнее считывание " + old.pathString()
                                           + " новее этого архива (файлы перепутаны местами?), выводится весь архив\n"
                                     : "ortin4report: " + newName + ": не перекрывается с " + old.pathString()
                                           + ", выводится весь архив\n");
        EXPECT_EQ(document.at("caption"), "Архив: файл " + newName);
        EXPECT_EQ(rows.size(), kRingRecords);
        return;
    }
    // No new records is a success too, told on the error stream, with the usual caption over an
    // empty list. When there are some, the error stream must stay empty.
    EXPECT_EQ(run.Err, *c.expectedNew == 0
                  ? "ortin4report: " + newName + ": новых записей после " + old.pathString() + " нет\n"
                  : std::string());
    EXPECT_EQ(document.at("caption"), "Архив: файл " + newName + "  новые записи после " + old.pathString());
    ASSERT_EQ(rows.size(), *c.expectedNew);
    // Newest first: the device's records from the last one written back, each with its slot.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // For 500 and then 800 records written, row 0 is record 799 and row 299 is record 500.
        const std::size_t k = c.currentWritten - 1 - i;
        const auto bytes = DeviceRecord(k).toBytes();
        EXPECT_EQ(rows[i].at("bytes").get<std::vector<std::uint8_t>>(), std::vector<std::uint8_t>(bytes.begin(), bytes.end()))
            << "row " << i;
        // The slot repeats every 992 records: record 1499 is in slot 507, at byte 4056.
        EXPECT_EQ(rows[i].at("offset").get<std::int32_t>(), static_cast<std::int32_t>(k % kRingRecords * kRecordBytes))
            << "row " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Readouts, Since, ::testing::ValuesIn(kCases), CaseName);

TEST(SinceRule, PrefersTheLongestRunOverAnEarlierShortOne)
{
    // The previous readout's newest record also turns up among the new records,
    // but only the run at the old end of the ring goes on with its older records.
    auto current = DeviceReadout(800);
    const auto previousBytes = DeviceReadout(500);
    const ArchiveRecord previousNewest = DeviceRecord(499);
    const auto raw = previousNewest.toBytes();
    // Overwrites record 790 with a copy of 499. Taking that copy for the junction would leave only
    // 791 to 799, 9 records, as new.
    std::copy(raw.begin(), raw.end(), current.begin() + static_cast<std::ptrdiff_t>(790 % kRingRecords * kRecordBytes));

    const auto overlap = FindOverlap(LoadArchiveBytes(previousBytes).Image, LoadArchiveBytes(current).Image);
    ASSERT_TRUE(overlap.has_value());
    EXPECT_EQ(overlap->NewRecords, 300U);
    // 992 slots less the 300 new ones: the run takes in the 500 shared records and also the 192
    // slots that neither readout has written yet.
    EXPECT_EQ(overlap->RunLength, 692U);
}

class SinceRun : public ::testing::Test {
protected:
    // Both counts are below 992, so neither ring has wrapped and record k sits in slot k.
    SinceRun() : previous_(DeviceReadout(500), "old.dat"), current_(DeviceReadout(800), "new.dat") {}
    TempArchiveFile previous_;
    TempArchiveFile current_;
};

TEST_F(SinceRun, ReportsTheNewRecordsAsATable)
{
    const CliRun run = RunWith({"--since", previous_.pathString(), current_.pathString()});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Err, "");
    std::vector<RecordRow> added;
    // The decrement belongs to the condition, so the body sees 799 first and 500 last: 300 rows,
    // newest first, and the unsigned counter never passes below zero.
    for (std::size_t k = 800; k-- > 500;)
        added.push_back({RingOffset::atByte(static_cast<std::int64_t>(k % kRingRecords * kRecordBytes)), DeviceRecord(k)});
    const ReportDocument expected{
        "Архив: файл " + current_.pathString() + "  новые записи после " + previous_.pathString(), added};
    EXPECT_EQ(run.Out, ReportText(expected));
}

TEST_F(SinceRun, SaysWhenNothingIsNew)
{
    // The same file on both sides gives a complete overlap with nothing after it. The status stays
    // 0, unlike an --entry selection that finds no events, which ends with 4.
    const CliRun run = RunWith({"--since", current_.pathString(), current_.pathString()});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Err, "ortin4report: " + current_.pathString() + ": новых записей после " + current_.pathString() + " нет\n");
    const ReportDocument expected{"Архив: файл " + current_.pathString() + "  новые записи после " + current_.pathString(), {}};
    EXPECT_EQ(run.Out, ReportText(expected));
}

TEST_F(SinceRun, ListsTheWholeArchiveWhenTheRingsDoNotOverlap)
{
    // After 5,000 records the ring holds 4008 to 4999, far beyond the 499 where the previous
    // readout ends.
    const TempArchiveFile later(DeviceReadout(5000), "later.dat");
    const CliRun whole = RunWith({later.pathString()});
    const CliRun run = RunWith({"--since", previous_.pathString(), later.pathString()});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Err, "ortin4report: " + later.pathString() + ": не перекрывается с " + previous_.pathString()
                           + ", выводится весь архив\n");
    EXPECT_EQ(run.Out, whole.Out);
}

TEST_F(SinceRun, EmptyPreviousArchiveMakesEverythingNew)
{
    // Only the write offset is set here. This previous archive gives the whole report with no
    // message, whereas the table's DeviceReadout(0) case expects the notice that the rings do not
    // overlap; the two kinds of empty ring must stay apart.
    const TempArchiveFile empty(ortin::test::ArchiveBuilder().writeOffset(255).bytes(), "empty.dat");
    const CliRun whole = RunWith({current_.pathString()});
    const CliRun run = RunWith({"--since", empty.pathString(), current_.pathString()});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(run.Out, whole.Out);
}

}  // namespace
}  // namespace ortin::cli::test
