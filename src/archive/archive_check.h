#pragma once
// The integrity summary of an archive file (--check).
//
// Damage, precisely: the file is not 7,940 bytes long; or its write position is
// outside the design range (a multiple of 8 from 0 to 7,936, or 255 for an empty
// archive); or, in an archive that is not empty, at least one record is incorrect
// (event code 255), out of range, or runs backwards in time. Blank slots, a ring
// that has wrapped and unknown event codes are not damage.
//
// Out of range: a record, neither blank nor incorrect, whose time (hours 0..23,
// minutes and seconds 0..59) or date (day 1..31, month 1..12, year 1..99) holds a
// value outside those ranges, or whose date is no day of the calendar (30.02.24,
// 29.02.23; see calendar_day.h); a time or a date whose three bytes are all 255 has
// no value and is not out of range.
// Runs backwards: walking the ring from the newest record to the oldest over the
// records whose date-time is a moment (DateTimeIsMoment; the others are passed
// over), a record whose date-time is later than that of the nearest newer such
// record: the clock was set back, or the record is damaged.

#include "archive_file.h"
#include "file_access.h"
#include "sha256.h"

#include <cstddef>
#include <vector>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace ortin {

struct ArchiveCheck {
    std::string Sha256;              // of every byte of the file, lower-case hex
    std::uint64_t FileBytes = 0;
    std::int32_t WriteOffset = 0;    // as read (missing bytes of a short file are zero)
    bool WriteOffsetInRange = false;
    bool Empty = false;              // the write position is the empty marker
    bool Wrapped = false;            // the slot written next already holds a record
    // The counts and date-times below are taken only when the archive is not empty.
    std::size_t BlankRecords = 0;
    std::size_t IncorrectRecords = 0;
    std::size_t OutOfRangeRecords = 0;
    std::size_t BackwardsRecords = 0;
    // The newest and the oldest record, in ring order, whose date-time is a moment
    // (DateTimeIsMoment); none when there is no such record.
    std::optional<ArchiveRecord> NewestDated;
    std::optional<ArchiveRecord> OldestDated;

    bool damaged() const;
    bool operator==(const ArchiveCheck&) const = default;
};

// The summary of a file's bytes.
ArchiveCheck CheckArchiveBytes(std::span<const std::uint8_t> bytes);

// The summary built from the bytes of a file handed over in pieces, in order: a file
// of any size is hashed whole, and only its first 7,940 bytes are kept.
class ArchiveCheckBuilder {
public:
    void add(std::span<const std::uint8_t> piece);
    ArchiveCheck finish();

private:
    Sha256 hash_;
    FileHead head_;
};

struct CheckedFile {
    std::optional<ArchiveCheck> Check;  // none when the file could not be opened or read
    FileFailure Failure = FileFailure::None;
};

// The summary of the file at `path`, opened read-only and read in pieces.
CheckedFile CheckArchiveFile(const std::string& path);

}  // namespace ortin
