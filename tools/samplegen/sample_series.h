#pragma once
// A series of readouts of one invented device: the technician reads the archive out
// at regular intervals while the device goes on writing, so that neighbouring
// readouts share records, the ring goes round, and one long pause between two
// readouts leaves a gap in which events are lost.

#include "sample_archive.h"

// Std
#include <cstdint>
#include <string>
#include <vector>

namespace ortin::samplegen {

struct SeriesConfig {
    // Seed, Start, Inputs and Relays of the device; its Events and Days follow from the
    // settings below, its BlankSlots and IncorrectRecords are not used.
    SampleConfig Device;
    // Readouts taken, at least 1.
    int Readouts = 12;
    // Hours between two readouts.
    int EveryHours = 24;
    // Records the device writes a day, on average; fewer where the whole series would
    // hold more than a device writes (1,000,000): see SeriesEventsPerDay.
    int EventsPerDay = 150;
    // The readout after which the technician stays away long enough for the device to
    // write more than a whole ring, leaving a gap; 0: no such pause.
    int PauseAfter = 6;
    // Records out of a thousand written blank, and written incorrect (event code 255):
    // the same records stay damaged in every later readout.
    int BlankPerThousand = 2;
    int IncorrectPerThousand = 1;
};

struct SeriesReadout {
    std::string Name;                  // "readout-01.dat", numbered in the order taken
    std::vector<std::uint8_t> Bytes;   // the archive file
};

// Throws SampleConfigError naming the first setting out of range.
void CheckSeriesConfig(const SeriesConfig& config);

// The records a day the device of the series writes: EventsPerDay, or where the series
// would then hold more than 1,000,000 records, as many a day as fit into them. The
// readouts' times follow that rate, so that the first readout still holds a wrapped
// ring and the pause still leaves a gap. Throws SampleConfigError.
int SeriesEventsPerDay(const SeriesConfig& config);

// The readouts in the order they were taken. The first one is taken once the device
// has written more than a ring's worth of records (about a fifth more, or later where
// its first record came late in the first day), so every readout holds a wrapped ring;
// the newest record of a readout is never damaged. The same settings always
// give the same bytes. Throws SampleConfigError.
std::vector<SeriesReadout> GenerateSampleSeries(const SeriesConfig& config);

}  // namespace ortin::samplegen
