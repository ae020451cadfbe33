/*
 * Gives a benchmark run its temporary folder and fills folders with generated readouts. The first
 * WorkFolder call fixes the path, and later calls return it whatever prefix they pass. A failure
 * to make the folder or write a readout aborts the run.
 */
#include "bench_support.h"

#include "archive_writer.h"

// Std
#include <cstdlib>

// POSIX
#include <unistd.h>

namespace ortin::bench {

std::filesystem::path WorkFolder(const std::string& prefix)
{
    static const std::filesystem::path folder = [&] {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        return std::filesystem::path(pattern);
    }();
    return folder;
}

SeriesFiles WriteSeriesFiles(const std::filesystem::path& folder, int readouts, int perReadout, int hours)
{
    samplegen::SeriesConfig config;
    config.Readouts = readouts;
    config.EveryHours = hours;
    // Turns records per readout into records per day: 250 every 12 hours is 250 * 24 / 12 = 500.
    config.EventsPerDay = perReadout * 24 / hours;
    config.PauseAfter = 0;
    SeriesFiles series;
    std::filesystem::create_directories(folder);
    for (auto& readout : samplegen::GenerateSampleSeries(config)) {
        series.Files.push_back((folder / readout.Name).string());
        if (!WriteArchiveFile(series.Files.back(), readout.Bytes))
            std::abort();
        series.Bytes.push_back(std::move(readout.Bytes));
    }
    return series;
}

}  // namespace ortin::bench
