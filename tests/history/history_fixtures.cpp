/*
 * Works out the expected history from the record counts alone, without reading a ring, by
 * following which record numbers each readout still holds and which of them are new.
 */
#include "history_fixtures.h"

// Std
#include <algorithm>

namespace ortin::test {

ExpectedHistory HistoryOfReadouts(const std::vector<std::size_t>& counts, const DeviceDamage& damage)
{
    // The largest count covers the records of all the readouts; max_element of an empty list must
    // not be dereferenced.
    const std::size_t most = counts.empty() ? 0 : *std::max_element(counts.begin(), counts.end());
    const auto records = DeviceRecords(most, damage);
    ExpectedHistory expected;
    std::size_t previous = 0;
    for (std::size_t k = 0; k < counts.size(); ++k) {
        const std::size_t count = counts[k];
        const std::size_t oldestInRing = count > kRingRecords ? count - kRingRecords : 0;
        std::size_t from = oldestInRing;
        // For {1200, 1400, 2600}, 1199 >= 408 continues from record 1200, then 1399 < 1608 is a
        // gap and the whole ring counts as new.
        if (k == 0) {
            expected.Joins.push_back(history::JoinKind::First);
        } else if (previous - 1 >= oldestInRing) {
            // The newest record of the readout before is still in this ring.
            from = previous;
            expected.Joins.push_back(count == previous ? history::JoinKind::NothingNew : history::JoinKind::Continues);
        } else {
            expected.Joins.push_back(history::JoinKind::Gap);
        }
        for (std::size_t i = from; i < count; ++i) {
            if (!IsBlankRecord(records[i]))
                expected.Records.push_back(records[i]);
        }
        previous = count;
    }
    return expected;
}

}  // namespace ortin::test
