// Fuzz target: two or three readouts into a store, in an order the input chooses,
// then the store's own check; then that store written to a file, damaged where the
// input says, and every reading command of ortin4history run on it.
//
// The input's first byte chooses the order and whether each later readout is read
// from the input or made from the one before it by writing records that the input
// gives (so that readouts overlap as a device's do). Its last byte says how many bytes
// of the store's file to change (up to 16), each given by the four bytes before it:
// where (three bytes, taken modulo the file's size) and the new byte.
//
// Whatever the rings, adding never fails, and the check finds the history equal to a
// fresh merge of the stored readouts, every readout's bytes equal to its SHA-256.
// Whatever the damage, no reading command crashes; a report of the whole history that
// ends well lists every record that was added, once and in order, and an export that
// ends well gives back files that were added, and all of them.

#include "fuzz_checks.h"

// lib
#include "archive_file.h"
#include "history_run.h"
#include "history_store.h"
#include "sqlite_connection.h"
#include "store_schema.h"

// Std
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <span>
#include <sstream>
#include <string>
#include <vector>

// POSIX
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace ortin;
using ortin::fuzz::Require;

constexpr std::size_t kMostChanges = 16;
constexpr std::size_t kChangeBytes = 4;

// The next ring: `count` records from the input written after the ones of `previous`.
ArchiveImage continued(ArchiveImage image, std::span<const std::uint8_t> records)
{
    for (std::size_t at = 0; at + kRecordBytes <= records.size(); at += kRecordBytes) {
        std::array<std::uint8_t, kRecordBytes> eight{};
        std::copy_n(records.begin() + static_cast<std::ptrdiff_t>(at), kRecordBytes, eight.begin());
        image.writeNext(ArchiveRecord::fromBytes(eight));
    }
    return image;
}

// The process's own folder for the store's files, in memory where the system has one.
const fs::path& scratch()
{
    static const fs::path folder = [] {
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "ortin-history-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        return fs::path(pattern);
    }();
    return folder;
}

std::vector<std::uint8_t> fileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Said {
    int Status = 0;
    std::string Out;
};

Said history(std::vector<std::string> args)
{
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    Said said;
    said.Status = historycli::RunHistory(args, in, out, err);
    said.Out = out.str();
    return said;
}

// The seq of every record of a csv report, in the order listed; gaps have none.
std::vector<std::string> seqsOf(const std::string& csv)
{
    std::vector<std::string> seqs;
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) {
        // site,seq,...: the site is "S", so the seq is the second field.
        const std::size_t comma = line.find(',');
        const std::size_t next = line.find(',', comma + 1);
        if (comma != std::string::npos && next != std::string::npos && next > comma + 1)
            seqs.push_back(line.substr(comma + 1, next - comma - 1));
    }
    return seqs;
}

// The contents of the files in `folder`, in the order of their bytes.
std::vector<std::vector<std::uint8_t>> filesIn(const fs::path& folder)
{
    std::vector<std::vector<std::uint8_t>> contents;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        contents.push_back(fileBytes(entry.path()));
    std::sort(contents.begin(), contents.end());
    return contents;
}

