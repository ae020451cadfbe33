// ortin4history's store: adding 5,000 successive readouts of one site into an empty
// store, in the order they were taken and shuffled, and the csv report of a history of
// about 200,000 records, each against a floor on the SQLite C API that does the bare
// work (each readout's row and its new records inserted into the same schema with
// prepared statements, one transaction per readout, with the store's durability: WAL
// and synchronous=FULL; the same rows selected and written as the same csv). Then the
// store's size per record, and the memory of an add of 100 and of 10,000 files (it
// stays flat: the files are read one at a time).
//
// The readouts come from the sample generator's series of one device. Files and
// stores are made in a temporary folder first (not timed).

#include "history_merge.h"
#include "history_run.h"
#include "output_formats.h"
#include "store_open.h"

#include "archive_file.h"
#include "sample_series.h"

#include "bench_figures.h"
#include "bench_support.h"

// lib
#include <benchmark/benchmark.h>
#include <sqlite3.h>

// Std
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

// POSIX
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Handed to posix_spawn in addMemoryKib, so that the child runs with this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace ortin;

constexpr int kAddedReadouts = 5000;
// These names are also the keys by which derived() looks up the medians, so registration and
// lookup must use the same constant.
const std::string kAddFloor = "add floor: each readout and its new records, one commit each";
const std::string kAdd = "ortin4history add, 5,000 readouts in order";
const std::string kAddShuffled = "ortin4history add, the same 5,000 shuffled";
const std::string kReportFloor = "report floor: select and write the csv";
const std::string kReport = "ortin4history report --format csv";

// The files are written on the first call and kept for the rest of the run. main makes that call
// before any benchmark starts, which keeps the writing out of the timings.
const bench::SeriesFiles& addSeries()
{
    static const bench::SeriesFiles series =
        bench::WriteSeriesFiles(bench::WorkFolder("ortin-bench-history") / "add", kAddedReadouts, 150);
    return series;
}

// The same files in an order of their own, the same at every run.
const std::vector<std::string>& shuffledFiles()
{
    static const std::vector<std::string> files = [] {
        // A copy, since the in-order add and the floor still need the series in its own order.
        std::vector<std::string> shuffled = addSeries().Files;
        // The seed fixes the generator's numbers, but how std::shuffle uses them is left to the
        // standard library, so another library may give another order.
        std::mt19937 order(2024);
        std::shuffle(shuffled.begin(), shuffled.end(), order);
        return shuffled;
    }();
    return files;
}

// Runs the program's entry point inside this process with empty input. Output and error text are
// both discarded, so the returned status is the one sign of a failure and callers have to check
// it.
int runHistory(std::vector<std::string> args)
{
    bench::NullBuffer nothing;
    std::ostream discard(&nothing);
    std::istringstream noInput;
    return historycli::RunHistory(args, noInput, discard, discard);
}

// Returns a path at which no store exists yet; it creates nothing itself. The write-ahead log and
// shared-memory files go together with the database, because SQLite looks for them by name beside
// whatever database is opened there next. A file that is not there is no error for fs::remove, so
// the first call works too.
std::string freshStore(const std::string& name)
{
    const fs::path path = bench::WorkFolder("ortin-bench-history") / name;
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(path.string() + suffix);
    return path.string();
}

void addFiles(benchmark::State& state, const std::vector<std::string>& files)
{
    for (auto _ : state) {
        // Deleting the previous store and building the long argument list stay off the clock, and
        // each pass starts from an empty store.
        state.PauseTiming();
        std::vector<std::string> args = {"--store", freshStore("add.sqlite"), "add", "--site", "S"};
        args.insert(args.end(), files.begin(), files.end());
        state.ResumeTiming();
        // The error reaches FiguresReporter, which prints it in place of a median and makes the
        // exit status 1.
        if (runHistory(args) != historycli::kExitOk)
            state.SkipWithError("add failed");
    }
}

void addProgram(benchmark::State& state) { addFiles(state, addSeries().Files); }
void addShuffled(benchmark::State& state) { addFiles(state, shuffledFiles()); }

