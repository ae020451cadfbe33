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
    static ArchiveRecord fromBytes(std::span<const std::uint8_t, kRecordBytes> bytes)
    {
        return ArchiveRecord{bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7]};
    }
    std::array<std::uint8_t, kRecordBytes> toBytes() const;

    friend bool operator==(const ArchiveRecord&, const ArchiveRecord&) = default;
};

// A never-written slot: bytes 0 to 6 all zero; the year byte plays no part.
inline bool IsBlankRecord(const ArchiveRecord& record)
{
    return record.EventCode == 0 && record.EntryNumber == 0 && record.Seconds == 0 && record.Minutes == 0
        && record.Hours == 0 && record.Day == 0 && record.Month == 0;
}

// A record that holds no valid event: event code 255.
inline bool IsIncorrectRecord(const ArchiveRecord& record) { return record.EventCode == kIncorrectEvent; }

// Event codes 0 to 4 name an event of an entry (an input or a function block);
// 50 and 51 switch a relay.
inline bool IsEntryEvent(std::uint8_t eventCode) { return eventCode <= kLastEntryEventCode; }
inline bool IsRelayEvent(std::uint8_t eventCode) { return eventCode == kRelayOffCode || eventCode == kRelayOnCode; }

// The three time bytes, or the three date bytes, all 255: the record has no time, or no date.
inline bool HasNoTime(const ArchiveRecord& r)
{
    return r.Hours == kNoValue && r.Minutes == kNoValue && r.Seconds == kNoValue;
}
inline bool HasNoDate(const ArchiveRecord& r)
{
    return r.Day == kNoValue && r.Month == kNoValue && r.Year == kNoValue;
}

// Hours 0..23, minutes and seconds 0..59.
bool TimeInRange(const ArchiveRecord& record);
// Day 1..31, month 1..12, year 1..99.
bool DateInRange(const ArchiveRecord& record);
// Both of the above.
bool DateTimeInRange(const ArchiveRecord& record);
// Both of the above, and the date a day of the calendar (IsCalendarDay): not 31.04,
// not 29.02 of a year that is not a leap year. Only such a date-time is a moment.
bool DateTimeIsMoment(const ArchiveRecord& record);
// Day, month and year each 0..99, so each has a two-digit form.
bool DateHasTwoDigitFields(const ArchiveRecord& record);

// What the entry byte names for the record's event: an input (entries 1..192 of an
// entry-group event), a function block (entries 193..255 of one, numbered from 1),
// a relay (relay events), or nothing (every other event, blank and incorrect records).
enum class EntryKind { None, Input, FunctionBlock, Relay };
struct EntryRef {
    EntryKind Kind = EntryKind::None;
    std::uint8_t Number = 0;  // as the table shows it; 0 for None
};
EntryRef EntryOf(const ArchiveRecord& record);

}  // namespace ortin
