#pragma once
// A device that writes numbered records, read out whenever a test asks: the rings of
// a series of readouts, and the history they should give.

#include "archive_image.h"
#include "history_merge.h"

// Std
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace ortin::test {

// Record i of the device: an input event with a date-time of its own (a minute after
// record i - 1, from 01.03.24 00:00:00), so that no two records are alike; records
// listed in `incorrect` carry event code 255 and those in `blank` are all zero.
ArchiveRecord DeviceRecord(std::size_t i);

struct DeviceDamage {
    std::set<std::size_t> Blank;
    std::set<std::size_t> Incorrect;
};

// The device's records 0 .. count - 1 with their damage.
std::vector<ArchiveRecord> DeviceRecords(std::size_t count, const DeviceDamage& damage = {});

// The ring of the device after it wrote `count` records.
ArchiveImage DeviceRing(std::size_t count, const DeviceDamage& damage = {});
std::vector<std::uint8_t> DeviceFile(std::size_t count, const DeviceDamage& damage = {});

// The history that readouts taken after `counts` records (in the order taken) should
// give: the first readout's ring, then for each later readout the records written
// since the one before, or its whole ring after a gap when it has lost the newest
// record of the one before; blank records left out. Oldest first.
struct ExpectedHistory {
    std::vector<ArchiveRecord> Records;
    std::vector<history::JoinKind> Joins;  // per readout, in the order taken
};
ExpectedHistory HistoryOfReadouts(const std::vector<std::size_t>& counts, const DeviceDamage& damage = {});

// A folder removed with everything in it when this object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Writes `bytes` to `path`.
void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace ortin::test
