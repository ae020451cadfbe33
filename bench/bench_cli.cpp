// ortin4report over 10,000 archive files: text, csv and json of the whole archive and
// --check, each run through the program's own entry point with all the files at once,
// to a discarded stream; and the floor, a bare C reader of the same files that reads
// each file and writes its records as the report's lines, on as many threads as the
// program uses. The files are generated into a temporary folder first (not timed).
//
// Printed: the median wall time of three runs of each, the targets (text within 2x the
// C floor, json within 2x the text report), and the processor time of each.

#include "cli_run.h"
#include "process_settings.h"

#include "archive_image.h"
#include "archive_writer.h"
#include "record_texts.h"

#include "bench_figures.h"
#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <istream>
#include <map>
#include <ostream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kFiles = 10000;
const std::string kFloor = "C floor: read and write the files";
const std::string kText = "ortin4report, text";
const std::string kCsv = "ortin4report --format csv";
const std::string kJson = "ortin4report --format json";
const std::string kCheck = "ortin4report --check";


// The readout of a device that has written `written` records of varied kinds.
std::vector<std::uint8_t> archiveBytes(std::size_t fileIndex)
{
    ortin::ArchiveImage ring;
    const std::size_t written = 200 + fileIndex * 7 % 3000;
    for (std::size_t k = 0; k < written; ++k) {
        const std::size_t mix = k * 2654435761U + fileIndex;
        ortin::ArchiveRecord record;
        record.EventCode = static_cast<std::uint8_t>(mix % 7 == 0 ? 50 + mix % 2 : mix % 40);
        record.EntryNumber = static_cast<std::uint8_t>(mix % 256);
        record.Seconds = static_cast<std::uint8_t>(k % 60);
        record.Minutes = static_cast<std::uint8_t>(k / 60 % 60);
        record.Hours = static_cast<std::uint8_t>(k / 3600 % 24);
        record.Day = static_cast<std::uint8_t>(1 + k / 86400 % 28);
        record.Month = static_cast<std::uint8_t>(1 + fileIndex % 12);
        record.Year = static_cast<std::uint8_t>(18 + fileIndex % 8);
        ring.writeNext(record);
    }
    return ring.toFileBytes();
}

struct Archives {
    fs::path Folder;
    std::vector<std::string> Files;
};

Archives& archives()
{
    static Archives generated = [] {
        Archives made;
        made.Folder = fs::temp_directory_path() / ("ortin-bench-cli-" + std::to_string(std::random_device{}()));
        fs::create_directories(made.Folder);
        made.Files.reserve(kFiles);
        for (std::size_t i = 0; i < kFiles; ++i) {
            const std::string path = (made.Folder / ("arhiv" + std::to_string(i) + ".dat")).string();
            if (!ortin::WriteArchiveFile(path, archiveBytes(i)))
                throw std::runtime_error("cannot write " + path);
            made.Files.push_back(path);
        }
        return made;
    }();
    return generated;
}

// ---- the C floor ----------------------------------------------------------------

struct CText {
    char Bytes[64];
    std::size_t Length;
};

// The event and entry texts as plain C strings, taken once from the program's table.
std::array<CText, 256> cEventTexts()
{
    std::array<CText, 256> texts{};
    for (unsigned code = 0; code < 256; ++code) {
        const auto text = ortin::EventTexts(static_cast<std::uint8_t>(code));
        CText& out = texts[code];
        if (text) {
            std::memcpy(out.Bytes, text->data(), text->size());
            out.Length = text->size();
        } else {
            out.Length = static_cast<std::size_t>(std::snprintf(out.Bytes, sizeof out.Bytes, "%u", code));
        }
    }
    return texts;
}

char* putTwo(char* out, unsigned char value)
{
    if (value >= 100)
        *out++ = static_cast<char>('0' + value / 100);
    *out++ = static_cast<char>('0' + value / 10 % 10);
    *out++ = static_cast<char>('0' + value % 10);
    return out;
}

char* putDecimal(char* out, unsigned value)
{
    if (value >= 100)
        *out++ = static_cast<char>('0' + value / 100);
    if (value >= 10)
        *out++ = static_cast<char>('0' + value / 10 % 10);
    *out++ = static_cast<char>('0' + value % 10);
    return out;
}

