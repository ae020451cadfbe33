#pragma once
// How the archive fuzz targets read their input: an archive file's bytes followed
// by the settings of what is done with it.
//
// Layout: the last two bytes give the archive's length (the last one its high byte),
// the archive's bytes come from the front, and the settings are read backwards from
// just before the length. A real archive file followed by a few settings bytes and
// its length makes a seed.

// lib
#include "archive_file.h"

// Std
#include <cstdint>
#include <span>
#include <string>

#include <fuzzer/FuzzedDataProvider.h>

namespace ortin::fuzz {

struct ArchiveInput {
    std::span<const std::uint8_t> Bytes;  // the archive file's bytes, 0 to 8,191 of them
    LoadResult Loaded;                    // the bytes loaded from memory
};

// The archive at the front of the input, loaded, and the settings after it. The
// archive's bytes are not copied: they stay in the input.
struct SplitInput {
    ArchiveInput Archive;
    FuzzedDataProvider Settings;
};
SplitInput SplitArchiveInput(const std::uint8_t* data, std::size_t size);

// Any slot of the ring.
RingOffset ConsumeSlot(FuzzedDataProvider& in);

// Half the time a small value 0..smallLast, else any 32-bit value.
std::int32_t ConsumeAnyOrSmall(FuzzedDataProvider& in, std::int32_t smallLast);

// Up to `longest` bytes of any value.
std::string ConsumeAnyText(FuzzedDataProvider& in, std::size_t longest);

// An entry number: that of a record of the archive, or any value.
std::int32_t ConsumeEntryNumber(FuzzedDataProvider& in, const LoadResult& loaded);

// A search date: the date of a record of the archive (so that searches can match),
// now and then with a tail that plays no part, or any bytes. `ofRecord` tells whether
// it is the two-digit date of a record, which a date search must find.
std::string ConsumeSearchDate(FuzzedDataProvider& in, const LoadResult& loaded, bool& ofRecord);

}  // namespace ortin::fuzz
