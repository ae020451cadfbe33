#pragma once
// A device that writes numbered records, read out whenever a test asks: the rings of
// a series of readouts, and the history they should give.

#include "archive_image.h"
#include "device_log.h"
#include "history_merge.h"

// Std
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace ortin::test {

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

// Writes `bytes` to `path`; throws when it cannot.
void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

// The readout's file bytes, by the name the history tests use.
inline std::vector<std::uint8_t> DeviceFile(std::size_t written, const DeviceDamage& damage = {})
{
    return DeviceReadout(written, damage);
}

}  // namespace ortin::test
