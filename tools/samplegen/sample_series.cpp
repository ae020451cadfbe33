#include "sample_series.h"

// lib
#include "archive_layout.h"

// Std
#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <set>

namespace ortin::samplegen {

namespace {

constexpr std::int64_t kSecondsPerHour = 3600;
constexpr std::int64_t kSecondsPerDay = 24 * kSecondsPerHour;
constexpr int kMaxReadouts = 10'000;
constexpr int kMaxEveryHours = 24 * 365;
constexpr int kMaxEventsPerDay = 10'000;
constexpr int kPerThousand = 1000;

void requireRange(int value, int lo, int hi, const char* what)
{
    if (value < lo || value > hi)
        throw SampleConfigError(std::string(what) + " must lie in " + std::to_string(lo) + ".." + std::to_string(hi));
}

// Whole days, rounded up.
std::int64_t daysFor(std::int64_t seconds) { return (seconds + kSecondsPerDay - 1) / kSecondsPerDay; }

struct Schedule {
    std::vector<std::int64_t> ReadAt;  // seconds from the start of the first day
    std::int64_t Span = 0;
};

Schedule scheduleOf(const SeriesConfig& config)
{
    // A little more than a ring before the first readout, and a pause of more than
    // a ring: the device writes EventsPerDay a day.
    const std::int64_t ringSeconds = static_cast<std::int64_t>(kRingRecords) * kSecondsPerDay / config.EventsPerDay;
    const std::int64_t first = ringSeconds * 6 / 5;
    const std::int64_t every = config.EveryHours * kSecondsPerHour;
    Schedule schedule;
    std::int64_t at = first;
    for (int k = 1; k <= config.Readouts; ++k) {
        schedule.ReadAt.push_back(at);
        at += every;
        if (k == config.PauseAfter)
            at += ringSeconds * 3 / 2;
    }
    schedule.Span = schedule.ReadAt.back() + kSecondsPerHour;
    return schedule;
}

std::vector<std::uint8_t> fileBytesOf(const ArchiveImage& image)
{
    std::vector<std::uint8_t> bytes(image.Ring.begin(), image.Ring.end());
    const auto offset = static_cast<std::uint32_t>(image.WriteOffset);
    for (std::size_t b = 0; b < kWriteOffsetBytes; ++b)
        bytes.push_back(static_cast<std::uint8_t>(offset >> (8 * b)));
    return bytes;
}

}  // namespace

void CheckSeriesConfig(const SeriesConfig& config)
{
    requireRange(config.Readouts, 1, kMaxReadouts, "readouts");
    requireRange(config.EveryHours, 1, kMaxEveryHours, "hours between readouts");
    requireRange(config.EventsPerDay, 1, kMaxEventsPerDay, "events a day");
    requireRange(config.PauseAfter, 0, config.Readouts, "pause after readout");
    requireRange(config.BlankPerThousand, 0, kPerThousand / 10, "blank records per thousand");
    requireRange(config.IncorrectPerThousand, 0, kPerThousand / 10, "incorrect records per thousand");
}

std::vector<SeriesReadout> GenerateSampleSeries(const SeriesConfig& config)
{
    CheckSeriesConfig(config);
    const Schedule schedule = scheduleOf(config);
    SampleConfig device = config.Device;
    device.Days = static_cast<int>(daysFor(schedule.Span));
    device.Events = static_cast<int>(std::min<std::int64_t>(device.Days * std::int64_t{config.EventsPerDay}, 1'000'000));
    device.BlankSlots = 0;
    device.IncorrectRecords = 0;
    const std::vector<TimedRecord> events = GenerateSampleEvents(device);

    // How many records each readout finds written.
    std::vector<std::size_t> written;
    for (const std::int64_t at : schedule.ReadAt) {
        const auto upTo = std::upper_bound(events.begin(), events.end(), at,
                                           [](std::int64_t t, const TimedRecord& e) { return t < e.At; });
        written.push_back(static_cast<std::size_t>(upTo - events.begin()));
    }

    // Damage chosen once for the whole series, never on a readout's newest record.
    const std::set<std::size_t> newest = [&] {
        std::set<std::size_t> indexes;
        for (const std::size_t count : written)
            if (count > 0)
                indexes.insert(count - 1);
        return indexes;
    }();
    std::vector<ArchiveRecord> records;
    records.reserve(events.size());
    std::mt19937 damage(device.Seed ^ 0x5eed5u);
    for (std::size_t i = 0; i < events.size(); ++i) {
        ArchiveRecord record = events[i].Record;
        const auto draw = static_cast<int>(damage() % kPerThousand);
        if (newest.count(i) == 0) {
            if (draw < config.BlankPerThousand)
                record = ArchiveRecord{};
            else if (draw < config.BlankPerThousand + config.IncorrectPerThousand)
                record.EventCode = kIncorrectEvent;
        }
        records.push_back(record);
    }

    std::vector<SeriesReadout> readouts;
    const int width = config.Readouts < 100 ? 2 : config.Readouts < 1000 ? 3 : config.Readouts < 10000 ? 4 : 5;
    for (std::size_t k = 0; k < written.size(); ++k) {
        std::array<char, 32> name{};
        std::snprintf(name.data(), name.size(), "readout-%0*zu.dat", width, k + 1);
        const ArchiveImage ring = RingOfRecords(std::span(records.data(), written[k]));
        readouts.push_back(SeriesReadout{name.data(), fileBytesOf(ring)});
    }
    return readouts;
}

}  // namespace ortin::samplegen
