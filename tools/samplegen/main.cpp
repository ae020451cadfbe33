// ortin4samplegen: writes an invented archive file for trying the program out.

// lib
#include "archive_writer.h"
#include "ortin_version.h"
#include "sample_archive.h"

// Std
#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>

namespace {

using namespace std::chrono;

// "YYYY-MM-DD" as a date; throws CLI::ValidationError otherwise.
year_month_day parseDate(const std::string& text)
{
    int y = 0;
    unsigned m = 0;
    unsigned d = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%4d-%2u-%2u%c", &y, &m, &d, &tail) != 3)
        throw CLI::ValidationError("--start", "expected YYYY-MM-DD, got " + text);
    const year_month_day date{year{y}, month{m}, day{d}};
    if (!date.ok())
        throw CLI::ValidationError("--start", "no such date: " + text);
    return date;
}

}  // namespace

int main(int argc, char** argv)
{
    using ortin::samplegen::SampleConfig;
    SampleConfig config;
    std::string output = "sample.dat";
    std::string start = "2024-03-11";

    CLI::App app{"Writes an invented archive file (7,940 bytes): several days of input, relay and system\n"
                 "events, a few blank slots and incorrect records. The same options give the same bytes."};
    app.set_version_flag("--version", "ortin4samplegen " + std::string(ortin::kVersion), "Print the version and exit");
    app.add_option("-o,--output", output, "File to write (replaced if it exists)")->capture_default_str();
    app.add_option("-s,--seed", config.Seed, "Seed of the invented events")->capture_default_str();
    app.add_option("-n,--events", config.Events,
                   "Records written by the device; more than 992 wraps the ring, 0 gives an empty archive")
        ->capture_default_str();
    app.add_option("-d,--days", config.Days, "Days the events are spread over")->capture_default_str();
    app.add_option("--start", start, "Date of the first event, YYYY-MM-DD (2001..2099)")->capture_default_str();
    app.add_option("--inputs", config.Inputs, "Inputs raising events, numbered from 1 (1..192)")
        ->capture_default_str();
    app.add_option("--relays", config.Relays, "Relays following the alarms (0..255)")->capture_default_str();
    app.add_option("--blank", config.BlankSlots, "Written slots left blank")->capture_default_str();
    app.add_option("--incorrect", config.IncorrectRecords, "Records marked incorrect")->capture_default_str();
    CLI11_PARSE(app, argc, argv);

    try {
        config.Start = parseDate(start);
        const auto bytes = ortin::samplegen::GenerateSampleArchive(config);
        if (!ortin::WriteArchiveFile(output, bytes)) {
            std::cerr << "ortin4samplegen: cannot write " << output << '\n';
            return 1;
        }
    } catch (const CLI::Error& e) {
        return app.exit(e);
    } catch (const ortin::samplegen::SampleConfigError& e) {
        std::cerr << "ortin4samplegen: " << e.what() << '\n';
        return 2;
    }
    return 0;
}
