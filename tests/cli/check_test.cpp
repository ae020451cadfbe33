// --check: the integrity summary and what counts as damage.

#include "archive_check.h"
#include "cli_fixtures.h"
#include "output_formats.h"

#include "record_texts.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

namespace ortin::cli::test {
namespace {

using ortin::test::ArchiveBuilder;
using ortin::test::CaseName;
using ortin::test::PrintTo;

// Overwrites one record in place without a bounds check, so the slot must lie within the bytes
// given.
void setRecord(std::vector<std::uint8_t>& bytes, std::size_t slot, const ArchiveRecord& record)
{
    const auto raw = record.toBytes();
    std::copy(raw.begin(), raw.end(), bytes.begin() + static_cast<std::ptrdiff_t>(slot * kRecordBytes));
}

std::vector<std::uint8_t> healthy() { return DeviceReadout(1500); }  // wrapped; newest record 1499 in slot 507

std::vector<std::uint8_t> withRecord(std::size_t slot, const std::function<void(ArchiveRecord&)>& change)
{
    auto bytes = healthy();
    // Slots 0 to 507 were written in the second round, so slot 300 holds record 1292; from slot
    // 508 on the slot number is the record number. Starting from the device's own record leaves
    // the other fields, and so the order among the neighbours, as they were.
    ArchiveRecord record = DeviceRecord(slot < 508 ? 992 + slot : slot);
    change(record);
    setRecord(bytes, slot, record);
    return bytes;
}

std::vector<std::uint8_t> withWriteOffset(std::int32_t value)
{
    auto bytes = healthy();
    // Unsigned, so that -1 becomes FF FF FF FF and the shifts are well defined. The low byte is
    // stored first: 4061 is 0FDD in hex and becomes DD 0F 00 00.
    const auto u = static_cast<std::uint32_t>(value);
    for (std::size_t i = 0; i < 4; ++i)
        bytes[kWriteOffsetAt + i] = static_cast<std::uint8_t>(u >> (8 * i));
    return bytes;
}

struct CheckCase {
    const char* name;
    // Called inside the test, so an archive is built only for the case that runs.
    std::function<std::vector<std::uint8_t>()> bytes;
    bool inRange;
    bool wrapped;
    std::size_t blank;
    std::size_t incorrect;
    std::size_t outOfRange;
    std::size_t backwards;
    // Does not follow from the counts alone: blank records are no damage, and a wrong file size is
    // damage with all counts at zero.
    bool damaged;
};

// With a wrong write position the ring is not read from its oldest record, so the step from record
// 1499 in slot 507 to record 508 in slot 508 lies inside the walk and counts as one step back.
// 7936, the ring's length, is still in range, and only that step makes it damage. The short file
// loses the top byte of the position, which is zero for 4064, so the position still reads right
// and the size alone is the damage.
const CheckCase kCases[] = {
    {"healthy_wrapped", healthy, true, true, 0, 0, 0, 0, false},
    {"healthy_young", [] { return DeviceReadout(100); }, true, false, 892, 0, 0, 0, false},
    {"write_offset_7936", [] { return withWriteOffset(7936); }, true, true, 0, 0, 0, 1, true},
    {"write_offset_not_a_slot", [] { return withWriteOffset(4061); }, false, true, 0, 0, 0, 1, true},
    {"write_offset_past_ring", [] { return withWriteOffset(8000); }, false, true, 0, 0, 0, 1, true},
    {"write_offset_minus_one", [] { return withWriteOffset(-1); }, false, true, 0, 0, 0, 1, true},
    {"short_file", [] { auto b = healthy(); b.resize(kFileBytes - 1); return b; }, true, true, 0, 0, 0, 0, true},
    {"long_file", [] { auto b = healthy(); b.push_back(0); return b; }, true, true, 0, 0, 0, 0, true},
    {"incorrect_record", [] { return withRecord(300, [](ArchiveRecord& r) { r.EventCode = 255; }); },
     true, true, 0, 1, 0, 0, true},
    {"hours_30", [] { return withRecord(300, [](ArchiveRecord& r) { r.Hours = 30; }); }, true, true, 0, 0, 1, 0, true},
    {"month_0", [] { return withRecord(300, [](ArchiveRecord& r) { r.Month = 0; }); }, true, true, 0, 0, 1, 0, true},
    {"no_day_of_the_calendar", [] { return withRecord(300, [](ArchiveRecord& r) { r.Day = 30; r.Month = 2; }); },
     true, true, 0, 0, 1, 0, true},
    {"no_time_no_date", [] {
         // 255 in all six fields means no time and no date, so the record is neither out of range
         // nor backwards.
         return withRecord(300, [](ArchiveRecord& r) { r.Hours = r.Minutes = r.Seconds = r.Day = r.Month = r.Year = 255; });
     }, true, true, 0, 0, 0, 0, false},
    {"clock_set_back", [] { return withRecord(300, [](ArchiveRecord& r) { r.Year = 19; }); }, true, true, 0, 0, 0, 1, true},
    {"blank_slot_inside", [] { return withRecord(300, [](ArchiveRecord& r) { r = ArchiveRecord{}; }); },
     true, true, 1, 0, 0, 0, false},
};

class Check : public ::testing::TestWithParam<CheckCase> {};

TEST_P(Check, CountsAndJudgesDamage)
{
    const CheckCase& c = GetParam();
    const ArchiveCheck check = CheckArchiveBytes(c.bytes());
    EXPECT_EQ(check.WriteOffsetInRange, c.inRange);
    EXPECT_EQ(check.Wrapped, c.wrapped);
    EXPECT_EQ(check.BlankRecords, c.blank);
    EXPECT_EQ(check.IncorrectRecords, c.incorrect);
    EXPECT_EQ(check.OutOfRangeRecords, c.outOfRange);
    EXPECT_EQ(check.BackwardsRecords, c.backwards);
    EXPECT_EQ(check.damaged(), c.damaged);
}

INSTANTIATE_TEST_SUITE_P(Archives, Check, ::testing::ValuesIn(kCases), CaseName);

TEST(CheckSummary, NamesTheNewestAndOldestRecordAndTheFile)
{
    const auto bytes = healthy();
    const ArchiveCheck check = CheckArchiveBytes(bytes);
    EXPECT_EQ(check.FileBytes, kFileBytes);
    // 1500 records fill the ring once and 1500 - 992 = 508 slots more, so slot 508 is written next
    // and still holds record 508, the oldest one kept.
    EXPECT_EQ(check.WriteOffset, 508 * 8);
    EXPECT_EQ(check.NewestDated, DeviceRecord(1499));
    EXPECT_EQ(check.OldestDated, DeviceRecord(508));
    // 32 bytes as hex digits.
    EXPECT_EQ(check.Sha256.size(), 64U);
}

// The newest and oldest records as a document's "datetime" gives them, and as the window shows them.
TEST(CheckSummary, GivesTheNewestAndOldestInIso8601)
{
    const ArchiveCheck check = CheckArchiveBytes(healthy());
    const auto json = nlohmann::json::parse(CheckJson("x.dat", check));
    // The optional is read without a check, so the device's records used here must be real
    // calendar moments.
    EXPECT_EQ(json.at("newest"), *IsoDateTime(DeviceRecord(1499)));
    EXPECT_EQ(json.at("oldest"), *IsoDateTime(DeviceRecord(508)));
    EXPECT_EQ(json.at("newest_text"), FormatRecordDateTime(DeviceRecord(1499)));
    EXPECT_EQ(json.at("oldest_text"), FormatRecordDateTime(DeviceRecord(508)));
    const std::string text = CheckSummaryText("x.dat", check);
    EXPECT_NE(text.find("Самая новая запись: " + *IsoDateTime(DeviceRecord(1499)) + " ("
                        + FormatRecordDateTime(DeviceRecord(1499)) + ")\n"),
              std::string::npos)
        << text;

    // A day that is not in the calendar is no moment: the record is out of range, not the newest.
    auto bytes = healthy();
    ArchiveRecord newest = DeviceRecord(1499);
    newest.Day = 31;
    newest.Month = 4;
    // Slot 507 is the newest one, so the impossible 31 April stands where the newest record is
    // looked for first.
    setRecord(bytes, 507, newest);
    const auto damaged = nlohmann::json::parse(CheckJson("x.dat", CheckArchiveBytes(bytes)));
    EXPECT_EQ(damaged.at("newest"), *IsoDateTime(DeviceRecord(1498)));
    EXPECT_EQ(damaged.at("out_of_range_records"), 1);
}

TEST(CheckSummary, HashesEveryByteWithSha256)
{
    const std::string abc = "abc";
    const ArchiveCheck check = CheckArchiveBytes(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(abc.data()), abc.size()));
    // The well-known SHA-256 test value for these three letters. The size alone makes such a file
    // damaged, but it is hashed all the same.
    EXPECT_EQ(check.Sha256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(check.FileBytes, 3U);
    EXPECT_TRUE(check.damaged());
}

TEST(CheckSummary, ReadsAFileOfAnySizeInPieces)
{
    for (const std::size_t size : {std::size_t{0}, kFileBytes, std::size_t{200000}}) {
        auto bytes = healthy();
        // Cuts the archive or extends it. The filler is not zero, so bytes that were skipped or
        // taken as zero would change the hash.
        bytes.resize(size, 0xA5);
        const ortin::test::TempArchiveFile file(bytes);
        const auto checked = CheckArchiveFile(file.pathString());
        ASSERT_TRUE(checked.Check.has_value()) << size;
        const auto& fromFile = checked.Check;
        const ArchiveCheck inMemory = CheckArchiveBytes(bytes);
        EXPECT_EQ(fromFile->Sha256, inMemory.Sha256) << size;
        EXPECT_EQ(fromFile->FileBytes, size);
        EXPECT_EQ(CheckSummaryText("x", *fromFile), CheckSummaryText("x", inMemory)) << size;
    }
    // A directory fails with a reason of its own and does not pass for a file of no bytes.
    EXPECT_EQ(CheckArchiveFile("/").Failure, FileFailure::IsDirectory);
}

TEST(CheckSummary, AnEmptyArchiveIsNotCountedButItsSizeIs)
{
    // Position 255 makes the archive count as empty. That is no damage, although 255 is not the
    // offset of a slot; one byte less in the file is.
    auto bytes = ArchiveBuilder().writeOffset(255).bytes();
    EXPECT_FALSE(CheckArchiveBytes(bytes).damaged());
    EXPECT_TRUE(CheckArchiveBytes(bytes).Empty);
    bytes.pop_back();
    EXPECT_TRUE(CheckArchiveBytes(bytes).damaged());
}

}  // namespace
}  // namespace ortin::cli::test
