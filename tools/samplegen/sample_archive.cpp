/*
 * Simulates a device that writes events over time and packs them into an archive ring, with a few
 * records damaged on purpose. Settings are checked first, then Device turns random draws into
 * timed events, recordOf gives each its calendar fields, and RingOfRecords lays them out in slots.
 * One Random serves the whole run: the damage is drawn after the events, so changing the damage
 * settings leaves the events as they were. GenerateSampleEvents stops before the ring and can
 * rescale the moments instead.
 */
#include "sample_archive.h"

// lib
#include "archive_image.h"
#include "archive_record.h"

// Std
#include <algorithm>
#include <random>

namespace ortin::samplegen {

namespace {

using namespace std::chrono;

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr int kMaxEvents = 1'000'000;
constexpr int kMaxDays = 3650;
// Ends just below kFirstFunctionBlockEntry, so an input and a function block never share an entry
// number.
constexpr int kMaxInputs = 192;
constexpr int kMaxRelays = 255;
constexpr int kFunctionBlocks = 6;  // entries 193..198, shown as "ФБ 1".."ФБ 6"
constexpr std::uint8_t kFirstFunctionBlockEntry = 193;
// Records keep only two digits of the year, so both limits stay within one century.
constexpr year kFirstYear{2001};
constexpr year kLastYear{2099};

// Event codes the generator writes.
enum Code : std::uint8_t {
    Normal = 0,
    Warning = 1,
    Alarm = 2,
    Indication = 3,
    FunctionBlockOn = 4,
    BlockOn = 5,
    BlockOff = 6,
    PowerOn = 7,
    FirstModuleFailure = 8,    // modules 0..7: codes 8..15
    Programming = 16,
    PowerOff = 20,
    Reconfiguration = 21,
    Interference = 29,
    WatchdogRestart = 31,
    SecondModuleFailure = 32,  // modules 8..15: codes 32..39
    RelayOff = 50,
    RelayOn = 51,
};

// Uniform draws from the engine's raw output, so that the bytes depend on the
// seed alone and not on the standard library's distributions.
class Random {
public:
    explicit Random(std::uint32_t seed) : engine_(seed) {}

    // 0..n-1, n > 0.
    int below(int n) { return static_cast<int>(engine_() % static_cast<std::uint32_t>(n)); }
    // lo..hi inclusive.
    std::int64_t between(std::int64_t lo, std::int64_t hi)
    {
        // Counts both ends: 1..5 has a width of 5, and lo equal to hi gives 1, so that value
        // always comes out. A range with hi = lo - 1 would divide by zero.
        const auto width = static_cast<std::uint64_t>(hi - lo + 1);
        const std::uint64_t draw = (static_cast<std::uint64_t>(engine_()) << 32) | engine_();
        return lo + static_cast<std::int64_t>(draw % width);
    }
    bool percent(int chance) { return below(100) < chance; }

private:
    std::mt19937 engine_;
};

// An event before it gets a calendar date. Entry stays 0 for events of the device as a whole, such
// as a power cut.
struct Event {
    std::int64_t At = 0;  // seconds from the start of the first day
    std::uint8_t Code = 0;
    std::uint8_t Entry = 0;
};

// The device's day: inputs change state, relays follow, the system reports itself.
class Device {
public:
    // Keeps references to both arguments, which must outlive the device. The state table has one
    // element more than there are inputs, so entry numbers from 1 index it directly and element 0
    // stays unused.
    Device(const SampleConfig& config, Random& random)
        : config_(config), random_(random), inputState_(static_cast<std::size_t>(config.Inputs) + 1, Normal)
    {
        // The first event falls in the morning of the first day.
        time_ = random_.between(6 * 3600, 10 * 3600);
    }