// Takes the results of both sqlite3_exec and sqlite3_step: a step that succeeds returns
// SQLITE_DONE or SQLITE_ROW, not SQLITE_OK. Nothing in this program catches the exception, so a
// failed statement ends the run.
void check(sqlite3* db, int code)
{
    if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

void addFloor(benchmark::State& state)
{
    // The records each readout brings, worked out before the timing.
    std::vector<std::vector<history::SlotRecord>> newRecords;
    const ArchiveImage* previous = nullptr;
    // Filled completely before the joining loop starts, because `previous` points into this
    // vector: a push_back between two joins could move the images and leave the pointer dangling.
    std::vector<ArchiveImage> images;
    for (const auto& bytes : addSeries().Bytes)
        images.push_back(ArchiveImage::fromFileBytes(bytes));
    for (const auto& image : images) {
        // Each readout is joined to the one before it in the series; the first has none and passes
        // null.
        newRecords.push_back(history::JoinAfter(previous, image).NewRecords);
        previous = &image;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const std::string path = freshStore("floor.sqlite");
        // Called for the schema it leaves in the file. The result is dropped, and the floor works
        // through its own connection.
        history::OpenStore({history::StoreKind::SqliteFile, path, false}, history::StoreAccess::Write);
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        // synchronous and foreign_keys belong to a connection, not to the file, so they have to be
        // set on this one. The site is the first row of an empty table and gets id 1, which both
        // INSERT statements below rely on.
        sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON;"
                         "INSERT INTO sites (name) VALUES ('S');", nullptr, nullptr, nullptr);
        sqlite3_stmt* readout = nullptr;
        // Both statements are prepared once and off the clock; the timed loop only binds, steps
        // and resets them.
        sqlite3_prepare_v2(db,
                           "INSERT INTO readouts (site_id, sha256, file_name, file_bytes, bytes, added_at, place, "
                           "joined, new_records) VALUES (1, ?1, ?2, ?3, ?4, '2024-06-01T12:00:00Z', ?5, "
                           "'continues', ?6)",
                           -1, &readout, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO records (readout_id, idx, site_id, slot, bytes, code, entry, day) "
                           "VALUES (?1, ?2, 1, ?3, ?4, ?5, ?6, ?7)",
                           -1, &insert, nullptr);
        state.ResumeTiming();
        for (std::size_t k = 0; k < newRecords.size(); ++k) {
            // Takes the write lock at once. With one transaction per readout, a pass makes 5,000
            // commits, each of which syncs the log under synchronous=FULL.
            check(db, sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
            const auto& bytes = addSeries().Bytes[k];
            // The index as text gives each readout a different value in this column, and no
            // hashing enters the floor's time.
            const std::string sha256 = std::to_string(k);
            sqlite3_bind_text(readout, 1, sha256.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(readout, 2, addSeries().Files[k].c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(readout, 3, static_cast<std::int64_t>(bytes.size()));
            sqlite3_bind_blob(readout, 4, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
            // Places rise in steps of 2^20: the first readout gets 1048576, the second 2097152.
            sqlite3_bind_int64(readout, 5, static_cast<std::int64_t>(k + 1) << 20);
            sqlite3_bind_int64(readout, 6, static_cast<std::int64_t>(newRecords[k].size()));
            check(db, sqlite3_step(readout));
            sqlite3_reset(readout);
            // Has to be read before the records go in, since each of those inserts changes the
            // last rowid.
            const std::int64_t readoutId = sqlite3_last_insert_rowid(db);
            std::int64_t idx = 0;
            for (const auto& [slot, record] : newRecords[k]) {
                const auto eight = record.toBytes();
                sqlite3_bind_int64(insert, 1, readoutId);
                // idx starts again for each readout, and the increment comes first, so its records
                // are numbered from 1.
                sqlite3_bind_int64(insert, 2, ++idx);
                // The column holds a byte offset into the ring, not a slot count; reportFloor
                // turns it back with RingOffset::atByte.
                sqlite3_bind_int64(insert, 3, slot.bytes());
                // SQLITE_TRANSIENT makes SQLite take its own copy, as `eight` lasts only for this
                // pass of the loop.
                sqlite3_bind_blob(insert, 4, eight.data(), static_cast<int>(eight.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int64(insert, 5, record.EventCode);
                sqlite3_bind_int64(insert, 6, record.EntryNumber);
                // A reset keeps the old bindings, so a record without a day must bind null
                // explicitly; otherwise it would be stored with the day of the record before it.
                if (const auto day = history::RecordDay(record))
                    sqlite3_bind_int64(insert, 7, *day);
                else
                    sqlite3_bind_null(insert, 7);
                check(db, sqlite3_step(insert));
                sqlite3_reset(insert);
            }
            check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
        }
        // Closing stays off the clock, along with the checkpoint SQLite makes when the last
        // connection to a WAL database closes. The statements are finalized first because
        // sqlite3_close refuses while any remain open.
        state.PauseTiming();
        sqlite3_finalize(readout);
        sqlite3_finalize(insert);
        sqlite3_close(db);
        // The library stops the clock itself when the loop ends, so it must be running again by
        // then.
        state.ResumeTiming();
    }
}

// A store holding a history of about 200,000 records.
const std::string& reportStore()
{
    // Built once, by the program itself, and shared by both report benchmarks and by the size
    // figures in derived().
    static const std::string path = [] {
        const bench::SeriesFiles series = bench::WriteSeriesFiles(bench::WorkFolder("ortin-bench-history") / "report", 1000, 200);
        std::vector<std::string> args = {"--store", freshStore("report.sqlite"), "add", "--site", "S"};
        args.insert(args.end(), series.Files.begin(), series.Files.end());
        if (runHistory(args) != historycli::kExitOk)
            throw std::runtime_error("the report's store could not be made");
        // The path that follows --store. runHistory took its arguments by value, so the list is
        // unchanged.
        return args[1];
    }();
    return path;
}

void reportProgram(benchmark::State& state)
{
    const std::vector<std::string> args = {"--store", reportStore(), "report", "--site", "S", "--format", "csv"};
    for (auto _ : state) {
        if (runHistory(args) != historycli::kExitOk)
            state.SkipWithError("report failed");
    }
}

// Writes the report's csv straight from two queries. Rows come out newest first while readouts and
// seq count from the oldest, so a first pass over the readouts works out the numbers and a second
// writes the rows.
void reportFloor(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(reportStore().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    // Each readout's number and first seq, from the order of their places.
    sqlite3_stmt* order = nullptr;
    sqlite3_prepare_v2(db, "SELECT place, new_records, skipped FROM readouts WHERE site_id = 1 ORDER BY place", -1,
                       &order, nullptr);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT o.place, r.idx, o.file_name, r.slot, r.bytes FROM readouts o "
                       "JOIN records r ON r.readout_id = o.id WHERE o.site_id = 1 ORDER BY o.place DESC, r.idx DESC",
                       -1, &select, nullptr);
    bench::NullBuffer nothing;
    std::ostream discard(&nothing);
    for (auto _ : state) {
        // place: number, first seq less the idx skipped
        std::map<std::int64_t, std::pair<std::int64_t, std::int64_t>> numbers;
        // Counts the records of the readouts passed so far. If the first brings 992 and skips
        // none, its base is 0 and idx 1 becomes seq 1. If the next skips 3, its base is 992 - 3 =
        // 989, and its idx 4 becomes seq 993.
        std::int64_t seq = 0;
        while (sqlite3_step(order) == SQLITE_ROW) {
            // Since C++17 the right side of an assignment is evaluated first, so size() does not
            // yet count the entry that operator[] adds, and the first readout gets number 0 + 1 =
            // 1.
            numbers[sqlite3_column_int64(order, 0)] = {static_cast<std::int64_t>(numbers.size()) + 1,
                                                       seq - sqlite3_column_int64(order, 2)};
            seq += sqlite3_column_int64(order, 1);
        }
        // Puts the query back at its first row for another pass.
        sqlite3_reset(order);
        std::string csv = "site,seq,readout,archive,offset,code,event,entry,time,date,entry_number,entry_kind,datetime\r\n";
        while (sqlite3_step(select) == SQLITE_ROW) {
            // Both queries read the readouts of site 1, so the place is already in the map and
            // operator[] adds nothing here.
            const auto& [number, firstSeq] = numbers[sqlite3_column_int64(select, 0)];
            csv += "S,";
            csv += std::to_string(firstSeq + sqlite3_column_int64(select, 1));
            csv += ',';
            csv += std::to_string(number);
            csv += ',';
            csv.append(reinterpret_cast<const char*>(sqlite3_column_text(select, 2)),
                       static_cast<std::size_t>(sqlite3_column_bytes(select, 2)));
            csv += ',';
            const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(select, 4));
            std::array<std::uint8_t, kRecordBytes> eight{};
            // SQLite's pointer holds only until the statement is stepped or reset, and the blob
            // must have at least kRecordBytes bytes.
            std::copy_n(bytes, kRecordBytes, eight.begin());
            AppendCsvRecordFields(csv, RingOffset::atByte(sqlite3_column_int64(select, 3)),
                                       ArchiveRecord::fromBytes(eight));
            csv += "\r\n";
            // Checked after a whole row, so the text is handed on in pieces of just over 64 KiB
            // and memory does not grow with the history.
            if (csv.size() > (1 << 16)) {
                discard.write(csv.data(), static_cast<std::streamsize>(csv.size()));
                csv.clear();
            }
        }
        // The rows since the last full piece, or the header alone when there are no records.
        discard.write(csv.data(), static_cast<std::streamsize>(csv.size()));
        sqlite3_reset(select);
    }
    sqlite3_finalize(order);
    sqlite3_finalize(select);
    sqlite3_close(db);
}

// Counts the records of all sites in the store; a count(*) gives exactly one row, so one step is
// enough.
std::int64_t storeRecords(const std::string& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM records", -1, &count, nullptr);
    sqlite3_step(count);
    const std::int64_t records = sqlite3_column_int64(count, 0);
    sqlite3_finalize(count);
    sqlite3_close(db);
    return records;
}

// The largest resident size of an ortin4history add of `files`, in KiB.
long addMemoryKib(const std::vector<std::string>& files)
{
    // The add runs as a process of its own, so the peak holds none of the memory this program uses
    // for its series and images.
    std::vector<std::string> argv = {ORTIN4HISTORY_PATH, "--store", freshStore("memory.sqlite"), "add", "--site", "S"};
    argv.insert(argv.end(), files.begin(), files.end());
    std::vector<char*> pointers;
    for (auto& arg : argv)
        pointers.push_back(arg.data());
    // posix_spawn finds the end of the arguments by this null. The pointers lead into the strings
    // of `argv`, which must not change from here on.
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 is standard output; the child's standard error still reaches the terminal.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The peak is read from the process while it runs: the kernel's own count for a
    // child also holds the memory of the parent it was spawned from.
    long peak = 0;
    int status = 0;
    const std::string statusFile = "/proc/" + std::to_string(pid) + "/status";
    // With WNOHANG, waitpid returns 0 while the child runs; once it has ended, the same call
    // collects it and ends the loop.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        std::ifstream in(statusFile);
        for (std::string line; std::getline(in, line);) {
            // VmHWM is the high-water mark the kernel keeps, so a peak between two readings still
            // shows in the later one; only growth after the last reading is missed. From "VmHWM:
            // 5324 kB" atol starts after the six characters of the label, skips the blanks and
            // stops at the unit, giving 5324.
            if (line.rfind("VmHWM:", 0) == 0)
                peak = std::max(peak, std::atol(line.c_str() + 6));
        }
        ::usleep(2000);
    }
    // Stays 0 if the child ended before any reading was made.
    return peak;
}

// Each comparison is printed only when its medians exist, so a benchmark that was filtered out or
// failed just drops the lines that need it. The size and memory figures do not depend on any
// median and follow in every run.
void derived(const bench::FiguresReporter& figures)
{
    const auto addFloorMs = figures.medianMs(kAddFloor);
    const auto addMs = figures.medianMs(kAdd);
    if (addFloorMs && addMs)
        figures.printDerived("add in order against 2x its floor", *addMs, 2 * *addFloorMs);
    const auto shuffledMs = figures.medianMs(kAddShuffled);
    if (addMs && shuffledMs)
        figures.printDerived("add shuffled against 1.5x in order", *shuffledMs, 1.5 * *addMs);
    if (addFloorMs && addMs && shuffledMs)
        std::printf("ratios: in order / floor %.2f, shuffled / in order %.2f\n", *addMs / *addFloorMs,
                    *shuffledMs / *addMs);
    const auto reportFloorMs = figures.medianMs(kReportFloor);
    const auto reportMs = figures.medianMs(kReport);
    if (reportFloorMs && reportMs)
        figures.printDerived("report against 2x its floor", *reportMs, 2 * *reportFloorMs);

    const std::string& store = reportStore();
    std::uintmax_t bytes = 0;
    // Committed rows may still sit in the log, so its size counts too; a log that does not exist
    // sets `error` and adds 0.
    for (const char* suffix : {"", "-wal"}) {
        std::error_code error;
        const auto size = fs::file_size(store + suffix, error);
        bytes += error ? 0 : size;
    }
    const std::int64_t records = storeRecords(store);
    std::printf("report history: %lld records; store %.1f MiB, %.1f bytes per record (readouts' own bytes included)\n",
                static_cast<long long>(records), static_cast<double>(bytes) / (1 << 20),
                static_cast<double>(bytes) / static_cast<double>(records));

    const bench::SeriesFiles many = bench::WriteSeriesFiles(bench::WorkFolder("ortin-bench-history") / "memory", 10000, 100, 1);
    // The first 100 of the same 10,000 files, so the two adds differ only in how many files they
    // take.
    const std::vector<std::string> hundred(many.Files.begin(), many.Files.begin() + 100);
    // addMemoryKib returns only after its child has ended, so the two calls can use the same store
    // name one after the other.
    std::printf("largest resident size of an add: 100 files %ld KiB, 10,000 files %ld KiB\n", addMemoryKib(hundred),
                addMemoryKib(many.Files));
}

}  // namespace

int main(int argc, char** argv)
{
    // The adds are held against each other: their repetitions take turns, so that a
    // disk whose syncs grow slower or faster meanwhile (a shared machine's) weighs on
    // each alike. A --benchmark_enable_random_interleaving given on the command line wins.
    std::string interleaved = "--benchmark_enable_random_interleaving=true";
    // Placed ahead of the caller's arguments because a later flag replaces an earlier one. The
    // array points into `interleaved`, which therefore has to outlive Initialize.
    std::vector<char*> args = {argv[0], interleaved.data()};
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    std::printf("ortin4history on an SQLite store (WAL, synchronous=FULL) in %s\n", bench::WorkFolder("ortin-bench-history").c_str());
    // Called here for their effect alone: the files and the report's store are made now, not
    // inside the first benchmark that asks for them.
    addSeries();
    reportStore();
    const auto add = [](const std::string& name, auto work, int repetitions) {
        // One iteration is one whole add or report. Wall time is what counts, since processor time
        // would leave out the waiting for the disk's syncs.
        bench::AddBenchmark(name, work)->Iterations(1)->Repetitions(repetitions)->UseRealTime();
    };
    shuffledFiles();
    add(kAddFloor, addFloor, 3);
    add(kAdd, addProgram, 3);
    add(kAddShuffled, addShuffled, 3);
    add(kReportFloor, reportFloor, 5);
    add(kReport, reportProgram, 5);
    // derived() runs inside this call and still reads the report's store, so the folder may be
    // removed only afterwards.
    const int status = bench::RunAndPrint(derived);
    std::error_code ignored;
    // The error_code form does not throw, so a folder that cannot be removed leaves the exit
    // status as the benchmarks set it.
    fs::remove_all(bench::WorkFolder("ortin-bench-history"), ignored);
    return status;
}
