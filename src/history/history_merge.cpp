/*
 * Works out which records each readout adds to a site's history and where the readout belongs in
 * time. Both answers rest on FindOverlap: JoinAfter turns it into a join with its records,
 * TakenBefore into an order, which PlaceAmong searches. MergeInMemory places all the readouts
 * first and joins them afterwards, because a later arrival can change which readout stands before
 * another.
 */
#include "history_merge.h"

#include "record_texts.h"

namespace ortin::history {

namespace {

// The records of the ring oldest first, blank slots left out.
std::vector<SlotRecord> wholeRing(const ArchiveImage& image)
{
    std::vector<SlotRecord> records;
    records.reserve(kRingRecords);
    // The walk goes newest first from the newest slot; the oldest record is the one
    // visited last.
    WalkRingBack(image, image.newestOffset(), [&](RingOffset slot, const ArchiveRecord& record) {
        if (!IsBlankRecord(record))
            records.push_back(SlotRecord{slot, record});
    });
    std::reverse(records.begin(), records.end());
    return records;
}

// The `count` newest records oldest first, blank slots left out.
std::vector<SlotRecord> newestRecords(const ArchiveImage& image, std::size_t count)
{
    std::vector<SlotRecord> records;
    records.reserve(count);
    // The newest slot is one of the `count`, so 3 records start two steps back. The cast comes
    // before the subtraction so that a count of 0 gives -1 instead of wrapping; the loop then
    // reads nothing.
    RingOffset slot = image.newestOffset().stepBack(static_cast<std::int64_t>(count) - 1);
    for (std::size_t i = 0; i < count; ++i, slot = slot.stepForward()) {
        const ArchiveRecord record = image.recordAt(slot);
        if (!IsBlankRecord(record))
            records.push_back(SlotRecord{slot, record});
    }
    return records;
}

}  // namespace

std::string_view JoinKindWord(JoinKind kind)
{
    switch (kind) {
    case JoinKind::First:
        return "first";
    case JoinKind::Continues:
        return "continues";
    case JoinKind::NothingNew:
        return "nothing_new";
    case JoinKind::Gap:
        break;
    }
    return "gap";
}

JoinKind JoinKindOfWord(std::string_view word)
{
    // A new kind must be listed here too, or its word would read back as Gap.
    for (const JoinKind kind : {JoinKind::First, JoinKind::Continues, JoinKind::NothingNew}) {
        if (word == JoinKindWord(kind))
            return kind;
    }
    return JoinKind::Gap;
}

Join JoinAfter(const ArchiveImage* previous, const ArchiveImage& current)
{
    if (previous == nullptr)
        return Join{JoinKind::First, wholeRing(current)};
    const auto overlap = FindOverlap(*previous, current);
    if (!overlap)
        return Join{JoinKind::Gap, wholeRing(current)};
    Join join{JoinKind::Continues, newestRecords(current, overlap->NewRecords)};
    // Blank slots are already dropped, so an overlap whose newer slots are all blank also ends as
    // NothingNew.
    if (join.NewRecords.empty())
        join.Kind = JoinKind::NothingNew;
    return join;
}

std::optional<std::string> NewestDateTime(const ArchiveImage& image)
{
    std::optional<std::string> newest;
    WalkRingBack(image, image.newestOffset(), [&](RingOffset, const ArchiveRecord& record) {
        newest = IsoDateTime(record);
        // True asks for the next older record; the first valid date-time ends the walk.
        return !newest.has_value();
    });
    return newest;
}

bool TakenBefore(const ReadoutRing& x, const ReadoutRing& other)
{
    const auto otherAfterX = FindOverlap(x.Image, other.Image);
    if (otherAfterX && otherAfterX->NewRecords > 0)
        return true;
    const auto xAfterOther = FindOverlap(other.Image, x.Image);
    if (xAfterOther && xAfterOther->NewRecords > 0)
        return false;
    // An overlap that gets this far brings nothing new, so dates are skipped and the hash decides.
    if (!otherAfterX && !xAfterOther) {
        const auto xNewest = NewestDateTime(x.Image);
        const auto otherNewest = NewestDateTime(other.Image);
        if (xNewest != otherNewest)
            return xNewest < otherNewest;  // none orders first
    }
    // Equal hashes give false both ways, so a duplicate goes after its twin.
    return x.Sha256 < other.Sha256;
}

std::size_t PlaceAmong(const ReadoutRing& x, std::size_t count,
                       const std::function<const ReadoutRing&(std::size_t position)>& ringAt)
{
    // The count is tested first because positions start at 1 and ringAt(0) would name no readout.
    if (count == 0 || !TakenBefore(x, ringAt(count)))
        return count;
    // The first position x was taken before, by halves: the readouts stand in the order
    // taken, so it is taken before those from there on and after those before it.
    std::size_t low = 1;
    std::size_t high = count;
    // x is known to be before `high` throughout. With 5 readouts and x before the third: middle 3
    // sets high to 3, middle 2 sets low to 3, and the result is 2.
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (TakenBefore(x, ringAt(middle)))
            high = middle;
        else
            low = middle + 1;
    }
    return low - 1;
}

std::vector<MergedReadout> MergeInMemory(const std::vector<ReadoutRing>& inAddedOrder)
{
    // The taken order as indexes into inAddedOrder.
    std::vector<std::size_t> order;
    for (std::size_t added = 0; added < inAddedOrder.size(); ++added) {
        const std::size_t after = PlaceAmong(inAddedOrder[added], order.size(),
                                             [&](std::size_t position) -> const ReadoutRing& {
                                                 return inAddedOrder[order[position - 1]];
                                             });
        // With order {0, 1} and `after` 1, readout 2 goes in between: {0, 2, 1}.
        order.insert(order.begin() + static_cast<std::ptrdiff_t>(after), added);
    }
    std::vector<MergedReadout> merged;
    merged.reserve(order.size());
    const ArchiveImage* previous = nullptr;
    for (const std::size_t added : order) {
        merged.push_back(MergedReadout{added, JoinAfter(previous, inAddedOrder[added].Image)});
        // The pointer stays valid because inAddedOrder is not changed while the joins are made.
        previous = &inAddedOrder[added].Image;
    }
    return merged;
}

}  // namespace ortin::history
