#pragma once
// How the readouts of one site make its history, without any store: what a readout
// brings after the one before it, and where a readout goes among the others.
//
// The history is the records of the site's readouts in the order they were taken,
// each record once: the first readout brings its whole ring, every later one the
// records that the ring overlap (ring_overlap.h) finds after the readout before it.
// A readout that does not overlap the one before it brings its whole ring after a
// gap: the device's ring went round in between, and events may be lost there.
// Blank slots are never part of the history; damaged records are, as they are.
//
// The order. Readouts may arrive in any order; each goes after the last readout it
// is not taken before (TakenBefore), so that a set of readouts of one device gives
// the same history in whatever order it is added.

#include "archive_image.h"
#include "ring_offset.h"
#include "ring_overlap.h"

// Std
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ortin::history {

// A readout as the merge sees it.
struct ReadoutRing {
    ArchiveImage Image;      // loaded, not empty
    std::string Sha256;      // of the file's bytes, lower-case hex
};

// How a readout joins the readout before it.
enum class JoinKind {
    First,       // no readout before it: its whole ring
    Continues,   // it overlaps the one before and brings the records written since
    NothingNew,  // it overlaps the one before and holds nothing newer
    Gap,         // no overlap: its whole ring, after a gap
};

// The word of a join, as the store keeps it and the outputs give it: "first",
// "continues", "nothing_new", "gap"; and the join a word names (Gap for any other).
std::string_view JoinKindWord(JoinKind kind);
JoinKind JoinKindOfWord(std::string_view word);

// One record of the history with the ring slot it was read from.
struct SlotRecord {
    RingOffset Slot;
    ArchiveRecord Record;
    friend bool operator==(const SlotRecord&, const SlotRecord&) = default;
};

struct Join {
    JoinKind Kind = JoinKind::First;
    std::vector<SlotRecord> NewRecords;  // oldest first, no blank slots
    friend bool operator==(const Join&, const Join&) = default;
};

// What `current` brings after `previous` (none: it is the first).
Join JoinAfter(const ArchiveImage* previous, const ArchiveImage& current);

// The date-time of the newest record of the ring that has a valid date and time, as
// "YYYY-MM-DDThh:mm:ss"; none when no record has one.
std::optional<std::string> NewestDateTime(const ArchiveImage& image);

// Whether `x` was taken before `other`:
//  - `other` overlaps `x` and holds records newer than x's newest: yes;
//  - `x` overlaps `other` and holds records newer than other's newest: no;
//  - both hold the same newest records: by SHA-256, so the order is still fixed;
//  - no overlap either way: by the date-time of each one's newest valid record (a
//    readout without one goes first), then by SHA-256.
bool TakenBefore(const ReadoutRing& x, const ReadoutRing& other);

// The place of `x` among `count` readouts in the order they were taken (positions 1
// to count, `ringAt` gives each one): the number of readouts it goes after, 0 to
// count. A readout newer than all others costs one comparison, any other about
// log2(count): the place is found by halves.
std::size_t PlaceAmong(const ReadoutRing& x, std::size_t count,
                       const std::function<const ReadoutRing&(std::size_t position)>& ringAt);

// A site's history worked out in memory from its readouts in the order they were
// added: each readout's place in the taken order and its join. The store keeps the
// same, readout by readout; its check compares the two.
struct MergedReadout {
    std::size_t Added = 0;  // index in the order of adding
    Join Joined;
};
std::vector<MergedReadout> MergeInMemory(const std::vector<ReadoutRing>& inAddedOrder);

}  // namespace ortin::history
