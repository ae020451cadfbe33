// Fuzz target: two or three readouts into a store, in an order the input chooses,
// then the store's own check. The input's first byte chooses the order and whether
// each later readout is read from the input or made from the one before it by
// writing records that the input gives (so that readouts overlap as a device's do).
// Whatever the rings, adding never fails, and the check finds the history equal to a
// fresh merge of the stored readouts, every readout's bytes equal to its SHA-256.

#include "fuzz_checks.h"

// lib
#include "archive_file.h"
#include "history_store.h"
#include "store_open.h"

// Std
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace {

using namespace ortin;
using ortin::fuzz::Require;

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::uint8_t choice = data[0];
    std::span<const std::uint8_t> rest(data + 1, size - 1);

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

    auto opened = history::OpenStore({history::StoreKind::SqliteFile, ":memory:", false}, history::StoreAccess::Write);
    Require(opened.Store != nullptr, "a store in memory opens");
    for (const std::size_t k : order) {
        if (files[k].empty() || LoadArchiveBytes(files[k]).Outcome != LoadOutcome::Loaded)
            continue;
        opened.Store->add("S", "r" + std::to_string(k), files[k], "2024-01-01T00:00:00Z");
    }
    Require(opened.Store->verify().empty(), "the history is the fresh merge of its readouts");
    return 0;
}
