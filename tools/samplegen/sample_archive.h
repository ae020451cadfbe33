#pragma once
// Invented but realistic archives for trying the program out: a device's event
// log over several days, with inputs going to warning and alarm and back, relays
// following the alarms, power cuts, module failures and restarts.

#include "archive_image.h"
#include "archive_layout.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace ortin::samplegen {

// The damage a sample carries unless told otherwise (see SampleConfig).
inline constexpr int kDefaultBlankSlots = 4;
inline constexpr int kDefaultIncorrectRecords = 1;

struct SampleConfig {
    // The same seed and settings always give the same bytes.
    std::uint32_t Seed = 1;
    // Records the device wrote, oldest first (0..1,000,000). More than 992 wraps the
    // ring, so the oldest ones are overwritten; fewer leaves the slots after them blank;
    // 0 gives an empty archive (the empty marker as write position).
    int Events = 1400;
    // The events are spread over about this many days from Start (1..3,650).
    int Days = 10;
    // Date of the first event; its year must lie in 2001..2099 (the records keep
    // the year within the century, 1..99), and the events must end before 2100.
    std::chrono::year_month_day Start{std::chrono::year{2024}, std::chrono::month{3}, std::chrono::day{11}};
    // Entry numbers 1..Inputs raise the input events (1..192).
    int Inputs = 24;
    // Relay numbers 1..Relays follow the alarms (0..255; 0: no relay events).
    int Relays = 8;
    // Records in the ring, besides the newest (which stays a real event), left all zero
    // as a power loss during a write leaves them. None: kDefaultBlankSlots, or as many
    // as there are such records when they are fewer.
    std::optional<int> BlankSlots;
    // Records in the ring, besides the newest and the blank ones, marked as holding no
    // valid event (event code 255). None: kDefaultIncorrectRecords, or as many as there
    // are such records when they are fewer.
    std::optional<int> IncorrectRecords;
};

// A setting out of range. Its message is Russian and names the option of
// ortin4samplegen that gives the setting ("--events: ...").
class SampleConfigError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Throws SampleConfigError naming the first setting out of range.
void CheckSampleConfig(const SampleConfig& config);

// The records a device with these settings writes, oldest first (config.Events of
// them, none marked blank or incorrect), each with the moment it was written in
// seconds from the start of the first day. With `spreadOver`, the moments are stretched
// or pressed evenly so that the last record falls that many seconds after the start,
// and each record's date and time are those of its moment. Throws SampleConfigError.
struct TimedRecord {
    std::int64_t At = 0;
    ArchiveRecord Record;
};
std::vector<TimedRecord> GenerateSampleEvents(const SampleConfig& config,
                                              std::optional<std::int64_t> spreadOver = std::nullopt);

// The ring of a device that has written `records` in order (ArchiveImage::writeNext):
// record i in slot i % 992, so that the last 992 are kept, and the write position after
// the last one; a ring of blank slots with the write position 0 when there are none.
ArchiveImage RingOfRecords(std::span<const ArchiveRecord> records);

// The 7,940 bytes of an archive file: the ring and the write position. The newest
// record is never made blank or incorrect. Throws SampleConfigError.
std::vector<std::uint8_t> GenerateSampleArchive(const SampleConfig& config);

}  // namespace ortin::samplegen
