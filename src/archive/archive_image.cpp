/*
 * Converts between the bytes of an archive file and the ring with its write position, and places
 * new records in the ring.
 */
#include "archive_image.h"

#include <algorithm>

namespace ortin {

ArchiveImage ArchiveImage::fromFileBytes(std::span<const std::uint8_t> bytes)
{
    ArchiveImage image;
    // The rest of the ring keeps the zeros it was created with, which read as blank slots.
    const std::size_t ringPart = std::min(bytes.size(), kRingBytes);
    std::copy_n(bytes.begin(), ringPart, image.Ring.begin());
    image.WriteOffset = static_cast<std::int32_t>(ReadLe32(bytes, kWriteOffsetAt));
    return image;
}

std::vector<std::uint8_t> ArchiveImage::toFileBytes() const
{
    std::vector<std::uint8_t> bytes(kFileBytes);
    std::copy(Ring.begin(), Ring.end(), bytes.begin());
    WriteLe32(bytes, kWriteOffsetAt, static_cast<std::uint32_t>(WriteOffset));
    return bytes;
}

void ArchiveImage::setRecordAt(RingOffset slot, const ArchiveRecord& record)
{
    const auto bytes = record.toBytes();
    std::copy(bytes.begin(), bytes.end(), Ring.begin() + slot.bytes());
}

void ArchiveImage::writeNext(const ArchiveRecord& record)
{
    const RingOffset slot = RingOffset::atByte(WriteOffset);
    setRecordAt(slot, record);
    // Taken from the slot, not by adding 8 to WriteOffset, so a position outside the ring is back
    // inside it after one write.
    WriteOffset = slot.stepForward().bytes();
}

}  // namespace ortin
