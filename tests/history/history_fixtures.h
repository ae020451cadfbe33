#pragma once
// A device that writes numbered records, read out whenever a test asks: the rings of
// a series of readouts, and the history they should give. (The temporary folder and
// the files: test_files.h.)

#include "archive_image.h"
#include "device_log.h"
#include "history_merge.h"
#include "test_files.h"

// Std
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace ortin::test {

// The engines a store runs on; every case of the store runs on each.
enum class Engine { Sqlite, Postgres };
// "sqlite", "postgres": for the names of the cases.
inline std::string EngineName(Engine engine) { return engine == Engine::Sqlite ? "sqlite" : "postgres"; }

// The history that readouts taken after `counts` records (in the order taken) should
// give: the first readout's ring, then for each later readout the records written
// since the one before, or its whole ring after a gap when it has lost the newest
// record of the one before; blank records left out. Oldest first.
struct ExpectedHistory {
    std::vector<ArchiveRecord> Records;
    std::vector<history::JoinKind> Joins;  // per readout, in the order taken
};
ExpectedHistory HistoryOfReadouts(const std::vector<std::size_t>& counts, const DeviceDamage& damage = {});

// The readout's file bytes, by the name the history tests use.
inline std::vector<std::uint8_t> DeviceFile(std::size_t written, const DeviceDamage& damage = {})
{
    return DeviceReadout(written, damage);
}

}  // namespace ortin::test
