#include "archive_record.h"

namespace ortin {

ArchiveRecord ArchiveRecord::fromBytes(std::span<const std::uint8_t, kRecordBytes> bytes)
{
    return ArchiveRecord{bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7]};
}

std::array<std::uint8_t, kRecordBytes> ArchiveRecord::toBytes() const
{
    return {EventCode, EntryNumber, Seconds, Minutes, Hours, Day, Month, Year};
}

bool IsBlankRecord(const ArchiveRecord& record)
{
    return record.EventCode == 0 && record.EntryNumber == 0 && record.Seconds == 0 && record.Minutes == 0
        && record.Hours == 0 && record.Day == 0 && record.Month == 0;
}

}  // namespace ortin
