#pragma once
// The in-memory archive: the ring and the device's write position, built from
// the bytes of an archive file.

#include "archive_layout.h"
#include "archive_record.h"
#include "ring_offset.h"

#include <array>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

namespace ortin {

struct ArchiveImage {
    std::array<std::uint8_t, kRingBytes> Ring{};
    std::int32_t WriteOffset = 0;

    // The image of a file's bytes. Bytes past 7,940 are ignored; a short file
    // reads as zero bytes past its end (blank slots, and the low bytes of the
    // write position that are present).
    static ArchiveImage fromFileBytes(std::span<const std::uint8_t> bytes);
    // The 7,940 bytes of the archive file that holds this image: the ring, then
    // WriteOffset as a little-endian 32-bit value (-1 gives FF FF FF FF).
    // fromFileBytes gives the image back.
    std::vector<std::uint8_t> toFileBytes() const;

    // WriteOffset is the empty marker 255 (as a whole 32-bit value).
    bool isEmpty() const { return WriteOffset == kEmptyMarker; }
    // The slot of the newest record (see RingOffset::newestFor).
    RingOffset newestOffset() const { return RingOffset::newestFor(WriteOffset); }

    ArchiveRecord recordAt(RingOffset slot) const
    {
        return ArchiveRecord::fromBytes(std::span<const std::uint8_t, kRecordBytes>(Ring.data() + slot.bytes(), kRecordBytes));
    }
    void setRecordAt(RingOffset slot, const ArchiveRecord& record);
    // Writes `record` as the device writes its next record: into the slot at the write
    // position (brought into the ring as RingOffset::atByte brings it), then moves the
    // write position to the slot after it, from the last slot round to 0. After k
    // records written into a new image, record k lies in slot k % 992 and the write
    // position is the offset of slot k % 992; the older records are overwritten.
    void writeNext(const ArchiveRecord& record);
};

// The ring walk: visits the 992 slots once each, from `start` towards older records and
// round the ring (newest first when `start` is the newest slot), as visit(slot, record).
// A visit that returns a bool stops the walk by returning false.
template <class Visit>
void WalkRingBack(const ArchiveImage& image, RingOffset start, Visit&& visit)
{
    RingOffset slot = start;
    for (std::size_t walked = 0; walked < kRingRecords; ++walked, slot = slot.stepBack()) {
        if constexpr (std::is_same_v<std::invoke_result_t<Visit&, RingOffset, const ArchiveRecord&>, bool>) {
            if (!visit(slot, image.recordAt(slot)))
                return;
        } else {
            visit(slot, image.recordAt(slot));
        }
    }
}

}  // namespace ortin
