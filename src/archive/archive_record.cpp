/*
 * Judges the time, date and entry bytes of a record. The checks build on one another, from single
 * ranges up to a real moment of the calendar.
 */
#include "archive_record.h"

#include "calendar_day.h"

namespace ortin {

std::array<std::uint8_t, kRecordBytes> ArchiveRecord::toBytes() const
{
    // Must keep the order in which fromBytes reads, or records change on a round trip.
    return {EventCode, EntryNumber, Seconds, Minutes, Hours, Day, Month, Year};
}

bool TimeInRange(const ArchiveRecord& r) { return r.Hours <= 23 && r.Minutes <= 59 && r.Seconds <= 59; }

bool DateInRange(const ArchiveRecord& r)
{
    return r.Day >= 1 && r.Day <= 31 && r.Month >= 1 && r.Month <= 12 && r.Year >= 1 && r.Year <= 99;
}

bool DateTimeInRange(const ArchiveRecord& r) { return TimeInRange(r) && DateInRange(r); }

// The ranges are tested first, so IsCalendarDay is asked only about values within them.
bool DateTimeIsMoment(const ArchiveRecord& r) { return DateTimeInRange(r) && IsCalendarDay(r.Day, r.Month, r.Year); }

bool DateHasTwoDigitFields(const ArchiveRecord& r) { return r.Day <= 99 && r.Month <= 99 && r.Year <= 99; }

EntryRef EntryOf(const ArchiveRecord& record)
{
    // A blank record has event code 0, which would otherwise pass as an event of input 0.
    if (IsBlankRecord(record) || IsIncorrectRecord(record))
        return {};
    if (IsEntryEvent(record.EventCode)) {
        if (record.EntryNumber <= kLastPlainEntry)
            return {EntryKind::Input, record.EntryNumber};
        // Entry 193 becomes block 1 and entry 255 block 63.
        return {EntryKind::FunctionBlock, static_cast<std::uint8_t>(record.EntryNumber - kLastPlainEntry)};
    }
    if (IsRelayEvent(record.EventCode))
        return {EntryKind::Relay, record.EntryNumber};
    return {};
}

}  // namespace ortin
