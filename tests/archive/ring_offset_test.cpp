/*
 * Checks the arithmetic of byte offsets in a ring of 992 slots of 8 bytes, 7936 bytes in all. The
 * newest record lies one slot before the write offset, and steps forward or back wrap at the ends.
 * The tests cover stray write offsets first, then single and multiple steps, then a full turn
 * round the ring.
 */
#include "archive_builder.h"
#include "ring_offset.h"

#include <gtest/gtest.h>

#include <set>

namespace ortin {
namespace {

using test::PrintTo;

struct NewestCase {
    const char* name;
    std::int32_t writeOffset;
    std::int32_t newest;
};

class NewestOffsetTest : public testing::TestWithParam<NewestCase> {};

TEST_P(NewestOffsetTest, FollowsTheWrapRule)
{
    EXPECT_EQ(RingOffset::newestFor(GetParam().writeOffset).bytes(), GetParam().newest);
}

// Negative offsets count as 0. Others are reduced modulo 7936 and rounded down to a multiple of 8,
// then one slot is taken off: 4005 gives 4000, then 3992; INT32_MAX leaves 2047, gives 2040, then
// 2032.
INSTANTIATE_TEST_SUITE_P(
    WriteOffsets, NewestOffsetTest,
    testing::Values(NewestCase{"zero_puts_newest_in_last_slot", 0, 7928},
                    NewestCase{"eight_puts_newest_in_slot_0", 8, 0},
                    NewestCase{"design_maximum", 7936, 7928},
                    NewestCase{"middle", 4000, 3992},
                    NewestCase{"one_to_seven_round_down_to_zero", 7, 7928},
                    NewestCase{"not_a_multiple_rounds_down", 4005, 3992},
                    NewestCase{"minus_one", -1, 7928},
                    NewestCase{"most_negative", INT32_MIN, 7928},
                    NewestCase{"above_ring_reduced", 7944, 0},
                    NewestCase{"far_above_ring_reduced", 7936 * 3 + 16, 8},
                    NewestCase{"largest", INT32_MAX, 2032}),
    test::CaseName);

TEST(RingOffset, StepsWrapAtBothEnds)
{
    EXPECT_EQ(RingOffset::atByte(0).stepBack().bytes(), 7928);
    EXPECT_EQ(RingOffset::atByte(7928).stepForward().bytes(), 0);
    // 32 slots of 8 bytes are 256 bytes.
    EXPECT_EQ(RingOffset::atByte(16).stepForward(32).bytes(), 16 + 256);
    EXPECT_EQ(RingOffset::atByte(16).stepBack(992).bytes(), 16);
}

TEST(RingOffset, StepsBackRoundTheRingVisitEverySlotOnce)
{
    const RingOffset newest = RingOffset::newestFor(800);
    std::set<std::int32_t> seen;
    RingOffset at = newest;
    // The set drops duplicates, so 992 entries after 992 steps prove that no slot came twice.
    for (int i = 0; i < 992; ++i) {
        seen.insert(at.bytes());
        at = at.stepBack();
    }
    EXPECT_EQ(seen.size(), 992u);
    EXPECT_EQ(at, newest);
    EXPECT_EQ(newest.stepBack(991).bytes(), 800);  // the last slot visited is the one written next
}

}  // namespace
}  // namespace ortin
