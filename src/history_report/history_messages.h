#pragma once
// What ortin4history says about a store and about the readouts it adds, shared with the
// history window (which shows the same words): reading a readout file and the reasons
// it is refused, what adding it did, why a store cannot be opened or used.

#include "history_store.h"
#include "store_open.h"

// Std
#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace ortin::history {

// The largest readout add takes: an archive file is 7,940 bytes; a file many times
// that is not a readout of the device.
inline constexpr std::size_t kMaxReadoutBytes = 1 << 20;

// A readout file as add reads it: at most kMaxReadoutBytes and a byte more.
struct ReadoutInput {
    std::vector<std::uint8_t> Bytes;
    // Why it is not added (nothing of it is stored): "Архив не удается открыть: нет
    // такого файла", "файл пуст: ...", "файл больше ... байт: ...", "архив пуст".
    std::optional<std::string> Refusal;
    // Added, with this said first: a file shorter than an archive.
    std::optional<std::string> Warning;
};

// Reads `typed` (a path, UTF-8 on Windows; "-" reads `in`) as add does and checks it
// as ortin4report would document it.
ReadoutInput ReadReadout(const std::string& typed, std::istream& in);

// What adding a readout of `site` did, as add's line after the file's name:
// "новых записей: 12", "уже в хранилище: ...", a gap with GapText. The site's name
// with control characters shown escaped.
std::string AddedText(const history::AddOutcome& outcome, const std::string& site);
// The warning about another site holding the same file.
std::string AlsoAtText(const std::string& otherSite);

// Why a store could not be opened: "хранилища нет (его создает первая команда add)",
// "это не хранилище истории или оно повреждено: REASON", ...
std::string StoreFailureText(history::OpenFailure failure, const std::string& reason);
// A failure of an opened store: "хранилище повреждено: ...", "связь с сервером
// хранилища потеряна: ...", ...
std::string StoreErrorText(const history::SqlError& error);

}  // namespace ortin::history
