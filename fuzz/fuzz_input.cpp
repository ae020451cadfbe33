/*
 * Cuts a fuzz input into an archive and its settings, then draws view settings from the rest. The
 * split runs first, and the draws share one provider that each of them shortens, so their order
 * decides which bytes a setting gets.
 */
#include "fuzz_input.h"

// lib
#include "entry_input.h"
#include "record_texts.h"

// Std
#include <algorithm>

namespace ortin::fuzz {

namespace {

constexpr std::size_t kLongestArchive = 8191;  // a little longer than a file: the tail is ignored
constexpr std::size_t kDateTail = 1;

}  // namespace

SplitInput SplitArchiveInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const auto length = in.ConsumeIntegralInRange<std::size_t>(0, kLongestArchive);
    // Nothing has been taken from the front yet: what remains is data[0, remaining).
    const std::size_t remaining = in.remaining_bytes();
    // An input shorter than the drawn length goes wholly to the archive: with 10 bytes and a
    // length of 5000, the archive gets 8 and the settings none.
    const std::size_t archiveLength = std::min(length, remaining);
    const std::span<const std::uint8_t> archive(data, archiveLength);
    return {{archive, LoadArchiveBytes(archive)}, FuzzedDataProvider(data + archiveLength, remaining - archiveLength)};
}

RingOffset ConsumeSlot(FuzzedDataProvider& in)
{
    const auto slot = in.ConsumeIntegralInRange<std::size_t>(0, kRingRecords - 1);
    // Scaling by the record size keeps the offset on a record boundary.
    return RingOffset::atByte(static_cast<std::int64_t>(slot * kRecordBytes));
}

std::int32_t ConsumeAnyOrSmall(FuzzedDataProvider& in, std::int32_t smallLast)
{
    return in.ConsumeBool() ? in.ConsumeIntegralInRange<std::int32_t>(0, smallLast) : in.ConsumeIntegral<std::int32_t>();
}

std::string ConsumeAnyText(FuzzedDataProvider& in, std::size_t longest)
{
    std::string text(in.ConsumeIntegralInRange<std::size_t>(0, longest), '\0');
    // Once the input runs out, the remaining characters become zero bytes, but the drawn length
    // stays.
    for (auto& c : text)
        c = static_cast<char>(in.ConsumeIntegral<std::uint8_t>());
    return text;
}

std::int32_t ConsumeEntryNumber(FuzzedDataProvider& in, const LoadResult& loaded)
{
    if (in.ConsumeBool())
        return loaded.Image.recordAt(ConsumeSlot(in)).EntryNumber;
    return ConsumeAnyOrSmall(in, kLastEntryNumber + 1);  // 0 and 256 just outside
}

std::string ConsumeSearchDate(FuzzedDataProvider& in, const LoadResult& loaded, bool& ofRecord)
{
    ofRecord = in.ConsumeBool();
    if (!ofRecord)
        return ConsumeAnyText(in, 10);
    const ArchiveRecord r = loaded.Image.recordAt(ConsumeSlot(in));
    std::string date = TwoDigitForm(r.Day) + '.' + TwoDigitForm(r.Month) + '.' + TwoDigitForm(r.Year);
    if (in.ConsumeBool())
        date += ConsumeAnyText(in, kDateTail);
    // A field above 99 has no two-digit form, so such a date is not promised to match; an added
    // tail leaves the flag alone.
    ofRecord = r.Day <= 99 && r.Month <= 99 && r.Year <= 99;
    return date;
}

}  // namespace ortin::fuzz
