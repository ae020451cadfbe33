#include "history_fixtures.h"

#include "sample_archive.h"

// Std
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace ortin::test {

ArchiveRecord DeviceRecord(std::size_t i)
{
    using namespace std::chrono;
    const sys_days start{year{2024} / March / 1};
    const auto minutes = static_cast<std::int64_t>(i);
    const sys_days day = start + days{minutes / (24 * 60)};
    const year_month_day date{day};
    const auto minuteOfDay = minutes % (24 * 60);
    ArchiveRecord record;
    record.EventCode = static_cast<std::uint8_t>(i % 4);
    record.EntryNumber = static_cast<std::uint8_t>(1 + i % 24);
    record.Seconds = static_cast<std::uint8_t>(i % 60);
    record.Minutes = static_cast<std::uint8_t>(minuteOfDay % 60);
    record.Hours = static_cast<std::uint8_t>(minuteOfDay / 60);
    record.Day = static_cast<std::uint8_t>(static_cast<unsigned>(date.day()));
    record.Month = static_cast<std::uint8_t>(static_cast<unsigned>(date.month()));
    record.Year = static_cast<std::uint8_t>(static_cast<int>(date.year()) % 100);
    return record;
}

std::vector<ArchiveRecord> DeviceRecords(std::size_t count, const DeviceDamage& damage)
{
    std::vector<ArchiveRecord> records;
    for (std::size_t i = 0; i < count; ++i) {
        ArchiveRecord record = DeviceRecord(i);
        if (damage.Blank.count(i) > 0)
            record = ArchiveRecord{};
        else if (damage.Incorrect.count(i) > 0)
            record.EventCode = kIncorrectEvent;
        records.push_back(record);
    }
    return records;
}

ArchiveImage DeviceRing(std::size_t count, const DeviceDamage& damage)
{
    return samplegen::RingOfRecords(DeviceRecords(count, damage));
}

std::vector<std::uint8_t> DeviceFile(std::size_t count, const DeviceDamage& damage)
{
    const ArchiveImage image = DeviceRing(count, damage);
    std::vector<std::uint8_t> bytes(image.Ring.begin(), image.Ring.end());
    const auto offset = static_cast<std::uint32_t>(image.WriteOffset);
    for (std::size_t b = 0; b < kWriteOffsetBytes; ++b)
        bytes.push_back(static_cast<std::uint8_t>(offset >> (8 * b)));
    return bytes;
}

ExpectedHistory HistoryOfReadouts(const std::vector<std::size_t>& counts, const DeviceDamage& damage)
{
    const std::size_t most = counts.empty() ? 0 : *std::max_element(counts.begin(), counts.end());
    const auto records = DeviceRecords(most, damage);
    ExpectedHistory expected;
    std::size_t previous = 0;
    for (std::size_t k = 0; k < counts.size(); ++k) {
        const std::size_t count = counts[k];
        const std::size_t oldestInRing = count > kRingRecords ? count - kRingRecords : 0;
        std::size_t from = oldestInRing;
        if (k == 0) {
            expected.Joins.push_back(history::JoinKind::First);
        } else if (previous - 1 >= oldestInRing) {
            // The newest record of the readout before is still in this ring.
            from = previous;
            expected.Joins.push_back(count == previous ? history::JoinKind::NothingNew : history::JoinKind::Continues);
        } else {
            expected.Joins.push_back(history::JoinKind::Gap);
        }
        for (std::size_t i = from; i < count; ++i) {
            if (!IsBlankRecord(records[i]))
                expected.Records.push_back(records[i]);
        }
        previous = count;
    }
    return expected;
}

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "ortin-history-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp");
    path_ = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code error;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, error);
    std::filesystem::remove_all(path_, error);
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

}  // namespace ortin::test
