#pragma once
// A device that writes numbered records, read out whenever a test asks: the ring it
// holds after any number of records, with the damage a test gives it.

#include "archive_image.h"
#include "archive_record.h"

// Std
#include <cstdint>
#include <set>
#include <vector>

namespace ortin::test {

// Record k of the device: an input event (codes 0..3, entries 1..24) written a minute
// after record k - 1, from 00:00:00 on 01.03.24 with its seconds set to k % 60, so that
// no two records are alike and every one has a valid date and time, later than the one
// before it.
ArchiveRecord DeviceRecord(std::size_t k);

// Records the device wrote blank (all zero) or incorrect (event code 255): the same in
// every readout that still holds them.
struct DeviceDamage {
    std::set<std::size_t> Blank;
    std::set<std::size_t> Incorrect;
};

// The device's records 0 .. written - 1, with their damage.
std::vector<ArchiveRecord> DeviceRecords(std::size_t written, const DeviceDamage& damage = {});

// The ring of the device after it wrote `written` records (ArchiveImage::writeNext): the
// last 992 kept; blank slots and the write position 0 when it wrote none.
ArchiveImage DeviceRing(std::size_t written, const DeviceDamage& damage = {});
// The same as the bytes of a readout's file.
std::vector<std::uint8_t> DeviceReadout(std::size_t written, const DeviceDamage& damage = {});

}  // namespace ortin::test
