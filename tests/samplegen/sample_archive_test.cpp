// lib
#include "archive_builder.h"
#include "archive_file.h"
#include "record_texts.h"
#include "sample_archive.h"

// Std
#include <chrono>
#include <fstream>
#include <iterator>
#include <set>

#include <gtest/gtest.h>

namespace ortin::samplegen {
namespace {

using test::CaseName;
using test::PrintTo;
using test::ReadFileBytes;

// Takes the settings by value; without an argument it gives the archive of the defaults.
std::vector<std::uint8_t> generated(SampleConfig config = {}) { return GenerateSampleArchive(config); }

// Goes through the program's own loader, so the tests see the sample as a reader of the file
// would.
LoadResult loadedSample(const SampleConfig& config = {}) { return LoadArchiveBytes(generated(config)); }

// Only the event code decides; the other fields may hold anything.
bool isIncorrect(const ArchiveRecord& r) { return r.EventCode == kIncorrectEvent; }

// Seconds since 2000-01-01 of a record's time and date.
std::int64_t secondsOf(const ArchiveRecord& r)
{
    namespace chr = std::chrono;
    // The record keeps two digits of the year, so 18 becomes 2018. sys_days counts from
    // 1970-01-01, but the callers only compare the results or divide them into whole days, so the
    // starting point does not matter to them.
    const chr::sys_days date{chr::year{2000 + r.Year} / chr::month{r.Month} / chr::day{r.Day}};
    return date.time_since_epoch().count() * 86400LL + r.Hours * 3600LL + r.Minutes * 60LL + r.Seconds;
}

// Walking back from the newest record, the records of events (not blank, not
// incorrect) never get newer, and every one has a valid time and date.
void expectTimeRunsBackwards(const LoadResult& loaded)
{
    // A failed ASSERT leaves only this helper and not the test that called it, so the tests call
    // it as their last step.
    RingOffset slot = loaded.Image.newestOffset();
    // The largest value lets the first event pass whatever its time is.
    std::int64_t newer = INT64_MAX;
    // As many steps as there are slots, so the walk goes round the ring once and looks at each
    // slot one time.
    for (std::size_t k = 0; k < kRingRecords; ++k, slot = slot.stepBack()) {
        const ArchiveRecord r = loaded.Image.recordAt(slot);
        // Skipping leaves `newer` as it was, so the next event is compared with the last event
        // seen and not with the damaged slot.
        if (IsBlankRecord(r) || isIncorrect(r))
            continue;
        // Has to come before secondsOf, which builds a calendar date from the fields and checks
        // nothing itself.
        ASSERT_EQ(FormatRecordDateTime(r).size(), 17U) << "slot " << slot.slotIndex();
        const std::int64_t at = secondsOf(r);
        // Equal times are allowed, as two events may fall in the same second.
        ASSERT_LE(at, newer) << "slot " << slot.slotIndex() << " is newer than the record after it";
        newer = at;
    }
}

TEST(GenerateSampleArchive, SameSettingsGiveSameBytes)
{
    EXPECT_EQ(generated(), generated());
    SampleConfig other;
    // Relies on the default seed being something other than 2.
    other.Seed = 2;
    EXPECT_NE(generated(), generated(other));
}

TEST(GenerateSampleArchive, DefaultIsAWrappedRingOfVariedEventsOverSeveralDays)
{
    const SampleConfig config;
    const LoadResult loaded = loadedSample(config);
    ASSERT_EQ(loaded.Outcome, LoadOutcome::Loaded);
    // The write position is the slot after the last event. Once the ring is full, only the
    // remainder counts: 2500 events leave 2500 - 2 * 992 = 516, which is byte 4128.
    EXPECT_EQ(loaded.Image.WriteOffset, static_cast<std::int32_t>(config.Events % 992 * 8));

    int blank = 0;
    int incorrect = 0;
    std::set<std::uint8_t> inputs, relays, blocks, codes;
    std::set<std::int64_t> dates;
    for (std::size_t i = 0; i < kRingRecords; ++i) {
        const ArchiveRecord r = loaded.Image.recordAt(RingOffset::atByte(static_cast<std::int64_t>(i * 8)));
        if (IsBlankRecord(r)) {
            ++blank;
            continue;
        }
        if (isIncorrect(r)) {
            ++incorrect;
            continue;
        }
        codes.insert(r.EventCode);
        // Whole days, so events of one date fall together whatever their time.
        dates.insert(secondsOf(r) / 86400);
        // For event codes up to 4 the entry is an input up to 192 and goes to the other set above
        // that. Codes 50 and 51 number relays, which have a range of their own, so they are kept
        // apart.
        if (r.EventCode <= 4)
            (r.EntryNumber > 192 ? blocks : inputs).insert(r.EntryNumber);
        if (r.EventCode == 50 || r.EventCode == 51)
            relays.insert(r.EntryNumber);
    }
    // An exact count also shows that the ring is full, since a slot never written would be counted
    // as blank too.
    EXPECT_EQ(blank, kDefaultBlankSlots);
    EXPECT_EQ(incorrect, kDefaultIncorrectRecords);
    // These are lower bounds, not the exact numbers, so the mix of events can change without
    // touching the test as long as it stays varied.
    EXPECT_GE(dates.size(), 4U);
    EXPECT_GE(inputs.size(), 10U);
    EXPECT_GE(relays.size(), 4U);
    EXPECT_FALSE(blocks.empty());
    EXPECT_GE(codes.size(), 15U);

    const ArchiveRecord newest = loaded.Image.recordAt(loaded.Image.newestOffset());
    // The newest record must stay a real event; the blank slots and incorrect records are placed
    // among the others.
    EXPECT_FALSE(IsBlankRecord(newest) || isIncorrect(newest));
    expectTimeRunsBackwards(loaded);
}

struct RingFillCase {
    const char* name;
    int events;
    std::int32_t writeOffset;
    int blankTail;  // never-written slots after the newest record
};

class GenerateSampleArchiveRingFill : public ::testing::TestWithParam<RingFillCase> {};

TEST_P(GenerateSampleArchiveRingFill, WritePositionFollowsTheLastEvent)
{
    const auto& c = GetParam();
    SampleConfig config;
    config.Events = c.events;
    // With no blank slots asked for, every blank one found below was never written.
    config.BlankSlots = 0;
    config.IncorrectRecords = 0;
    const LoadResult loaded = loadedSample(config);
    ASSERT_EQ(loaded.Outcome, LoadOutcome::Loaded);
    EXPECT_EQ(loaded.Image.WriteOffset, c.writeOffset);

    int blank = 0;
    for (std::size_t i = 0; i < kRingRecords; ++i)
        blank += IsBlankRecord(loaded.Image.recordAt(RingOffset::atByte(static_cast<std::int64_t>(i * 8)))) ? 1 : 0;
    EXPECT_EQ(blank, c.blankTail);
    // The tail never wraps: 4800 + 392 * 8 = 7936 is exactly the end of the ring. When blankTail
    // is 0 the loop does nothing.
    for (std::int32_t at = c.writeOffset; at < c.writeOffset + c.blankTail * 8; at += 8)
        EXPECT_TRUE(IsBlankRecord(loaded.Image.recordAt(RingOffset::atByte(at)))) << "offset " << at;
    expectTimeRunsBackwards(loaded);
}

// 992 events bring the position back to 0, and the 993rd overwrites slot 0, so the position is 8
// again, as after one event, but with no blank tail.
INSTANTIATE_TEST_SUITE_P(Events, GenerateSampleArchiveRingFill,
                         ::testing::Values(RingFillCase{"one", 1, 8, 991},
                                           RingFillCase{"partly_filled", 600, 4800, 392},
                                           RingFillCase{"exactly_full", 992, 0, 0},
                                           RingFillCase{"one_past_full", 993, 8, 0},
                                           RingFillCase{"wrapped_twice", 2500, 4128, 0}),
                         CaseName);

// The blank slots and incorrect records of the defaults, as many as the records
// besides the newest allow.
struct DefaultDamageCase {
    const char* name;
    int events;
    int blank;
    int incorrect;
};

class GenerateSampleArchiveDefaultDamage : public ::testing::TestWithParam<DefaultDamageCase> {};

TEST_P(GenerateSampleArchiveDefaultDamage, FitsTheRecordsWritten)
{
    SampleConfig config;
    // The two damage settings are left unset on purpose: defaults shrink to fit, while numbers
    // given by the caller are refused when they do not fit.
    config.Events = GetParam().events;
    const LoadResult loaded = loadedSample(config);
    ASSERT_EQ(loaded.Outcome, LoadOutcome::Loaded);
    int blank = 0;
    int incorrect = 0;
    // Looks only at the slots written, which are the first ones as long as there are no more than
    // 992 events. Blank slots beyond them would spoil the count.
    for (std::size_t i = 0; i < static_cast<std::size_t>(config.Events); ++i) {
        const ArchiveRecord r = loaded.Image.recordAt(RingOffset::atByte(static_cast<std::int64_t>(i * 8)));
        blank += IsBlankRecord(r) ? 1 : 0;
        incorrect += isIncorrect(r) ? 1 : 0;
    }
    EXPECT_EQ(blank, GetParam().blank);
    EXPECT_EQ(incorrect, GetParam().incorrect);
    const ArchiveRecord newest = loaded.Image.recordAt(loaded.Image.newestOffset());
    EXPECT_FALSE(IsBlankRecord(newest) || isIncorrect(newest));
}

// One record is kept back for the newest, blank slots take up to 4 of the rest, and the incorrect
// record gets what is left. Five events leave 4 places, all blank; six leave 5, so the incorrect
// record fits as well.
INSTANTIATE_TEST_SUITE_P(Events, GenerateSampleArchiveDefaultDamage,
                         ::testing::Values(DefaultDamageCase{"one", 1, 0, 0},
                                           DefaultDamageCase{"three", 3, 2, 0},
                                           DefaultDamageCase{"five", 5, 4, 0},
                                           DefaultDamageCase{"six", 6, 4, 1},
                                           DefaultDamageCase{"forty", 40, 4, 1}),
                         CaseName);

// No events is a valid setting as long as no damage is asked for explicitly; the case
// blank_given_without_events below is refused.
TEST(GenerateSampleArchive, NoEventsWithTheDefaultsGiveTheEmptyArchive)
{
    SampleConfig config;
    config.Events = 0;
    EXPECT_EQ(loadedSample(config).Outcome, LoadOutcome::Empty);
}

struct BadConfigCase {
    const char* name;
    // A plain function pointer is enough because the lambdas in the cases capture nothing.
    void (*change)(SampleConfig&);
    const char* option;  // what the message names first
};

class GenerateSampleArchiveBadConfig : public ::testing::TestWithParam<BadConfigCase> {};

TEST_P(GenerateSampleArchiveBadConfig, IsRefusedNamingItsOption)
{
    SampleConfig config;
    GetParam().change(config);
    try {
        GenerateSampleArchive(config);
        // Reached only when nothing was thrown. An exception of another type is not caught here,
        // and gtest reports it as a failure.
        FAIL() << "not refused";
    } catch (const SampleConfigError& error) {
        // rfind from position 0 finds the text only at the very start. The ": " after the option
        // keeps "--start" from matching a message that begins with "--start, --days".
        EXPECT_EQ(std::string(error.what()).rfind(std::string(GetParam().option) + ": ", 0), 0U) << error.what();
    }
}

using namespace std::chrono;

// Each case leaves the other settings valid, so the message can name only the one meant. A start
// on 2099-12-30 is a good date by itself and fails through the number of days, so both options are
// named. 2023 is no leap year and has no 29 February.
INSTANTIATE_TEST_SUITE_P(
    Settings, GenerateSampleArchiveBadConfig,
    ::testing::Values(BadConfigCase{"negative_events", [](SampleConfig& c) { c.Events = -1; }, "--events"},
                      BadConfigCase{"no_days", [](SampleConfig& c) { c.Days = 0; }, "--days"},
                      BadConfigCase{"year_2000", [](SampleConfig& c) { c.Start = 2000y / 6 / 1; }, "--start"},
                      BadConfigCase{"running_into_2100", [](SampleConfig& c) { c.Start = 2099y / 12 / 30; },
                                    "--start, --days"},
                      BadConfigCase{"no_such_date", [](SampleConfig& c) { c.Start = 2023y / 2 / 29; }, "--start"},
                      BadConfigCase{"no_inputs", [](SampleConfig& c) { c.Inputs = 0; }, "--inputs"},
                      BadConfigCase{"input_193", [](SampleConfig& c) { c.Inputs = 193; }, "--inputs"},
                      BadConfigCase{"relay_256", [](SampleConfig& c) { c.Relays = 256; }, "--relays"},
                      BadConfigCase{"blank_newest_too",
                                    [](SampleConfig& c) {
                                        c.Events = 10;
                                        c.BlankSlots = 10;
                                        // Set to zero so that only the blank slots are too many:
                                        // 10 of 10 would take the newest record too.
                                        c.IncorrectRecords = 0;
                                    },
                                    "--blank"},
                      BadConfigCase{"blank_given_without_events",
                                    [](SampleConfig& c) {
                                        c.Events = 0;
                                        c.BlankSlots = 1;
                                    },
                                    "--blank"},
                      BadConfigCase{"marks_past_the_ring",
                                    [](SampleConfig& c) {
                                        c.BlankSlots = 500;
                                        // The 500 blank slots fit by themselves and leave 492
                                        // slots. One of those is the newest record, so 491
                                        // incorrect ones would be the most.
                                        c.IncorrectRecords = 492;
                                    },
                                    "--incorrect"}),
    CaseName);

// The committed sample is what the generator's defaults write; regenerate it with
// `ortin4samplegen -o samples/sample.dat` after changing them.
TEST(SampleFile, MatchesTheGeneratorDefaults)
{
    const std::vector<std::uint8_t> committed = ReadFileBytes(ORTIN_SAMPLE_ARCHIVE);
    // A missing or empty file stops here with its path, instead of a long list of differing bytes.
    ASSERT_FALSE(committed.empty()) << ORTIN_SAMPLE_ARCHIVE;
    // Compares every byte, so a change in the generator's order of events fails here just as a
    // changed default does.
    EXPECT_EQ(committed, generated());
}

}  // namespace
}  // namespace ortin::samplegen