// Reads one file with stdio and writes its 992 records, newest first, as report lines
// into `out` (no caption or header: a floor, not a second program). Returns the bytes.
std::size_t cReport(const char* path, const std::array<CText, 256>& events, char* out)
{
    unsigned char file[7940] = {0};
    FILE* in = std::fopen(path, "rb");
    if (in == nullptr)
        return 0;
    const std::size_t got = std::fread(file, 1, sizeof file, in);
    std::fclose(in);
    (void)got;
    const std::uint32_t write = file[7936] | file[7937] << 8 | file[7938] << 16 | static_cast<std::uint32_t>(file[7939]) << 24;
    long slot = (static_cast<long>(write % 7936) / 8 + 991) % 992;
    char* p = out;
    for (int n = 0; n < 992; ++n, slot = (slot + 991) % 992) {
        const unsigned char* r = file + slot * 8;
        if ((r[0] | r[1] | r[2] | r[3] | r[4] | r[5] | r[6]) == 0) {
            std::memcpy(p, "\t\t\t\t\t\t\n", 7);
            p += 7;
            continue;
        }
        std::memcpy(p, events[r[0]].Bytes, events[r[0]].Length);
        p += events[r[0]].Length;
        *p++ = '\t';
        *p++ = '\t';
        p = putDecimal(p, r[1]);
        std::memcpy(p, "           \t\t", 13);
        p += 13;
        p = putTwo(p, r[4]);
        *p++ = ':';
        p = putTwo(p, r[3]);
        *p++ = ':';
        p = putTwo(p, r[2]);
        *p++ = '\t';
        *p++ = '\t';
        p = putTwo(p, r[5]);
        *p++ = '.';
        p = putTwo(p, r[6]);
        *p++ = '.';
        p = putTwo(p, r[7]);
        *p++ = '\n';
    }
    return static_cast<std::size_t>(p - out);
}

// Processor seconds of the whole process (all threads) of the last run of each benchmark.
std::map<std::string, double>& processorSeconds()
{
    static std::map<std::string, double> seconds;
    return seconds;
}

// Runs `work` once per iteration and keeps the processor time of the last run.
template <typename Work>
void timed(benchmark::State& state, const std::string& name, Work&& work)
{
    for (auto _ : state) {
        const std::clock_t start = std::clock();
        work();
        processorSeconds()[name] = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    }
}

void cFloor(benchmark::State& state)
{
    const auto& files = archives().Files;
    const auto events = cEventTexts();
    // As many threads as ortin4report runs for these files.
    const unsigned workers = ortin::cli::WorkersFor(files.size());
    timed(state, kFloor, [&] {
        std::vector<std::thread> threads;
        std::vector<std::size_t> written(workers);
        for (unsigned w = 0; w < workers; ++w) {
            threads.emplace_back([&, w] {
                std::vector<char> buffer(992 * 80);
                for (std::size_t i = w; i < files.size(); i += workers)
                    written[w] += cReport(files[i].c_str(), events, buffer.data());
            });
        }
        for (auto& thread : threads)
            thread.join();
        benchmark::DoNotOptimize(written);
    });
}

// ---- the program ----------------------------------------------------------------

void program(benchmark::State& state, const std::string& name, const std::vector<std::string>& options)
{
    std::vector<std::string> args = options;
    const auto& files = archives().Files;
    args.insert(args.end(), files.begin(), files.end());
    ortin::bench::NullBuffer nothing;
    std::ostream discard(&nothing);
    std::istringstream noInput;
    int status = -1;
    timed(state, name, [&] { status = ortin::cli::RunCli(args, noInput, discard, discard); });
    if (status != ortin::cli::kExitOk)
        state.SkipWithError(("exit status " + std::to_string(status)).c_str());
}

void derived(const ortin::bench::FiguresReporter& figures)
{
    const auto floor = figures.medianMs(kFloor);
    const auto text = figures.medianMs(kText);
    const auto json = figures.medianMs(kJson);
    if (floor && text)
        figures.printDerived("text against 2x the C floor", *text, 2 * *floor);
    if (text && json)
        figures.printDerived("json against 2x the text report", *json, 2 * *text);
    std::printf("processor time of the whole process (all threads), last run:\n");
    for (const auto& [name, seconds] : processorSeconds())
        std::printf("  %-40s %8.0f ms\n", name.c_str(), seconds * 1000);
}

}  // namespace

int main(int argc, char** argv)
{
    ortin::SetUpProcess();
    benchmark::Initialize(&argc, argv);
    std::printf("ortin4report over %zu archive files (whole-archive documents of 992 records), to a\n"
                "discarded stream, %u threads; the C floor reads and writes the same files on as many\n"
                "threads. Wall time; on a machine shared with other work it grows past the\n"
                "processor time divided by the threads.\n",
                kFiles, ortin::cli::WorkersFor(kFiles));
    archives();
    // One run is 10,000 files; three of each give the median.
    const auto add = [](const std::string& name, auto work) {
        ortin::bench::AddBenchmark(name, work)->Iterations(1)->Repetitions(3)->UseRealTime();
    };
    add(kFloor, cFloor);
    add(kText, [](benchmark::State& state) { program(state, kText, {}); });
    add(kCsv, [](benchmark::State& state) { program(state, kCsv, {"--format", "csv"}); });
    add(kJson, [](benchmark::State& state) { program(state, kJson, {"--format", "json"}); });
    add(kCheck, [](benchmark::State& state) { program(state, kCheck, {"--check"}); });
    const int status = ortin::bench::RunAndPrint(derived);
    std::error_code ignored;
    fs::remove_all(archives().Folder, ignored);
    return status;
}
