#pragma once
// One eight-byte event record, decoded byte by byte.

#include "archive_layout.h"

#include <array>
#include <cstdint>
#include <span>

namespace ortin {

struct ArchiveRecord {
    std::uint8_t EventCode = 0;
    std::uint8_t EntryNumber = 0;
    std::uint8_t Seconds = 0;
    std::uint8_t Minutes = 0;
    std::uint8_t Hours = 0;
    std::uint8_t Day = 0;
    std::uint8_t Month = 0;
    std::uint8_t Year = 0;

    // The record from its eight bytes in file order.
    static ArchiveRecord fromBytes(std::span<const std::uint8_t, kRecordBytes> bytes);
    std::array<std::uint8_t, kRecordBytes> toBytes() const;

    friend bool operator==(const ArchiveRecord&, const ArchiveRecord&) = default;
};

// A never-written slot: bytes 0 to 6 all zero; the year byte plays no part.
bool IsBlankRecord(const ArchiveRecord& record);

}  // namespace ortin
