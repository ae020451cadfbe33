// Fuzz target: any bytes as a file for --check. The summary of the whole bytes must
// equal the summary of the same bytes handed over in pieces (the pieces' sizes come
// from the input's last byte), its counts must fit the ring, and its text and json
// forms must be written. Besides crashes and sanitizer findings, a broken promise
// aborts the run.

#include "fuzz_checks.h"

// lib
#include "archive_check.h"
#include "archive_file.h"
#include "output_formats.h"
#include "record_texts.h"

// Std
#include <algorithm>
#include <cstdint>
#include <span>

// third party
#include <nlohmann/json.hpp>

namespace {

using namespace ortin;
using ortin::fuzz::Require;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    const ArchiveCheck check = CheckArchiveBytes(bytes);

    const std::size_t piece = size == 0 ? 1 : 1 + data[size - 1] * 37U;
    ArchiveCheckBuilder builder;
    for (std::size_t at = 0; at < size; at += piece)
        builder.add(bytes.subspan(at, std::min(piece, size - at)));
    Require(builder.finish() == check, "the summary does not depend on how the bytes arrive");

    Require(check.FileBytes == size, "the size is the bytes' count");
    Require(check.Sha256.size() == 64, "the SHA-256 is 64 hex digits");
    Require(check.Empty == LoadArchiveBytes(bytes).Image.isEmpty(), "empty exactly as loading says");
    if (check.Empty) {
        Require(check.BlankRecords + check.IncorrectRecords + check.OutOfRangeRecords + check.BackwardsRecords == 0,
                "an empty archive's records are not counted");
    } else {
        Require(check.BlankRecords + check.IncorrectRecords <= kRingRecords, "blank and incorrect records fit the ring");
        Require(check.OutOfRangeRecords + check.BlankRecords + check.IncorrectRecords <= kRingRecords,
                "a record is counted once among blank, incorrect and out of range");
        Require(check.BackwardsRecords < kRingRecords, "the newest dated record cannot run backwards");
        Require(check.NewestDated.has_value() == check.OldestDated.has_value(),
                "a newest dated record exactly when an oldest one");
        Require(!check.NewestDated || (IsoDateTime(*check.NewestDated) && IsoDateTime(*check.OldestDated)),
                "the newest and the oldest dated record have an ISO date-time");
    }
    if (size != kFileBytes || !check.WriteOffsetInRange)
        Require(check.damaged(), "a wrong size or write position is damage");

    const std::string text = CheckSummaryText("/a/arhiv.dat", check);
    Require(text.ends_with(check.damaged() ? "Итог: найдены повреждения\n" : "Итог: повреждений нет\n"),
            "the summary ends with its verdict");
    const auto json = nlohmann::json::parse(CheckJson("/a/arhiv.dat", check));
    Require(json.at("damaged") == check.damaged(), "json: the verdict");
    Require(json.at("file_bytes") == check.FileBytes, "json: the size");
    return 0;
}
