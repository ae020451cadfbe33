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
// The settings of one device's records (CheckSampleConfig's ranges), and the years a
// series may span so that its dates stay in the century.
constexpr std::int64_t kMaxDeviceDays = 3650;
constexpr std::int64_t kMaxDeviceEvents = 1'000'000;
constexpr std::int64_t kMaxSeriesDays = 20 * 365;

// "--option: <what> от lo до hi, а не value" unless lo <= value <= hi.
void requireRange(int value, int lo, int hi, const char* option, const char* what)
{
    if (value < lo || value > hi)
        throw SampleConfigError(std::string(option) + ": " + what + " от " + std::to_string(lo) + " до "
                                + std::to_string(hi) + ", а не " + std::to_string(value));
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

}  // namespace

void CheckSeriesConfig(const SeriesConfig& config)
{
    requireRange(config.Readouts, 1, kMaxReadouts, "--series", "число считываний должно быть");
    requireRange(config.EveryHours, 1, kMaxEveryHours, "--every", "число часов между считываниями должно быть");
    requireRange(config.EventsPerDay, 1, kMaxEventsPerDay, "--per-day", "число записей в сутки должно быть");
    requireRange(config.PauseAfter, 0, config.Readouts, "--pause-after", "номер считывания перед перерывом должен быть");
    const Schedule schedule = scheduleOf(config);
    if (daysFor(schedule.Span) > kMaxSeriesDays)
        throw SampleConfigError("--series, --every: серия должна уложиться в " + std::to_string(kMaxSeriesDays)
                                + " дней, а займет " + std::to_string(daysFor(schedule.Span)));
    requireRange(config.BlankPerThousand, 0, kPerThousand / 10, "--series", "пустых записей на тысячу может быть");
    requireRange(config.IncorrectPerThousand, 0, kPerThousand / 10, "--series",
                 "некорректных записей на тысячу может быть");
}

std::vector<SeriesReadout> GenerateSampleSeries(const SeriesConfig& config)
{
    CheckSeriesConfig(config);
    const Schedule schedule = scheduleOf(config);
    // The device's records spread evenly over the whole series, EventsPerDay a day.
    SampleConfig device = config.Device;
    const std::int64_t days = daysFor(schedule.Span);
    device.Days = static_cast<int>(std::min<std::int64_t>(days, kMaxDeviceDays));
    device.Events = static_cast<int>(std::min<std::int64_t>(days * config.EventsPerDay, kMaxDeviceEvents));
    device.BlankSlots = 0;
    device.IncorrectRecords = 0;
    const std::vector<TimedRecord> events = GenerateSampleEvents(device, schedule.Span);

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
        readouts.push_back(SeriesReadout{name.data(), ring.toFileBytes()});
    }
    return readouts;
}

}  // namespace ortin::samplegen
