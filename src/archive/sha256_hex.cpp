/*
 * Writes each byte as two lower-case hex digits, high half first: 0xA7 gives "a7", no bytes give
 * "".
 */
#include "sha256.h"

namespace ortin {

std::string HexOf(std::span<const std::uint8_t> digest)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * digest.size());
    for (const std::uint8_t byte : digest) {
        hex += kHex[byte >> 4];
        hex += kHex[byte & 0x0F];
    }
    return hex;
}

}  // namespace ortin
