// A series of readouts of one invented device: readouts share records as a device's
// do, the ring has gone round in each, and one pause leaves a gap.

#include "sample_command_line.h"
#include "sample_series.h"

#include "archive_builder.h"
#include "archive_file.h"
#include "ring_overlap.h"

// lib
#include <gtest/gtest.h>

// Std
#include <filesystem>
#include <sstream>

namespace ortin::samplegen {
namespace {

ArchiveImage imageOf(const SeriesReadout& readout)
{
    const LoadResult loaded = LoadArchiveBytes(readout.Bytes);
    EXPECT_EQ(loaded.Outcome, LoadOutcome::Loaded) << readout.Name;
    return loaded.Image;
}

TEST(GenerateSampleSeries, NeighboursOverlapButAcrossThePause)
{
    SeriesConfig config;
    config.Readouts = 8;
    config.EveryHours = 24;
    config.EventsPerDay = 200;
    config.PauseAfter = 5;
    const auto series = GenerateSampleSeries(config);
    ASSERT_EQ(series.size(), 8u);
    for (std::size_t k = 0; k < series.size(); ++k) {
        EXPECT_EQ(series[k].Name, "readout-0" + std::to_string(k + 1) + ".dat");
        EXPECT_EQ(series[k].Bytes.size(), kFileBytes);
    }
    // The first readout's ring has gone round: the slot written next holds a record.
    const ArchiveImage first = imageOf(series[0]);
    EXPECT_FALSE(IsBlankRecord(first.recordAt(RingOffset::atByte(first.WriteOffset))));

    for (std::size_t k = 1; k < series.size(); ++k) {
        const auto overlap = FindOverlap(imageOf(series[k - 1]), imageOf(series[k]));
        if (k == 5) {
            EXPECT_FALSE(overlap) << "the pause after the fifth readout leaves a gap";
        } else {
            ASSERT_TRUE(overlap) << k;
            // About a day's records between two readouts.
            EXPECT_GT(overlap->NewRecords, 100u) << k;
            EXPECT_LT(overlap->NewRecords, 400u) << k;
        }
    }
    EXPECT_EQ(GenerateSampleSeries(config)[7].Bytes, series[7].Bytes) << "the same settings give the same bytes";
}

// 2,000 daily readouts of 10,000 records a day would be more records than a device
// writes (1,000,000): the device writes fewer a day, and the readouts follow that rate:
// the first one holds a ring that has gone round, neighbours share records, and the
// pause, as long as a ring and a half at that rate, leaves a gap.
TEST(GenerateSampleSeries, MoreRecordsThanADeviceWritesLowerTheRateAndTheReadoutsFollowIt)
{
    SeriesConfig config;
    config.Readouts = 2000;
    config.EveryHours = 24;
    config.EventsPerDay = 10'000;
    config.PauseAfter = 5;
    const int perDay = SeriesEventsPerDay(config);
    EXPECT_GT(perDay, 450);
    EXPECT_LT(perDay, 550) << "1,000,000 records over about 2,000 days";
    const auto series = GenerateSampleSeries(config);
    ASSERT_EQ(series.size(), 2000u);
    const ArchiveImage first = imageOf(series[0]);
    EXPECT_FALSE(IsBlankRecord(first.recordAt(RingOffset::atByte(first.WriteOffset)))) << "the first ring has gone round";
    EXPECT_TRUE(FindOverlap(imageOf(series[3]), imageOf(series[4])));
    EXPECT_FALSE(FindOverlap(imageOf(series[4]), imageOf(series[5]))) << "the pause after the fifth readout leaves a gap";
    EXPECT_TRUE(FindOverlap(imageOf(series[5]), imageOf(series[6])));

    std::ostringstream out;
    std::ostringstream err;
    const test::TempFolder folder;
    EXPECT_EQ(RunSampleGen({"--series", "2000", "--every", "24", "--per-day", "10000", "--pause-after", "5", "-o",
                            folder.file("series") + "/"},
                           out, err),
              kSampleExitOk);
    EXPECT_EQ(err.str(), "ortin4samplegen: --per-day: в серии не больше 1000000 записей, поэтому прибор пишет в сутки "
                             + std::to_string(perDay) + " записей, а не 10000\n");
}

TEST(RunSampleGen, WritesASeriesIntoItsFolder)
{
    const test::TempFolder folder;
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunSampleGen({"--series", "3", "--every", "12", "-o", folder.file("series") + "/"}, out, err);
    EXPECT_EQ(status, kSampleExitOk) << err.str();
    for (const char* name : {"readout-01.dat", "readout-02.dat", "readout-03.dat"})
        EXPECT_EQ(test::ReadFileBytes(folder.file("series/") + name).size(), kFileBytes) << name;
}

struct SeriesUsageCase {
    const char* name;
    std::vector<std::string> args;
    const char* message;
};

class SeriesUsage : public ::testing::TestWithParam<SeriesUsageCase> {};

TEST_P(SeriesUsage, IsStatus2WithItsMessage)
{
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunSampleGen(GetParam().args, out, err), kSampleExitUsage);
    EXPECT_EQ(err.str().substr(0, err.str().find('\n')), std::string("ortin4samplegen: ") + GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SeriesUsage,
    ::testing::Values(
        SeriesUsageCase{"events_with_a_series", {"--series", "3", "-n", "5"},
                        "--events не сочетается с --series: серия сама решает, сколько записей"},
        SeriesUsageCase{"every_without_a_series", {"--every", "5"}, "--every задается только вместе с --series"},
        SeriesUsageCase{"series_to_standard_output", {"--series", "3", "-o", "-"},
                        "-o: серия пишется в папку, а не в стандартный вывод"},
        SeriesUsageCase{"no_readouts", {"--series", "0", "-o", "x/"},
                        "--series: число считываний должно быть от 1 до 10000, а не 0"},
        SeriesUsageCase{"pause_after_the_last", {"--series", "3", "--pause-after", "4", "-o", "x/"},
                        "--pause-after: номер считывания перед перерывом должен быть от 0 до 3, а не 4"},
        SeriesUsageCase{"past_the_years", {"--series", "10000", "--every", "8760", "-o", "x/"},
                        "--series, --every: серия должна уложиться в 7300 дней, а займет 3649653"}),
    ortin::test::CaseName);

}  // namespace
}  // namespace ortin::samplegen
