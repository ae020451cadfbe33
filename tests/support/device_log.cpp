/*
 * Computes each record from its number alone, applies the damage by number, and writes the records
 * in order into a ring. Readouts taken after different counts with the same damage therefore agree
 * on the records they share.
 */
#include "device_log.h"

#include "archive_layout.h"

// Std
#include <chrono>

namespace ortin::test {

ArchiveRecord DeviceRecord(std::size_t k)
{
    using namespace std::chrono;
    constexpr std::int64_t kMinutesPerDay = 24 * 60;
    const auto minutes = static_cast<std::int64_t>(k);
    // Record 1501 falls 1 day and 61 minutes after the start: 02.03.24, 01:01, with 1501 % 60 = 1
    // second.
    const year_month_day date{sys_days{year{2024} / March / 1} + days{minutes / kMinutesPerDay}};
    const auto minuteOfDay = minutes % kMinutesPerDay;
    ArchiveRecord record;
    record.EventCode = static_cast<std::uint8_t>(k % 4);
    record.EntryNumber = static_cast<std::uint8_t>(1 + k % 24);
    record.Seconds = static_cast<std::uint8_t>(k % 60);
    record.Minutes = static_cast<std::uint8_t>(minuteOfDay % 60);
    record.Hours = static_cast<std::uint8_t>(minuteOfDay / 60);
    record.Day = static_cast<std::uint8_t>(static_cast<unsigned>(date.day()));
    record.Month = static_cast<std::uint8_t>(static_cast<unsigned>(date.month()));
    record.Year = static_cast<std::uint8_t>(static_cast<int>(date.year()) % 100);
    return record;
}

std::vector<ArchiveRecord> DeviceRecords(std::size_t written, const DeviceDamage& damage)
{
    std::vector<ArchiveRecord> records;
    records.reserve(written);
    for (std::size_t k = 0; k < written; ++k) {
        ArchiveRecord record = DeviceRecord(k);
        // Blank wins when a number is in both sets. An incorrect record keeps its entry, date and
        // time.
        if (damage.Blank.count(k) > 0)
            record = ArchiveRecord{};
        else if (damage.Incorrect.count(k) > 0)
            record.EventCode = kIncorrectEvent;
        records.push_back(record);
    }
    return records;
}

ArchiveImage DeviceRing(std::size_t written, const DeviceDamage& damage)
{
    ArchiveImage ring;
    // Starts from record 0 so that the ring wraps by itself: after 1000 records, the first 8 have
    // been overwritten.
    for (const ArchiveRecord& record : DeviceRecords(written, damage))
        ring.writeNext(record);
    return ring;
}

std::vector<std::uint8_t> DeviceReadout(std::size_t written, const DeviceDamage& damage)
{
    return DeviceRing(written, damage).toFileBytes();
}

}  // namespace ortin::test
