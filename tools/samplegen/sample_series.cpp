#include "sample_series.h"

// lib
#include "archive_layout.h"

// Std
#include <algorithm>
#include <random>
#include <set>
#include <string>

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
    int EventsPerDay = 0;              // what the device writes a day
};

// The readouts' moments for a device that writes `eventsPerDay` a day.
Schedule scheduleAt(const SeriesConfig& config, int eventsPerDay)
{
    // A little more than a ring before the first readout, and a pause of more than
    // a ring.
    const std::int64_t ringSeconds = static_cast<std::int64_t>(kRingRecords) * kSecondsPerDay / eventsPerDay;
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
    schedule.EventsPerDay = eventsPerDay;
    return schedule;
}

// The schedule at the rate the device keeps over the whole series: EventsPerDay, or as
// many a day as kMaxDeviceEvents allows over the series. A lower rate takes longer to
// fill a ring, which lengthens the series: the rate is lowered until it fits.
Schedule scheduleOf(const SeriesConfig& config)
{
    Schedule schedule = scheduleAt(config, config.EventsPerDay);
    // (A series longer than kMaxSeriesDays stays as it is: CheckSeriesConfig refuses it.)
    while (daysFor(schedule.Span) <= kMaxSeriesDays && daysFor(schedule.Span) * schedule.EventsPerDay > kMaxDeviceEvents)
        schedule = scheduleAt(config, static_cast<int>(kMaxDeviceEvents / daysFor(schedule.Span)));
    return schedule;
}

// The device's records spread evenly over the whole series, at the schedule's rate.
std::vector<TimedRecord> seriesEvents(const SeriesConfig& config, const Schedule& schedule)
{
    SampleConfig device = config.Device;
    const std::int64_t days = daysFor(schedule.Span);
    device.Days = static_cast<int>(std::min<std::int64_t>(days, kMaxDeviceDays));
    device.Events = static_cast<int>(std::min<std::int64_t>(days * schedule.EventsPerDay, kMaxDeviceEvents));
    device.BlankSlots = 0;
    device.IncorrectRecords = 0;
    return GenerateSampleEvents(device, schedule.Span);
}

// How much later than scheduled the first readout must be taken to find more than a
// ring's worth of records written; 0 when it finds them.
std::int64_t firstReadoutLate(const std::vector<TimedRecord>& events, const Schedule& schedule)
{
    if (events.size() <= kRingRecords)
        return 0;
    return std::max<std::int64_t>(0, events[kRingRecords].At - schedule.ReadAt.front());
}

void delayReadouts(Schedule& schedule, std::int64_t seconds)
{
    for (std::int64_t& at : schedule.ReadAt)
        at += seconds;
    schedule.Span += seconds;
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

int SeriesEventsPerDay(const SeriesConfig& config)
{
    CheckSeriesConfig(config);
    return scheduleOf(config).EventsPerDay;
}

std::vector<SeriesReadout> GenerateSampleSeries(const SeriesConfig& config)
{
    CheckSeriesConfig(config);
    Schedule schedule = scheduleOf(config);
    std::vector<TimedRecord> events = seriesEvents(config, schedule);
    // The device's first record falls some hours into the first day, which at a high
    // rate is a good part of a ring: then every readout waits as long, over records
    // made for the longer series, so that the first one holds a ring that has gone round.
    if (const std::int64_t late = firstReadoutLate(events, schedule); late > 0) {
        delayReadouts(schedule, late);
        events = seriesEvents(config, schedule);
        delayReadouts(schedule, firstReadoutLate(events, schedule));
    }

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
    std::mt19937 damage(config.Device.Seed ^ 0x5eed5u);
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
    // "readout-01.dat": the numbers as wide as the last one's, at least two digits.
    const std::size_t width = std::max<std::size_t>(2, std::to_string(written.size()).size());
    for (std::size_t k = 0; k < written.size(); ++k) {
        std::string number = std::to_string(k + 1);
        number.insert(0, width - number.size(), '0');
        const ArchiveImage ring = RingOfRecords(std::span(records.data(), written[k]));
        readouts.push_back(SeriesReadout{"readout-" + number + ".dat", ring.toFileBytes()});
    }
    return readouts;
}

}  // namespace ortin::samplegen
