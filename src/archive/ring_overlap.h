#pragma once
// Lining up two readouts of the same device: which records of the new ring were
// written after the previous readout.
//
// The rule. Both rings are read newest first: R[0] is the record at the newest
// slot, R[1] the one a step back, and so on to R[991] (the slot at the write
// position), going round the ring. For every start j from 0 to 991 of the new ring
// N, the run at j is the number of records N[j], N[j+1], ... that equal, byte for
// byte, the previous ring's P[0], P[1], ..., stopping at the first difference or at
// N[991] (it does not go round again). A run made of blank records only proves
// nothing and counts as no run. The overlap is the start with the longest run;
// among runs of equal length the one nearest the newest record (smallest j) wins.
// The records added since the previous readout are N[0] .. N[j-1], newest first:
// none when j is 0 (the readouts hold the same newest records).
// No run at all means the rings do not overlap: the device has written a whole
// ring or more since, was cleared, or the files come from different devices.
//
// On a device that only appends, the previous records still in the ring sit at its
// oldest end in their old order, so the true overlap is a run that reaches N[991];
// the longest run finds it also when a record further back was damaged since.

#include "archive_image.h"

#include <array>
#include <cstddef>
#include <optional>

namespace ortin {

// A ring's records newest first, R[0] to R[991] as the rule above reads them.
using RingRecords = std::array<ArchiveRecord, kRingRecords>;

// The records of `image` newest first, from its newest slot a step back at a time
// round the ring.
RingRecords NewestFirstRecords(const ArchiveImage& image);

struct RingOverlap {
    std::size_t NewRecords = 0;  // j: how many of the new ring's newest records are new
    std::size_t RunLength = 0;   // how many records of the previous ring were found
};

// The overlap of `current` with `previous` by the rule above; none when they do
// not overlap. Both images must be loaded (not empty).
std::optional<RingOverlap> FindOverlap(const ArchiveImage& previous, const ArchiveImage& current);

}  // namespace ortin