    std::vector<Event> run()
    {
        const auto wanted = static_cast<std::size_t>(config_.Events);
        // An incident writes about one and a half records.
        const std::int64_t span = config_.Days * kSecondsPerDay;
        const std::int64_t meanGap = std::max<std::int64_t>(1, span * 2 / (3 * std::max(1, config_.Events)));
        while (events_.size() < wanted) {
            incident();
            // At least one second passes between incidents; with a meanGap of 1 the range is 1..1.
            time_ += random_.between(1, 2 * meanGap - 1);
        }
        // An incident can write several records and overshoot: with 9 of 10 written, a power cut
        // brings 12, and the last two are cut off. Its sequence may thus end halfway.
        events_.resize(wanted);
        return events_;
    }

private:
    void write(std::uint8_t code, std::uint8_t entry = 0) { events_.push_back({time_, code, entry}); }
    // Moves the clock forward, never back, so events_ stays in order of time and its last element
    // is the latest.
    void wait(std::int64_t lo, std::int64_t hi) { time_ += random_.between(lo, hi); }

    std::uint8_t relayFor(int input) const
    {
        // Inputs share relays in turn: with 8 relays, inputs 1, 9 and 17 all use relay 1, and
        // input 24 uses relay 8. Relays must not be 0 here; relay() returns before that can
        // happen.
        return static_cast<std::uint8_t>(1 + (input - 1) % config_.Relays);
    }

    void incident()
    {
        // The limits are cumulative, so each kind's share in percent is the difference from the
        // limit before: 82 input changes, 10 function blocks, 2 module failures, 1 power cut, 2
        // switch-offs, 2 restarts or interference, 1 reprogramming.
        const int pick = random_.below(100);
        if (pick < 82)
            inputChange();
        else if (pick < 92)
            functionBlock();
        else if (pick < 94)
            moduleFailure();
        else if (pick < 95)
            powerCut();
        else if (pick < 97)
            blockSwitchedOff();
        else if (pick < 99)
            write(random_.percent(50) ? WatchdogRestart : Interference);
        else
            reprogramming();
    }

    void inputChange()
    {
        const int input = 1 + random_.below(config_.Inputs);
        // A reference, so the assignments below are remembered for this input's next change. The
        // stored state is also the event code written.
        auto& state = inputState_[static_cast<std::size_t>(input)];
        const auto entry = static_cast<std::uint8_t>(input);
        const int pick = random_.below(100);
        switch (state) {
        // From normal, 50 in 100 go to warning, 25 to alarm, 15 to indication and 10 to function
        // block on.
        case Normal:
            if (pick < 50)
                state = Warning;
            else if (pick < 75)
                state = Alarm;
            else if (pick < 90)
                state = Indication;
            else
                state = FunctionBlockOn;
            write(state, entry);
            if (state == Alarm)
                relay(RelayOn, input);
            break;
        case Warning:
            // A warning either grows into an alarm (60 in 100) or clears.
            state = pick < 60 ? Alarm : Normal;
            write(state, entry);
            if (state == Alarm)
                relay(RelayOn, input);
            break;
        case Alarm:
            state = Normal;
            write(state, entry);
            // relayFor() depends on the input alone, so this names the relay that was switched on
            // when the alarm began.
            relay(RelayOff, input);
            break;
        // Indication and FunctionBlockOn simply go back to normal, with no relay involved.
        default:
            state = Normal;
            write(state, entry);
            break;
        }
    }

    void relay(std::uint8_t code, int input)
    {
        if (config_.Relays == 0)
            return;
        // The relay answers 1 to 5 seconds after the input's record, so write() must come after
        // the wait.
        wait(1, 5);
        write(code, relayFor(input));
    }

    void functionBlock()
    {
        // Unlike inputs, blocks have no remembered state: the same event may come twice running
        // for one block.
        const auto entry = static_cast<std::uint8_t>(kFirstFunctionBlockEntry + random_.below(kFunctionBlocks));
        const int pick = random_.below(3);
        write(pick == 0 ? Indication : pick == 1 ? FunctionBlockOn : Normal, entry);
    }

    void moduleFailure()
    {
        const int module = random_.below(16);
        // The codes lie in two separate runs: module 3 gives 8 + 3 = 11, module 10 gives 32 + 10 -
        // 8 = 34.
        write(static_cast<std::uint8_t>(module < 8 ? FirstModuleFailure + module : SecondModuleFailure + module - 8));
    }

    void powerCut()
    {
        write(PowerOff);
        wait(60, 3600);
        write(PowerOn);
        wait(2, 20);
        write(BlockOn);
    }

