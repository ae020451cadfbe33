/*
 * Checks how an archive file is loaded into an image, and which outcome is given when that fails
 * or the archive is empty. Most tests build the file's bytes with ArchiveBuilder, put them into a
 * temporary file and load it by its path; the marker tests load straight from the builder. The
 * numbers rest on the file's layout: 992 records of 8 bytes make a ring of 7936 bytes, and a
 * 4-byte write position follows, low byte first. The newest record is in the slot before the write
 * position, going round from slot 0 to slot 991.
 */
#include "archive_builder.h"
#include "archive_file.h"
#include "special_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>


namespace ortin {
namespace {

using test::PrintTo;

using test::ArchiveBuilder;
using test::ReadFileBytes;
using test::SlotRecord;
using test::TempArchiveFile;

TEST(LoadArchive, EmptyNameIsNoFileName)
{
    EXPECT_EQ(LoadArchive("").Outcome, LoadOutcome::NoFileName);
}

TEST(LoadArchive, MissingFileCannotOpen)
{
    EXPECT_EQ(LoadArchive("/nonexistent/dir/archive.dat").Outcome, LoadOutcome::CannotOpen);
}

TEST(LoadArchive, DirectoryAndDeviceCannotOpen)
{
    EXPECT_EQ(LoadArchive(std::filesystem::temp_directory_path().string()).Outcome, LoadOutcome::CannotOpen);
    EXPECT_EQ(LoadArchive(test::DevicePath()).Outcome, LoadOutcome::CannotOpen);
}

// On POSIX systems a plain open of a pipe for reading waits until someone opens it for writing.
// Nobody does here, so a loader that waited would hang this test.
TEST(LoadArchive, NamedPipeCannotOpenWithoutWaiting)
{
    // The file's content does not matter; it is there for its temporary folder, in which the pipe
    // is made.
    TempArchiveFile file({});
    const test::NamedPipe pipe(file.path().parent_path());
    EXPECT_EQ(LoadArchive(pipe.path()).Outcome, LoadOutcome::CannotOpen);
}

TEST(LoadArchive, ReadsRingAndWriteOffset)
{
    TempArchiveFile file(ArchiveBuilder().fillAll().writeOffset(8).bytes());
    const LoadResult r = LoadArchive(file.pathString());
    ASSERT_EQ(r.Outcome, LoadOutcome::Loaded);
    EXPECT_EQ(r.Image.WriteOffset, 8);
    EXPECT_EQ(r.Image.newestOffset().bytes(), 0);
    // Byte 7928 is the start of the last slot, 991 * 8, so the ring was read to its end.
    EXPECT_EQ(r.Image.recordAt(RingOffset::atByte(7928)), SlotRecord(991));
}

TEST(LoadArchive, NeverWritesTheFile)
{
    const auto bytes = ArchiveBuilder().fillAll().writeOffset(8).bytes();
    TempArchiveFile file(bytes);
    // The time is taken before the load, since writing the same bytes back would leave the content
    // equal and show only in the time.
    const auto before = std::filesystem::last_write_time(file.path());
    ASSERT_EQ(LoadArchive(file.pathString()).Outcome, LoadOutcome::Loaded);
    EXPECT_EQ(ReadFileBytes(file.pathString()), bytes);
    EXPECT_EQ(std::filesystem::last_write_time(file.path()), before);
}

struct SizeCase {
    const char* name;
    std::size_t size;
    LoadOutcome outcome;
    std::int32_t writeOffset;
};

class FileSizeTest : public testing::TestWithParam<SizeCase> {};

// The file holds a full ring with write position 0x000001FF (511) ... cut to `size` bytes.
TEST_P(FileSizeTest, WritePositionFromTheBytesPresent)
{
    auto bytes = ArchiveBuilder().fillAll().writeOffsetBytes(0xFF, 0x01, 0x00, 0x00).bytes();
    // Sizes under 7940 cut the file, and the filler 0x5A appears only in the 9000-byte row, past
    // the write position, where it must be ignored. Missing bytes count as 0: with 7937 bytes only
    // 0xFF is left of the position, which reads as 255, the empty marker, while with 7939 bytes
    // 0xFF 0x01 0x00 still reads as 511.
    bytes.resize(GetParam().size, 0x5A);
    TempArchiveFile file(bytes);
    const LoadResult r = LoadArchive(file.pathString());
    EXPECT_EQ(r.Outcome, GetParam().outcome);
    EXPECT_EQ(r.Image.WriteOffset, GetParam().writeOffset);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, FileSizeTest,
    testing::Values(SizeCase{"empty_file", 0, LoadOutcome::Loaded, 0},
                    SizeCase{"one_byte", 1, LoadOutcome::Loaded, 0},
                    SizeCase{"ring_only", 7936, LoadOutcome::Loaded, 0},
                    SizeCase{"low_byte_only_is_the_empty_marker", 7937, LoadOutcome::Empty, 255},
                    SizeCase{"three_bytes", 7939, LoadOutcome::Loaded, 511},
                    SizeCase{"exact", 7940, LoadOutcome::Loaded, 511},
                    SizeCase{"longer_ignored", 9000, LoadOutcome::Loaded, 511}),
    test::CaseName);

TEST(LoadArchive, ShortFileReadsAsBlankSlots)
{
    auto bytes = ArchiveBuilder().fillAll().bytes();
    // 80 bytes hold ten records, slots 0 to 9. Byte 72 is thus the last record present and byte 80
    // the first blank one. The write position is cut off as well and reads as 0, so the newest
    // slot is the last one, at 7928.
    bytes.resize(80);
    TempArchiveFile file(bytes);
    const LoadResult r = LoadArchive(file.pathString());
    ASSERT_EQ(r.Outcome, LoadOutcome::Loaded);
    EXPECT_EQ(r.Image.recordAt(RingOffset::atByte(72)), SlotRecord(9));
    EXPECT_TRUE(IsBlankRecord(r.Image.recordAt(RingOffset::atByte(80))));
    EXPECT_EQ(r.Image.newestOffset().bytes(), 7928);
}

// One write position as its four file bytes. The newest offset is compared only for a loaded
// archive, so its value in the empty row has no effect.
struct MarkerCase {
    const char* name;
    std::array<std::uint8_t, 4> bytes;
    LoadOutcome outcome;
    std::int32_t newest;
};

class WriteOffsetMarkerTest : public testing::TestWithParam<MarkerCase> {};

TEST_P(WriteOffsetMarkerTest, EmptyOnlyForTheWhole255)
{
    const auto& b = GetParam().bytes;
    const LoadResult r = ArchiveBuilder().fillAll().writeOffsetBytes(b[0], b[1], b[2], b[3]).loaded();
    EXPECT_EQ(r.Outcome, GetParam().outcome);
    if (r.Outcome == LoadOutcome::Loaded) {
        EXPECT_EQ(r.Image.newestOffset().bytes(), GetParam().newest);
    }
}

// The marker is the whole value 255, not a low byte of 0xFF. The bytes FF 01 00 00 make 511, which
// lies in the slot at 504, so the newest record is at 496. Both negative positions give the last
// slot, 7928.
INSTANTIATE_TEST_SUITE_P(
    Markers, WriteOffsetMarkerTest,
    testing::Values(MarkerCase{"ff_00_00_00_empty", {0xFF, 0, 0, 0}, LoadOutcome::Empty, 0},
                    MarkerCase{"ff_ff_ff_ff_minus_one", {0xFF, 0xFF, 0xFF, 0xFF}, LoadOutcome::Loaded, 7928},
                    MarkerCase{"ff_01_00_00", {0xFF, 0x01, 0, 0}, LoadOutcome::Loaded, 496},
                    MarkerCase{"ff_00_00_80_negative", {0xFF, 0, 0, 0x80}, LoadOutcome::Loaded, 7928}),
    test::CaseName);

// The year is the last field, and a record with nothing else set is still blank. A 1 in the field
// before it is enough to make the record count.
TEST(ArchiveRecord, BlankIgnoresTheYear)
{
    EXPECT_TRUE(IsBlankRecord(ArchiveRecord{0, 0, 0, 0, 0, 0, 0, 18}));
    EXPECT_FALSE(IsBlankRecord(ArchiveRecord{0, 0, 0, 0, 0, 0, 1, 0}));
    EXPECT_FALSE(IsBlankRecord(ArchiveRecord{0, 0, 0, 0, 0, 1, 1, 0}));
}

}  // namespace
}  // namespace ortin
