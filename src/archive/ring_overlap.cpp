/*
 * Flattens both rings to newest-first arrays, then tries starts in the newer one against the head
 * of the older.
 */
#include "ring_overlap.h"

namespace ortin {

RingRecords NewestFirstRecords(const ArchiveImage& image)
{
    RingRecords records;
    std::size_t next = 0;
    WalkRingBack(image, image.newestOffset(), [&](RingOffset, const ArchiveRecord& record) { records[next++] = record; });
    return records;
}

std::optional<RingOverlap> FindOverlap(const ArchiveImage& previous, const ArchiveImage& current)
{
    const RingRecords older = NewestFirstRecords(previous);
    const RingRecords newer = NewestFirstRecords(current);

    std::optional<RingOverlap> best;
    // With a run of 900 at start 0 the loop ends at start 92, where 992 - 92 = 900 records are
    // left.
    for (std::size_t start = 0; start < kRingRecords; ++start) {
        // A run longer than what is left of the ring cannot beat the best one.
        if (best && kRingRecords - start <= best->RunLength)
            break;
        std::size_t run = 0;
        bool anyWritten = false;
        // This bound also covers older[run], because run never exceeds start + run.
        while (start + run < kRingRecords && newer[start + run] == older[run]) {
            anyWritten = anyWritten || !IsBlankRecord(older[run]);
            ++run;
        }
        // The strict comparison keeps the smaller start on a tie.
        if (run > 0 && anyWritten && (!best || run > best->RunLength))
            best = RingOverlap{start, run};
    }
    return best;
}

}  // namespace ortin
