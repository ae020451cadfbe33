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
#include <string_view>
#include <vector>

namespace ortin::history {

// A readout file as add reads it: an archive file's bytes and one more at most.
struct ReadoutInput {
    std::vector<std::uint8_t> Bytes;
    // Why it is not added (nothing of it is stored), in ortin4report's words where it
    // has them: "Архив не удается открыть: нет такого файла", "в файле нет ни одного
    // байта", "архив пуст"; else "это не считывание архива прибора: ...".
    std::optional<std::string> Refusal;
};

// Reads `typed` (a path, UTF-8 on Windows; "-" reads `in`) as add does. The history
// keeps only whole readouts of the device: a file of exactly an archive file's size,
// not empty, whose write position is one the device writes (a multiple of a record
// from the ring's start to its end). Anything else is refused with the reason.
ReadoutInput ReadReadout(const std::string& typed, std::istream& in);

// Why `name` cannot name a site, in Russian; none when it can. Refused: the empty name,
// a name of blanks only, a name that is not valid UTF-8 or holds a zero byte (a server
// refuses both, a file would keep them).
std::optional<std::string> SiteNameProblem(std::string_view name);

// What adding a readout of `site` did, as add's line after the file's name:
// "новых записей: 12", "уже в хранилище: ...", a gap with GapText. The site's name
// with control characters shown escaped.
std::string AddedText(const history::AddOutcome& outcome, const std::string& site);
// The warning about another site holding the same file.
std::string AlsoAtText(const std::string& otherSite);
// Why a readout the store would not place was refused (AddOutcome::Kind::Refused).
std::string RefusedReadoutText(const history::AddOutcome& outcome);

// Why a store could not be opened: "хранилища нет (его создает первая команда add)",
// "это не хранилище истории или оно повреждено: REASON", ...
std::string StoreFailureText(history::OpenFailure failure, const std::string& reason);
// A failure of an opened store: "хранилище повреждено (...)", "связь с сервером
// хранилища потеряна (...)", ...: what is wrong, then the engine's words in
// parentheses, or the store's own finding after a colon.
std::string StoreErrorText(const history::SqlError& error);

// A finding of verify or of a reading's cheap check, as verify's line says it:
// "Объект «S», считывание 2 (b.dat): байты не совпадают с SHA-256" (names with their
// control characters shown escaped).
std::string VerifyFindingText(const history::VerifyFinding& finding);

// The failure a reading throws when it finds the store's rows disagree with what the
// store says of them: a Damaged StoreFault with `finding`'s text.
history::SqlError DamagedStore(const std::string& finding);
// The same for the first of `findings` (and how many more there are); none when there
// are none.
std::optional<history::SqlError> DamagedStore(const std::vector<history::VerifyFinding>& findings);

// A readout whose stored bytes are not those that were added (ReadoutBytesSound).
std::string DamagedReadoutText(const std::string& site, const history::ReadoutSummary& readout);

}  // namespace ortin::history
