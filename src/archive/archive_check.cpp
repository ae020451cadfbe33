/*
 * Sums up the state of an archive file. Bytes go piece by piece into ArchiveCheckBuilder, which
 * hashes all of them and keeps the head; finish() then decodes the head and walks the ring from
 * newest to oldest, counting as it goes. Bytes in memory and files on disk share this path, so
 * equal content gives an equal summary. damaged() draws its verdict from the filled summary alone.
 */
#include "archive_check.h"

// lib
#include "archive_image.h"
#include "calendar_day.h"
#include "file_access.h"

// Std
#include <algorithm>
#include <array>
#include <tuple>
#include <vector>

namespace ortin {

namespace {

// Only a full set of three 255 bytes is excused: hours 255 with minutes 10 is out of range.
bool outOfRange(const ArchiveRecord& r)
{
    const bool dateValid = DateInRange(r) && IsCalendarDay(r.Day, r.Month, r.Year);
    return (!HasNoTime(r) && !TimeInRange(r)) || (!HasNoDate(r) && !dateValid);
}

// Ordered from year down to second, so that comparing tuples compares moments.
auto dateTimeKey(const ArchiveRecord& r) { return std::tuple(r.Year, r.Month, r.Day, r.Hours, r.Minutes, r.Seconds); }

bool writeOffsetInRange(std::int32_t value)
{
    return value == kEmptyMarker
        || (value >= 0 && value <= static_cast<std::int32_t>(kRingBytes) && value % static_cast<std::int32_t>(kRecordBytes) == 0);
}

}  // namespace

bool ArchiveCheck::damaged() const
{
    return FileBytes != kFileBytes || !WriteOffsetInRange
        || (!Empty && (IncorrectRecords > 0 || OutOfRangeRecords > 0 || BackwardsRecords > 0));
}

namespace {

// The summary from the file's first bytes (7,940 or fewer), its size and its hash.
ArchiveCheck checkContent(std::span<const std::uint8_t> head, std::uint64_t fileBytes, std::string sha256)
{
    ArchiveCheck check;
    check.Sha256 = std::move(sha256);
    check.FileBytes = fileBytes;
    const ArchiveImage image = ArchiveImage::fromFileBytes(head);
    check.WriteOffset = image.WriteOffset;
    check.WriteOffsetInRange = writeOffsetInRange(image.WriteOffset);
    check.Empty = image.isEmpty();
    // The counts stay zero and the dated records unset, as the walk is skipped.
    if (check.Empty)
        return check;

    const RingOffset newest = image.newestOffset();
    // The slot after the newest is the last one a first pass fills, so a record there means the
    // ring has come round.
    check.Wrapped = !IsBlankRecord(image.recordAt(newest.stepForward()));

    std::optional<ArchiveRecord> newerWithTime;
    WalkRingBack(image, newest, [&](RingOffset, const ArchiveRecord& record) {
        if (IsBlankRecord(record)) {
            ++check.BlankRecords;
            return;
        }
        // Returning here keeps the other bytes of an incorrect record out of the range and time
        // counts.
        if (IsIncorrectRecord(record)) {
            ++check.IncorrectRecords;
            return;
        }
        if (outOfRange(record))
            ++check.OutOfRangeRecords;
        if (DateTimeIsMoment(record)) {
            // The walk starts at the newest record, so the first moment met is kept as newest,
            // while the oldest is overwritten until the last one remains.
            if (!check.NewestDated)
                check.NewestDated = record;
            check.OldestDated = record;
            // Each moment is compared with its nearest newer one, not with the newest of all:
            // walking back over 10:00, 12:00, 11:00 counts one step backwards, at 12:00.
            if (newerWithTime && dateTimeKey(record) > dateTimeKey(*newerWithTime))
                ++check.BackwardsRecords;
            newerWithTime = record;
        }
    });
    return check;
}

}  // namespace

ArchiveCheck CheckArchiveBytes(std::span<const std::uint8_t> bytes)
{
    ArchiveCheckBuilder builder;
    builder.add(bytes);
    return builder.finish();
}

void ArchiveCheckBuilder::add(std::span<const std::uint8_t> piece)
{
    hash_.add(piece);
    head_.add(piece);
}

// The total counts the bytes past the head too, so a file of 10,000 bytes reports that size and is
// found damaged.
ArchiveCheck ArchiveCheckBuilder::finish() { return checkContent(head_.bytes(), head_.total(), hash_.hex()); }

CheckedFile CheckArchiveFile(const std::string& path)
{
    CheckedFile checked;
    InputFile file = InputFile::open(path, OpenMode::ReadOnly);
    ArchiveCheckBuilder builder;
    std::array<std::uint8_t, 65536> chunk;
    for (;;) {
        const std::size_t n = file.read(chunk);
        // Covers a failed open as well as a failed read, and comes before the test for zero bytes
        // so that a failure is not taken for the end of the file.
        if (!file.isOpen()) {
            checked.Failure = file.failure();
            return checked;
        }
        if (n == 0)
            break;
        builder.add(std::span<const std::uint8_t>(chunk.data(), n));
    }
    checked.Check = builder.finish();
    return checked;
}

}  // namespace ortin
