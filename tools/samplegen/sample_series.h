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
    // Records the device writes a day, on average.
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

// The readouts in the order they were taken. The first one is taken once the device
// has written more than a ring's worth of records, so every readout holds a wrapped
// ring; the newest record of a readout is never damaged. The same settings always
// give the same bytes. Throws SampleConfigError.
std::vector<SeriesReadout> GenerateSampleSeries(const SeriesConfig& config);

}  // namespace ortin::samplegen