void checkDamaged(history::HistoryStore& store, std::span<const std::uint8_t> changes)
{
    const fs::path clean = scratch() / "clean.sqlite";
    const fs::path damaged = scratch() / "damaged.sqlite";
    std::error_code error;
    for (const auto& path : {clean, damaged, scratch() / "export"})
        fs::remove_all(path, error);
    store.connection().execute("VACUUM INTO '" + clean.string() + "'");
    auto bytes = fileBytes(clean);
    Require(!bytes.empty(), "the store is written to a file");
    for (std::size_t at = 0; at + kChangeBytes <= changes.size(); at += kChangeBytes) {
        const std::size_t where = (std::size_t{changes[at]} << 16 | std::size_t{changes[at + 1]} << 8
                                   | std::size_t{changes[at + 2]})
            % bytes.size();
        bytes[where] = changes[at + 3];
    }
    std::ofstream(damaged, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                   static_cast<std::streamsize>(bytes.size()));

    const std::string store0 = clean.string();
    const std::string store1 = damaged.string();
    const Said report = history({"--store", store0, "report", "--site", "S", "--format", "csv"});
    const Said damagedReport = history({"--store", store1, "report", "--site", "S", "--format", "csv"});
    if (damagedReport.Status == historycli::kExitOk)
        Require(seqsOf(damagedReport.Out) == seqsOf(report.Out),
                "a report read whole from a damaged store lists every record added, once and in order, or fails");

    const fs::path exported = scratch() / "export";
    const Said cleanExport = history({"--store", store0, "export", "--site", "S", "-o", (exported / "0").string()});
    const Said damagedExport = history({"--store", store1, "export", "--site", "S", "-o", (exported / "1").string()});
    if (cleanExport.Status == historycli::kExitOk && damagedExport.Status == historycli::kExitOk)
        Require(filesIn(exported / "1") == filesIn(exported / "0"),
                "an export from a damaged store gives back every file added, as added, or fails");

    for (const auto& args : std::vector<std::vector<std::string>>{
             {"sites"}, {"readouts", "--site", "S"}, {"report", "--site", "S", "--entry", "5", "--format", "json"},
             {"verify"}}) {
        std::vector<std::string> line = {"--store", store1};
        line.insert(line.end(), args.begin(), args.end());
        history(line);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::span<const std::uint8_t> input(data, size);
    if (input.empty())
        return 0;
    const std::size_t changeCount = std::min<std::size_t>(input.back() % (kMostChanges + 1), (size - 1) / kChangeBytes);
    const auto changes = input.subspan(size - 1 - changeCount * kChangeBytes, changeCount * kChangeBytes);
    input = input.first(size - 1 - changeCount * kChangeBytes);
    if (input.size() < 2)
        return 0;
    const std::uint8_t choice = input[0];
    std::span<const std::uint8_t> rest = input.subspan(1);

    std::vector<std::vector<std::uint8_t>> files;
    const std::size_t first = std::min(rest.size(), kFileBytes);
    files.emplace_back(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(first));
    rest = rest.subspan(first);
    const std::size_t readouts = 2 + (choice & 1);
    for (std::size_t k = 1; k < readouts && !rest.empty(); ++k) {
        const bool madeFromThePrevious = (choice >> k & 2) != 0;
        if (madeFromThePrevious) {
            // A length byte, then that many records.
            const std::size_t count = std::min<std::size_t>(rest[0], (rest.size() - 1) / kRecordBytes);
            const auto records = rest.subspan(1, count * kRecordBytes);
            files.push_back(continued(ArchiveImage::fromFileBytes(files.back()), records).toFileBytes());
            rest = rest.subspan(1 + count * kRecordBytes);
        } else {
            const std::size_t length = std::min(rest.size(), kFileBytes);
            files.emplace_back(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(length));
            rest = rest.subspan(length);
        }
    }

    // The order of adding: one of the permutations, chosen by the input.
    std::vector<std::size_t> order(files.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    for (int turn = 0; turn < (choice >> 4); ++turn)
        std::next_permutation(order.begin(), order.end());

    // The store in memory: the history's rules, without a disk's waits.
    auto connection = history::OpenSqlite(":memory:", history::SqliteOpen::Write);
    history::UpgradeSchema(*connection);
    history::HistoryStore store(std::move(connection));
    for (const std::size_t k : order) {
        if (files[k].empty() || LoadArchiveBytes(files[k]).Outcome != LoadOutcome::Loaded)
            continue;
        store.add("S", "r" + std::to_string(k), files[k], "2024-01-01T00:00:00Z");
    }
    Require(store.verify().empty(), "the history is the fresh merge of its readouts");
    if (!changes.empty())
        checkDamaged(store, changes);
    return 0;
}
