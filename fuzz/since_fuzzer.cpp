// Fuzz target: two readouts for --since. The first 7,940 bytes are the previous
// readout, the rest the new one (each read as a file of those bytes). The overlap
// found must be a real run of the previous ring's newest records inside the new
// ring, no shorter than the run at any other start tried, and the nearest to the
// newest record among equals.

#include "fuzz_checks.h"

// lib
#include "archive_file.h"
#include "ring_overlap.h"

// Std
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace {

using namespace ortin;
using ortin::fuzz::Require;

// The run at `start` by the rule, and whether it holds a written record.
std::size_t runAt(const RingRecords& newer, const RingRecords& older, std::size_t start, bool& anyWritten)
{
    std::size_t run = 0;
    anyWritten = false;
    while (start + run < kRingRecords && newer[start + run] == older[run]) {
        anyWritten = anyWritten || !IsBlankRecord(older[run]);
        ++run;
    }
    return run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    const std::size_t split = std::min(size, kFileBytes);
    const ArchiveImage previous = LoadArchiveBytes(bytes.first(split)).Image;
    const ArchiveImage current = LoadArchiveBytes(bytes.subspan(split)).Image;

    const auto overlap = FindOverlap(previous, current);
    const RingRecords older = NewestFirstRecords(previous);
    const RingRecords newer = NewestFirstRecords(current);

    // The longest run among the starts tried: the first 64 and 32 more spread by the
    // input (every start would make a ring of blank records cost a million comparisons).
    std::vector<std::size_t> starts;
    for (std::size_t start = 0; start < 64; ++start)
        starts.push_back(start);
    for (std::size_t k = 0; k < 32 && size > 0; ++k)
        starts.push_back((k * 31 + data[k % size] * 7) % kRingRecords);
    if (overlap)
        starts.push_back(overlap->NewRecords);
    std::sort(starts.begin(), starts.end());
    std::size_t bestStart = 0;
    std::size_t bestRun = 0;
    for (const std::size_t start : starts) {
        bool anyWritten = false;
        const std::size_t run = runAt(newer, older, start, anyWritten);
        if (anyWritten && run > bestRun) {
            bestRun = run;
            bestStart = start;
        }
    }
    if (!overlap) {
        Require(bestRun == 0, "no overlap: no start tried holds a run with a written record");
        return 0;
    }
    Require(overlap->NewRecords < kRingRecords, "fewer new records than the ring holds");
    Require(overlap->NewRecords + overlap->RunLength <= kRingRecords, "the run stays inside the ring");
    Require(overlap->RunLength == bestRun, "the run found is the longest of those tried");
    Require(overlap->NewRecords == bestStart, "among equal runs the one nearest the newest record");
    for (std::size_t i = 0; i < overlap->RunLength; ++i)
        Require(newer[overlap->NewRecords + i] == older[i], "the run is the previous ring's newest records");
    return 0;
}
