/*
 * Moves 32-bit values one byte at a time, so the result does not depend on the machine's byte
 * order or on alignment.
 */
#include "archive_layout.h"

namespace ortin {

std::uint32_t ReadLe32(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < sizeof value; ++i) {
        const std::size_t at = offset + i;
        // With only the bytes FF 01 present the value is 255 + 256 = 511.
        if (at < bytes.size())
            value |= static_cast<std::uint32_t>(bytes[at]) << (8 * i);
    }
    return value;
}

void WriteLe32(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value)
{
    for (std::size_t i = 0; i < sizeof value; ++i) {
        const std::size_t at = offset + i;
        if (at < bytes.size())
            bytes[at] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

}  // namespace ortin
