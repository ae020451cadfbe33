// Speed of the core: one view run, the texts of the whole ring, and the largest
// entry-number selection. Prints medians; not a test.
//
//   bench_core [archive.dat]     (default: the committed sample archive)

// lib
#include "archive_file.h"
#include "record_texts.h"
#include "table_texts.h"
#include "view_routine.h"

// Std
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace ortin;
using Clock = std::chrono::steady_clock;

// Keeps the results alive so that the work is not optimised away.
volatile std::size_t g_sink = 0;

struct Figures {
    double medianMs = 0;
    double p95Ms = 0;
    double minMs = 0;
};

Figures measure(int runs, const std::function<std::size_t()>& work)
{
    for (int i = 0; i < runs / 10 + 1; ++i)  // warm the caches and the allocator
        g_sink = g_sink + work();
    std::vector<double> ms;
    ms.reserve(static_cast<std::size_t>(runs));
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        g_sink = g_sink + work();
        const auto stop = Clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[ms.size() * 95 / 100], ms.front()};
}

void print(const char* what, int runs, const Figures& f, const char* target)
{
    std::printf("%-44s median %8.4f ms   p95 %8.4f ms   min %8.4f ms   (%d runs%s%s)\n", what, f.medianMs,
                f.p95Ms, f.minMs, runs, *target ? "; target " : "", target);
}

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
    bytes[kWriteOffsetAt] = 8;
    return LoadArchiveBytes(bytes);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string path = argc > 1 ? argv[1] : ORTIN_SAMPLE_ARCHIVE;
    const LoadResult sample = LoadArchive(path);
    if (sample.Outcome != LoadOutcome::Loaded) {
        std::fprintf(stderr, "bench_core: cannot load %s as an archive\n", path.c_str());
        return 1;
    }
    std::printf("archive: %s\n", path.c_str());

    // A view run as the window does it: load the file, choose a block, the texts of its 16 rows.
    constexpr int kViewRuns = 3000;
    ViewState state;
    state.ArchiveFileName = path;
    int block = 0;
    print("view run (load, block, texts of 16 rows)", kViewRuns, measure(kViewRuns, [&] {
              state.BlocksBack = block++ % kBlockCount + 1;
              const ViewOutcome view = RunView(state);
              return textBytes(TableRowTexts(*view.Rows));
          }),
          "<= 1 ms");

    std::vector<ArchiveRecord> ring;
    for (std::size_t slot = 0; slot < kRingRecords; ++slot)
        ring.push_back(sample.Image.recordAt(RingOffset::atByte(static_cast<std::int64_t>(slot * kRecordBytes))));
    constexpr int kTextRuns = 2000;
    print("texts of all 992 records", kTextRuns, measure(kTextRuns, [&] {
              std::size_t n = 0;
              for (const auto& r : ring)
                  for (const auto& cell : RecordCellTexts(r))
                      n += cell.size();
              return n;
          }),
          "<= 0.2 ms");

    // The largest selection: every record qualifies (from memory, so no file time).
    const LoadResult allOfEntryOne = everyRecordOfEntryOne();
    ViewState entry;
    entry.ArchiveFileName = "all.dat";
    entry.EntryFilter = 1;
    constexpr int kEntryRuns = 2000;
    print("entry selection of 992 records", kEntryRuns, measure(kEntryRuns, [&] {
              entry.EntryFilterMode = true;
              return DecideView(entry, allOfEntryOne).Rows->size();
          }),
          "");
    print("entry selection + texts of its 992 rows", kEntryRuns, measure(kEntryRuns, [&] {
              entry.EntryFilterMode = true;
              return textBytes(TableRowTexts(*DecideView(entry, allOfEntryOne).Rows));
          }),
          "");
    return 0;
}
