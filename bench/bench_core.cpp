// Speed of the core: one view run, the texts of the whole ring, and the largest
// entry-number selection. Prints the median of each; not a test.
//
//   bench_core [archive.dat] [--benchmark_... options]   (default: the committed sample archive)

// lib
#include "archive_file.h"
#include "bench_figures.h"
#include "record_texts.h"
#include "table_texts.h"
#include "view_routine.h"

// Std
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace ortin;


std::size_t textBytes(const std::vector<RecordCells>& rows)
{
    std::size_t n = 0;
    for (const auto& row : rows)
        for (const auto& cell : row)
            n += cell.size();
    return n;
}

// Every slot an event of entry 1 that the selection takes.
LoadResult everyRecordOfEntryOne()
{
    std::vector<std::uint8_t> bytes(kFileBytes, 0);
    for (std::size_t slot = 0; slot < kRingRecords; ++slot) {
        const ArchiveRecord r{static_cast<std::uint8_t>(slot % 5), 1, static_cast<std::uint8_t>(slot % 60),
                              static_cast<std::uint8_t>(slot / 60 % 60), 12, 24, 5, 18};
        const auto raw = r.toBytes();
        std::copy(raw.begin(), raw.end(), bytes.begin() + static_cast<std::ptrdiff_t>(slot * kRecordBytes));
    }
    bytes[kWriteOffsetAt] = static_cast<std::uint8_t>(kRecordBytes);
    return LoadArchiveBytes(bytes);
}

// Each run timed on its own, as the window meets it, so that the median is that of
// single runs.
void add(const std::string& name, void (*work)(benchmark::State&), int runs)
{
    ortin::bench::AddBenchmark(name, work)->Iterations(1)->Repetitions(runs);
}

// Set once in main, before the benchmarks run.
std::string g_path;
std::vector<ArchiveRecord> g_ring;  // the sample's records, slot by slot
LoadResult g_allOfEntryOne;
int g_block = 0;                    // the views go round every block

// A view run as the window does it: load the file, choose a block, the texts of its 16 rows.
void viewRun(benchmark::State& state)
{
    ortin::bench::SetTargetMs(state, 1.0);
    ViewState view;
    view.ArchiveFileName = g_path;
    for (auto _ : state) {
        view.BlocksBack = g_block++ % kBlockCount + 1;
        const ViewOutcome outcome = RunView(view);
        benchmark::DoNotOptimize(textBytes(TableRowTexts(*outcome.Rows)));
    }
}

void textsOfTheRing(benchmark::State& state)
{
    ortin::bench::SetTargetMs(state, 0.2);
    for (auto _ : state) {
        std::size_t n = 0;
        for (const auto& r : g_ring)
            for (const auto& cell : RecordCellTexts(r))
                n += cell.size();
        benchmark::DoNotOptimize(n);
    }
}

// The largest selection: every record qualifies (from memory, so no file time).
ViewState entryOneState()
{
    ViewState entry;
    entry.ArchiveFileName = "all.dat";
    entry.EntryFilter = 1;
    return entry;
}

void entrySelection(benchmark::State& state)
{
    ViewState entry = entryOneState();
    for (auto _ : state) {
        entry.EntryFilterMode = true;
        benchmark::DoNotOptimize(DecideView(entry, g_allOfEntryOne).Rows->size());
    }
}

void entrySelectionAndTexts(benchmark::State& state)
{
    ViewState entry = entryOneState();
    for (auto _ : state) {
        entry.EntryFilterMode = true;
        benchmark::DoNotOptimize(textBytes(TableRowTexts(*DecideView(entry, g_allOfEntryOne).Rows)));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    g_path = argc > 1 ? argv[1] : ORTIN_SAMPLE_ARCHIVE;
    const LoadResult sample = LoadArchive(g_path);
    if (sample.Outcome != LoadOutcome::Loaded) {
        std::fprintf(stderr, "bench_core: cannot load %s as an archive\n", g_path.c_str());
        return 1;
    }
    for (std::size_t slot = 0; slot < kRingRecords; ++slot)
        g_ring.push_back(sample.Image.recordAt(RingOffset::atByte(static_cast<std::int64_t>(slot * kRecordBytes))));
    g_allOfEntryOne = everyRecordOfEntryOne();
    std::printf("archive: %s\n", g_path.c_str());

    add("view run (load, block, texts of 16 rows)", viewRun, 3000);
    add("texts of all 992 records", textsOfTheRing, 2000);
    add("entry selection of 992 records", entrySelection, 2000);
    add("entry selection + texts of its 992 rows", entrySelectionAndTexts, 2000);
    return ortin::bench::RunAndPrint();
}