    void blockSwitchedOff()
    {
        write(BlockOff);
        wait(300, 7200);
        write(BlockOn);
    }

    void reprogramming()
    {
        write(Programming);
        wait(10, 120);
        write(Reconfiguration);
    }

    const SampleConfig& config_;
    Random& random_;
    std::vector<std::uint8_t> inputState_;
    std::vector<Event> events_;
    std::int64_t time_ = 0;
};

// Splits the moment into whole days and the rest: At = 100000 is day 1 and second 13600, so with a
// start of 2024-03-11 the record reads 12 March, year 24, 03:46:40.
ArchiveRecord recordOf(const Event& event, sys_days start)
{
    const sys_days day = start + days{event.At / kSecondsPerDay};
    const year_month_day date{day};
    const std::int64_t second = event.At % kSecondsPerDay;
    ArchiveRecord r;
    r.EventCode = event.Code;
    r.EntryNumber = event.Entry;
    r.Seconds = static_cast<std::uint8_t>(second % 60);
    r.Minutes = static_cast<std::uint8_t>(second / 60 % 60);
    r.Hours = static_cast<std::uint8_t>(second / 3600);
    r.Day = static_cast<std::uint8_t>(static_cast<unsigned>(date.day()));
    r.Month = static_cast<std::uint8_t>(static_cast<unsigned>(date.month()));
    r.Year = static_cast<std::uint8_t>(static_cast<int>(date.year()) % 100);
    return r;
}

// "--option: <what> от lo до hi, а не value" unless lo <= value <= hi.
void requireRange(int value, int lo, int hi, const char* option, const char* what)
{
    if (value < lo || value > hi)
        throw SampleConfigError(std::string(option) + ": " + what + " от " + std::to_string(lo) + " до "
                                + std::to_string(hi) + ", а не " + std::to_string(value));
}

int recordsInRing(int events) { return std::min(events, static_cast<int>(kRingRecords)); }

// The records that may be damaged: those in the ring but the newest.
int markable(const SampleConfig& config) { return std::max(0, recordsInRing(config.Events) - 1); }

int blankSlots(const SampleConfig& config)
{
    return config.BlankSlots.value_or(std::min(kDefaultBlankSlots, markable(config)));
}

int incorrectRecords(const SampleConfig& config)
{
    // Blank slots are served first: 5 events leave 4 markable records, all 4 go blank by default,
    // and none remains to be incorrect. The clamp also covers an explicit blank count above what
    // is markable, where the difference is negative.
    return config.IncorrectRecords.value_or(
        std::clamp(markable(config) - blankSlots(config), 0, kDefaultIncorrectRecords));
}

}  // namespace

// The order matters: Days and the date are checked before the last day is computed from them, and
// the blank count before the incorrect one, whose upper limit subtracts it.
void CheckSampleConfig(const SampleConfig& config)
{
    requireRange(config.Events, 0, kMaxEvents, "--events", "число записей должно быть");
    requireRange(config.Days, 1, kMaxDays, "--days", "число дней должно быть");
    if (!config.Start.ok())
        throw SampleConfigError("--start: такой даты нет");
    if (config.Start.year() < kFirstYear)
        throw SampleConfigError("--start: первое событие должно быть не раньше 2001-01-01");
    // Incidents may run a little past the span; leave it room inside the century.
    const year_month_day lastDay{sys_days(config.Start) + days{2 * config.Days}};
    if (lastDay.year() > kLastYear)
        throw SampleConfigError("--start, --days: события должны закончиться до 2100 года");
    requireRange(config.Inputs, 1, kMaxInputs, "--inputs", "число входов должно быть");
    requireRange(config.Relays, 0, kMaxRelays, "--relays", "число реле должно быть");
    // The newest record stays a real event.
    requireRange(blankSlots(config), 0, markable(config), "--blank",
                 "пустых ячеек (кроме самой новой записи) может быть");
    requireRange(incorrectRecords(config), 0, markable(config) - blankSlots(config), "--incorrect",
                 "некорректных записей (кроме самой новой и пустых) может быть");
}

std::vector<TimedRecord> GenerateSampleEvents(const SampleConfig& config, std::optional<std::int64_t> spreadOver)
{
    CheckSampleConfig(config);
    std::vector<TimedRecord> records;
    if (config.Events == 0)
        return records;
    Random random(config.Seed);
    std::vector<Event> events = Device(config, random).run();
    if (spreadOver) {
        // Device's clock never goes back, so the last event has the largest moment and sets the
        // scale.
        const std::int64_t last = std::max<std::int64_t>(1, events.back().At);
        // Scaling keeps the order, though pressing may bring several events into one second. With
        // a last moment of 800000 and a spread of 400000, an event at 200000 moves to 100000.
        for (Event& event : events)
            event.At = static_cast<std::int64_t>(static_cast<double>(event.At) * static_cast<double>(*spreadOver)
                                                 / static_cast<double>(last));
    }
    const sys_days start{config.Start};
    // Dates are worked out only after the scaling, so the record and its At agree.
    for (const Event& event : events)
        records.push_back(TimedRecord{event.At, recordOf(event, start)});
    return records;
}

ArchiveImage RingOfRecords(std::span<const ArchiveRecord> records)
{
    ArchiveImage image;
    // Only the last ring's worth survives: the writing starts at the slot of the first of them.
    const std::size_t first = records.size() - std::min(records.size(), kRingRecords);
    // For 1400 records `first` is 408 and writing starts at slot 408; for 3000 it is 2008, which
    // is slot 24. After a full ring of 992 the position is back at that same slot.
    image.WriteOffset = static_cast<std::int32_t>(first % kRingRecords * kRecordBytes);
    for (const ArchiveRecord& record : records.subspan(first))
        image.writeNext(record);
    return image;
}

std::vector<std::uint8_t> GenerateSampleArchive(const SampleConfig& config)
{
    CheckSampleConfig(config);
    // The device's events, then the damage, drawn from one sequence of the seed.
    Random random(config.Seed);
    std::vector<ArchiveRecord> records;
    const sys_days start{config.Start};
    if (config.Events > 0) {
        for (const Event& event : Device(config, random).run())
            records.push_back(recordOf(event, start));
    }
    // Record i went to slot i % 992: in a wrapped ring the newer records overwrote the older.
    ArchiveImage image = RingOfRecords(records);
    if (records.empty()) {
        // RingOfRecords leaves position 0 for no records; the marker replaces it, and the damage
        // below is skipped as there is nothing to pick from.
        image.WriteOffset = kEmptyMarker;
        return image.toFileBytes();
    }

    // Damage a few records other than the newest: a partial shuffle picks them.
    const auto count = records.size();
    const std::size_t firstInRing = count - static_cast<std::size_t>(recordsInRing(config.Events));
    std::vector<std::size_t> candidates;
    // The bound i + 1 < count leaves out the newest record. With 1400 events i runs from 408 to
    // 1398, giving slots 408..991 and 0..406, while the newest sits in 407. At most 992
    // consecutive indexes are used, so no slot appears twice.
    for (std::size_t i = firstInRing; i + 1 < count; ++i)
        candidates.push_back(i % kRingRecords);
    const auto blank = static_cast<std::size_t>(blankSlots(config));
    const auto marked = blank + static_cast<std::size_t>(incorrectRecords(config));
    for (std::size_t k = 0; k < marked; ++k) {
        // Draws from the part not yet picked, so each slot is damaged at most once.
        // CheckSampleConfig keeps `marked` within the number of candidates, which keeps the
        // argument of below() above 0.
        const auto other = k + static_cast<std::size_t>(random.below(static_cast<int>(candidates.size() - k)));
        std::swap(candidates[k], candidates[other]);
        const RingOffset slot = RingOffset::atByte(static_cast<std::int64_t>(candidates[k] * kRecordBytes));
        ArchiveRecord damaged{};
        // The first `blank` picks stay all zero; the later ones keep their date, time and entry
        // number and lose only the event code. By default k = 0..3 are blank and k = 4 is
        // incorrect.
        if (k >= blank) {
            damaged = image.recordAt(slot);
            damaged.EventCode = kIncorrectEvent;
        }
        image.setRecordAt(slot, damaged);
    }
    return image.toFileBytes();
}

}  // namespace ortin::samplegen
