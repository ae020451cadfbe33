#pragma once
// The archive file layout: a ring of 992 eight-byte event records followed by
// the device's 32-bit little-endian write position. Every number of the layout
// is named here once.

#include <cstddef>
#include <cstdint>
#include <span>

namespace ortin {

inline constexpr std::size_t kRecordBytes = 8;
inline constexpr std::size_t kRingRecords = 992;
inline constexpr std::size_t kRingBytes = kRecordBytes * kRingRecords;  // 7,936
inline constexpr std::size_t kWriteOffsetBytes = 4;
inline constexpr std::size_t kFileBytes = kRingBytes + kWriteOffsetBytes;  // 7,940
inline constexpr std::size_t kWriteOffsetAt = kRingBytes;

// WriteOffset equal to this whole 32-bit value (bytes FF 00 00 00) marks an empty archive.
inline constexpr std::int32_t kEmptyMarker = 255;
// A time or date byte holding this value has no value.
inline constexpr std::uint8_t kNoValue = 255;
// An event code of 255 marks a record that holds no valid event.
inline constexpr std::uint8_t kIncorrectEvent = 255;
// Event codes 0 to 4 are the events of an input: their entry number names it.
inline constexpr std::uint8_t kLastEntryEventCode = 4;
// Entry numbers 1 to this one are inputs; above it, function blocks numbered from 1.
inline constexpr std::uint8_t kLastPlainEntry = 192;
inline constexpr std::uint8_t kRelayOffCode = 50;
inline constexpr std::uint8_t kRelayOnCode = 51;

inline constexpr std::size_t kBlockRecords = 16;
inline constexpr int kBlockCount = static_cast<int>(kRingRecords / kBlockRecords);  // 62

// Little-endian 32-bit value at `offset`; bytes past the end of `bytes` read as zero,
// so a file cut short inside the write position gives the low bytes present.
std::uint32_t ReadLe32(std::span<const std::uint8_t> bytes, std::size_t offset);
// `value` written little-endian at `offset`, the way ReadLe32 reads it back; bytes that
// would lie past the end of `bytes` are left out.
void WriteLe32(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value);

}  // namespace ortin
