#pragma once
// A slot position in the ring: the byte offset of a record, always a multiple
// of 8 from 0 to 7,928. Steps wrap round the ring, so no caller does its own
// "- 8" and wrap check.

#include "archive_layout.h"

#include <compare>
#include <cstdint>

namespace ortin {

class RingOffset {
public:
    constexpr RingOffset() = default;

    // The slot at `bytes`, which must be a multiple of 8 inside the ring;
    // anything else is brought into the ring (rounded down, reduced modulo 7,936).
    static constexpr RingOffset atByte(std::int64_t bytes)
    {
        constexpr auto ring = static_cast<std::int64_t>(kRingBytes);
        constexpr auto record = static_cast<std::int64_t>(kRecordBytes);
        std::int64_t reduced = bytes % ring;
        if (reduced < 0)
            reduced += ring;
        RingOffset slot;
        slot.bytes_ = static_cast<std::int32_t>(reduced - reduced % record);
        return slot;
    }

    // The slot of the newest record for the device's write position `writeOffset`
    // (the slot written next). A negative value puts the newest record in the last
    // slot; any other value is rounded down to a slot and reduced into the ring
    // first, then the newest record is the slot before it: 0 gives 7,928, 8 gives 0.
    static constexpr RingOffset newestFor(std::int32_t writeOffset)
    {
        if (writeOffset < 0)
            return atByte(static_cast<std::int64_t>(kRingBytes - kRecordBytes));
        return atByte(writeOffset).stepBack();
    }

    constexpr std::int32_t bytes() const { return bytes_; }
    constexpr std::size_t slotIndex() const { return static_cast<std::size_t>(bytes_) / kRecordBytes; }

    // One record older; below 0 wraps to the last slot.
    constexpr RingOffset stepBack(std::int64_t steps = 1) const
    {
        return atByte(bytes_ - steps * static_cast<std::int64_t>(kRecordBytes));
    }
    // One record newer; past the last slot wraps to 0.
    constexpr RingOffset stepForward(std::int64_t steps = 1) const
    {
        return atByte(bytes_ + steps * static_cast<std::int64_t>(kRecordBytes));
    }

    friend constexpr auto operator<=>(RingOffset, RingOffset) = default;

private:
    std::int32_t bytes_ = 0;
};

}  // namespace ortin
