// The archive writer: the file bytes of an image, the device's order of writing, and
// the bytes put into a file.
#include "archive_builder.h"
#include "archive_image.h"
#include "archive_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace ortin {
namespace {

using test::PrintTo;
using test::ReadFileBytes;
using test::SlotRecord;
using test::TempArchiveFile;

// ---------------------------------------------------------------------------
// A 32-bit value in the file's byte order.

struct Le32Case {
    const char* name;
    std::uint32_t value;
    std::array<std::uint8_t, 4> bytes;
};

class Le32Test : public testing::TestWithParam<Le32Case> {};

// The value goes in at offset 1 of a buffer filled with 0xAA. The bytes on either side must stay
// 0xAA, which proves that exactly four bytes were written.
TEST_P(Le32Test, WrittenLowByteFirstAndReadBack)
{
    std::array<std::uint8_t, 6> bytes{0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    WriteLe32(bytes, 1, GetParam().value);
    const auto& b = GetParam().bytes;
    EXPECT_EQ(bytes, (std::array<std::uint8_t, 6>{0xAA, b[0], b[1], b[2], b[3], 0xAA}));
    EXPECT_EQ(ReadLe32(bytes, 1), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Values, Le32Test,
    testing::Values(Le32Case{"zero", 0, {0, 0, 0, 0}},
                    Le32Case{"empty_marker", 255, {0xFF, 0, 0, 0}},
                    Le32Case{"every_byte_its_own", 0x12345678, {0x78, 0x56, 0x34, 0x12}},
                    Le32Case{"minus_one", 0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF}}),
    test::CaseName);

// From offset 1 a three-byte buffer has room for two bytes, so only the low ones, 0x78 and 0x56,
// are written. Reading back takes the missing high bytes as 0 and gives 0x5678.
TEST(WriteLe32, LeavesOutTheBytesPastTheEnd)
{
    std::array<std::uint8_t, 3> bytes{};
    WriteLe32(bytes, 1, 0x12345678);
    EXPECT_EQ(bytes, (std::array<std::uint8_t, 3>{0, 0x78, 0x56}));
    EXPECT_EQ(ReadLe32(bytes, 1), 0x5678U);
}

// ---------------------------------------------------------------------------
// The file of an image.

struct WriteOffsetCase {
    // A write position and the four bytes it must become at the end of the file.
    const char* name;
    std::int32_t writeOffset;
    std::array<std::uint8_t, 4> bytes;
};

class ToFileBytesTest : public testing::TestWithParam<WriteOffsetCase> {};

TEST_P(ToFileBytesTest, RingThenWritePositionAndBackAgain)
{
    // Only the first and the last slot are filled, so a record put in the wrong place would show
    // up among the zero bytes between them, 8 to 7927.
    ArchiveImage image;
    image.setRecordAt(RingOffset::atByte(0), SlotRecord(0));
    image.setRecordAt(RingOffset::atByte(7928), SlotRecord(991));
    image.WriteOffset = GetParam().writeOffset;

    const std::vector<std::uint8_t> bytes = image.toFileBytes();
    ASSERT_EQ(bytes.size(), kFileBytes);
    const auto first = SlotRecord(0).toBytes();
    const auto last = SlotRecord(991).toBytes();
    EXPECT_TRUE(std::equal(first.begin(), first.end(), bytes.begin()));
    EXPECT_TRUE(std::equal(last.begin(), last.end(), bytes.begin() + 7928));
    EXPECT_TRUE(std::all_of(bytes.begin() + 8, bytes.begin() + 7928, [](std::uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::equal(GetParam().bytes.begin(), GetParam().bytes.end(), bytes.begin() + 7936));

    // Reading the bytes back must give the same ring and the same position, including -1 and 9000:
    // a position outside the ring is kept as it is, not brought into range.
    const ArchiveImage back = ArchiveImage::fromFileBytes(bytes);
    EXPECT_EQ(back.Ring, image.Ring);
    EXPECT_EQ(back.WriteOffset, image.WriteOffset);
}

// The bytes are the position with its low byte first: 7928 is 0x1EF8 and gives F8 1E, and 9000 is
// 0x2328 and gives 28 23.
INSTANTIATE_TEST_SUITE_P(
    WriteOffsets, ToFileBytesTest,
    testing::Values(WriteOffsetCase{"slot_0", 0, {0, 0, 0, 0}},
                    WriteOffsetCase{"last_slot", 7928, {0xF8, 0x1E, 0, 0}},
                    WriteOffsetCase{"empty_marker", kEmptyMarker, {0xFF, 0, 0, 0}},
                    WriteOffsetCase{"minus_one", -1, {0xFF, 0xFF, 0xFF, 0xFF}},
                    WriteOffsetCase{"past_the_ring", 9000, {0x28, 0x23, 0, 0}}),
    test::CaseName);

// ---------------------------------------------------------------------------
// The device's order: record k into slot k % 992, the write position on the slot after
// the newest.

struct WrittenCase {
    // The expected position is written % 992 * 8. For 2500 records that is 516 * 8 = 4128, and for
    // 992 it is back at 0.
    const char* name;
    std::size_t written;
    std::int32_t writeOffset;
};

class WriteNextTest : public testing::TestWithParam<WrittenCase> {};

TEST_P(WriteNextTest, KeepsTheNewestRecordsRoundTheRing)
{
    const std::size_t written = GetParam().written;
    ArchiveImage image;
    for (std::size_t k = 0; k < written; ++k)
        image.writeNext(SlotRecord(k));

    EXPECT_EQ(image.WriteOffset, GetParam().writeOffset);
    // The last record written has the number written - 1, so a row needs at least one record; with
    // 0 the unsigned subtraction would wrap round.
    EXPECT_EQ(image.recordAt(image.newestOffset()), SlotRecord(written - 1));
    // Older records are overwritten once the ring is full. After 2500 writes the loop checks
    // records 1508 to 2499; record 1508, the oldest one kept, is in slot 516, just where the write
    // position points.
    const std::size_t kept = std::min(written, kRingRecords);
    for (std::size_t k = written - kept; k < written; ++k)
        ASSERT_EQ(image.recordAt(RingOffset::atByte(static_cast<std::int64_t>(k % kRingRecords * kRecordBytes))),
                  SlotRecord(k))
            << "record " << k;
    // This loop runs only while the ring is not yet full. After one write it checks slots 1 to
    // 991, after 991 writes just slot 991, and from 992 on nothing.
    for (std::size_t slot = written; slot < kRingRecords; ++slot)
        ASSERT_TRUE(IsBlankRecord(image.recordAt(RingOffset::atByte(static_cast<std::int64_t>(slot * kRecordBytes)))))
            << "slot " << slot;
}

INSTANTIATE_TEST_SUITE_P(Counts, WriteNextTest,
                         testing::Values(WrittenCase{"one", 1, 8},
                                         WrittenCase{"all_but_the_last_slot", 991, 7928},
                                         WrittenCase{"exactly_full", 992, 0},
                                         WrittenCase{"one_past_full", 993, 8},
                                         WrittenCase{"wrapped_twice", 2500, 4128}),
                         test::CaseName);

// ---------------------------------------------------------------------------
// Into a file.

TEST(WriteArchiveFile, ReplacesALongerFileWhole)
{
    // The old file has 9000 bytes and the new one 7940. If the writer did not cut the old file,
    // 1060 bytes of 0x55 would stay at the end and the comparison would fail. The Cyrillic folder
    // and file name also take the path through its UTF-8 form.
    const TempArchiveFile file(std::vector<std::uint8_t>(9000, 0x55), "архивы/старый.dat");
    const std::vector<std::uint8_t> bytes = test::ArchiveBuilder().fillAll().writeOffset(16).bytes();
    ASSERT_TRUE(WriteArchiveFile(file.pathString(), bytes));
    EXPECT_EQ(ReadFileBytes(file.pathString()), bytes);
}

// The writer reports failure by its result and does not make a missing folder on the way. The
// temporary file only supplies a folder that exists.
TEST(WriteArchiveFile, FailsWhereNoFileCanBeMade)
{
    const TempArchiveFile file({});
    const std::vector<std::uint8_t> bytes(kFileBytes);
    EXPECT_FALSE(WriteArchiveFile(Utf8OfPath(file.path().parent_path() / "no-such-folder" / "a.dat"), bytes));
    EXPECT_FALSE(WriteArchiveFile(Utf8OfPath(file.path().parent_path()), bytes));  // a folder
    EXPECT_FALSE(WriteArchiveFile("", bytes));
}

}  // namespace
}  // namespace ortin
