/*
 * Reads a readout file and decides whether it can be stored, then puts into Russian what the store
 * answers. ReadReadout yields either bytes of the right size or a reason for refusal. The outcome
 * of adding them goes through AddedText, which hands the refused case to RefusedReadoutText and
 * takes the words for a gap from GapText. Failures have two routes: StoreFailureText for a store
 * that did not open, StoreErrorText for an error raised later. Findings about damaged rows become
 * text in VerifyFindingText, and DamagedStore wraps that text in an error for the caller to throw.
 * The functions keep no state between calls.
 */
#include "history_messages.h"

#include "history_outputs.h"

// lib
#include "archive_check.h"
#include "archive_file.h"
#include "output_formats.h"
#include "program_messages.h"
#include "record_texts.h"
#include "file_access.h"
#include "shown_path.h"

// Std
#include <algorithm>
#include <iterator>
#include <span>

namespace ortin::history {

namespace {

// Compared with the argument exactly as typed, so a file that is itself named "-" has to be given
// as "./-".
constexpr std::string_view kStandardStream = "-";

}  // namespace

ReadoutInput ReadReadout(const std::string& typed, std::istream& in)
{
    ReadoutInput input;
    // The extra byte is how a file that is too long is noticed: got then reaches kFileBytes + 1,
    // and the rest of the file need not be read.
    input.Bytes.resize(kFileBytes + 1);
    std::size_t got = 0;
    FileFailure failure = FileFailure::None;
    if (typed == kStandardStream) {
        // Input shorter than the buffer sets failbit and eofbit, which is an ordinary end here.
        // gcount() gives the real length, and only badbit counts as a failed read.
        in.read(reinterpret_cast<char*>(input.Bytes.data()), static_cast<std::streamsize>(input.Bytes.size()));
        got = static_cast<std::size_t>(in.gcount());
        if (in.bad())
            failure = FileFailure::ReadError;
    } else {
        InputFile file = InputFile::open(typed, OpenMode::ReadOnly);
        // One read may return less than was asked for, so pieces are gathered until the buffer is
        // full or a read gives 0. A file that did not open skips the loop and leaves got at 0;
        // failure() below tells an error from a plain end.
        while (file.isOpen() && got < input.Bytes.size()) {
            const std::size_t piece = file.read(std::span(input.Bytes).subspan(got));
            if (piece == 0)
                break;
            got += piece;
        }
        failure = file.failure();
    }
    input.Bytes.resize(got);
    const std::string notAReadout = "это не считывание архива прибора: ";
    // Runs on whatever length was read. Its fields are consulted only in the last two branches
    // below, which are reached when got is exactly kFileBytes.
    const ArchiveCheck check = CheckArchiveBytes(input.Bytes);
    // The order matters. A failed open or read also leaves too few bytes, so the failure is tested
    // first; otherwise a missing file would be reported as one without bytes. The length comes
    // next, and the contents are judged last.
    if (failure != FileFailure::None)
        input.Refusal = CannotOpenText(failure);
    else if (got == 0)
        input.Refusal = NoBytesText(typed);
    else if (got > kFileBytes)
        input.Refusal = notAReadout + "файл длиннее " + std::to_string(kFileBytes) + " байт";
    else if (got < kFileBytes)
        input.Refusal = notAReadout + "в файле " + std::to_string(got) + " байт, а в считывании "
            + std::to_string(kFileBytes);
    else if (check.Empty)
        input.Refusal = "архив пуст";
    else if (!check.WriteOffsetInRange)
        input.Refusal = notAReadout + "позиция записи " + std::to_string(check.WriteOffset)
            + " вне допустимых пределов (от 0 до " + std::to_string(kRingBytes) + ", кратна "
            + std::to_string(kRecordBytes) + ")";
    // The caller gets either a Refusal or exactly kFileBytes bytes, not both.
    if (input.Refusal)
        input.Bytes.clear();
    return input;
}

std::optional<std::string> SiteNameProblem(std::string_view name)
{
    if (name.empty())
        return "не задано имя объекта";
    // A name is valid UTF-8 when ValidUtf8 gives it back unchanged. The zero byte needs its own
    // test because it is valid UTF-8.
    if (ValidUtf8(name) != name || name.find('\0') != std::string_view::npos)
        return "имя объекта не в кодировке UTF-8";
    // Blanks: the ASCII ones and the Unicode spaces a typed name may hold.
    constexpr std::string_view kBlanks[] = {" ", "\t", "\n", "\r", "\v", "\f", "\u00A0", "\u2000", "\u2001",
                                            "\u2002", "\u2003", "\u2004", "\u2005", "\u2006", "\u2007",
                                            "\u2008", "\u2009", "\u200A", "\u200B", "\u202F", "\u205F",
                                            "\u3000", "\uFEFF"};
    // Strips one leading blank per turn and accepts the name at the first place where none
    // matches: " A" loses its space, then "A" ends the search. Only the local view is shortened,
    // so an accepted name keeps its outer blanks.
    for (std::string_view rest = name; !rest.empty();) {
        // The blanks are one to three bytes long, so each is compared as a whole prefix. substr
        // stops at the end of `rest`, so a short remainder simply does not match.
        const auto blank = std::find_if(std::begin(kBlanks), std::end(kBlanks),
                                        [&](std::string_view b) { return rest.substr(0, b.size()) == b; });
        if (blank == std::end(kBlanks))
            return std::nullopt;
        rest.remove_prefix(blank->size());
    }
    return "имя объекта из одних пробелов";
}

// The four outcomes that place the readout in the history leave the switch by break and may get
// the note about an earlier readout. AlreadyStored and Refused return at once, since nothing was
// placed.
std::string AddedText(const history::AddOutcome& outcome, const std::string& site)
{
    using Kind = history::AddOutcome::Kind;
    std::string text;
    switch (outcome.Outcome) {
    case Kind::First:
        text = "первое считывание объекта «" + ShownPath(site) + "», записей: " + std::to_string(outcome.NewRecords);
        break;
    case Kind::Continues:
        text = "новых записей: " + std::to_string(outcome.NewRecords);
        break;
    case Kind::NothingNew:
        text = "нового нет: все записи уже в истории";
        break;
    case Kind::Gap:
        text = "записей: " + std::to_string(outcome.NewRecords) + "; " + GapText(outcome.GapFrom, outcome.GapTo);
        break;
    case Kind::AlreadyStored:
        return "уже в хранилище: это считывание объекта «" + ShownPath(site) + "» уже сохранено";
    case Kind::Refused:
        return RefusedReadoutText(outcome);
    }
    if (outcome.BeforeLater)
        text += " (снято раньше сохраненных считываний и поставлено перед ними)";
    return text;
}

std::string AlsoAtText(const std::string& otherSite)
{
    return "предупреждение: этот файл уже сохранен у объекта «" + ShownPath(otherSite) + "»";
}

// Here the gap runs backwards: its end, GapTo, is earlier than its start, GapFrom. The text
// therefore names GapTo first, for example "кончается (09:00...) раньше, чем начинается
// (10:00...)". An end without a record is shown as "?".
std::string RefusedReadoutText(const history::AddOutcome& outcome)
{
    const auto moment = [](const std::optional<ArchiveRecord>& record) {
        return record ? FormatRecordDateTime(*record) : std::string("?");
    };
    return "это не считывание архива прибора этого объекта: с ним в истории был бы пропуск, который кончается ("
        + moment(outcome.GapTo) + ") раньше, чем начинается (" + moment(outcome.GapFrom)
        + "): это считывание другого прибора, или часы прибора переводили назад";
}

namespace {

// "what is wrong (the engine's words)", or the Russian text alone without any words.
std::string withWords(std::string text, const std::string& words)
{
    if (!words.empty())
        text += " (" + words + ")";
    return text;
}

}  // namespace

// The reason is added only where it says more than the fixed sentence; for Missing, Folder, Newer,
// Older, ReadOnly and NeedsPassword it is dropped. CannotOpen and None fall to the general
// sentence after the switch.
std::string StoreFailureText(history::OpenFailure failure, const std::string& reason)
{
    using history::OpenFailure;
    switch (failure) {
    case OpenFailure::Missing:
        return "хранилища нет (его создает первая команда add)";
    case OpenFailure::CannotOpen:
        break;
    case OpenFailure::NotAStore:
        return withWords("это не хранилище истории", reason);
    case OpenFailure::Damaged:
        return withWords("хранилище повреждено", reason);
    case OpenFailure::Folder:
        return "это папка, а не файл хранилища";
    case OpenFailure::Newer:
        return "хранилище создано более новой версией программы; эта версия его не читает";
    case OpenFailure::Older:
        return "хранилище более старой версии, а обновить его нет прав";
    case OpenFailure::ReadOnly:
        return "хранилище доступно только для чтения, добавлять в него нельзя";
    case OpenFailure::NoRights:
        return withWords("нет прав на чтение хранилища", reason);
    case OpenFailure::NeedsPassword:
        return "сервер хранилища требует пароль: задайте его в файле ~/.pgpass (или в файле, который "
               "указывает PGPASSFILE) или в переменной окружения PGPASSWORD";
    // The reason is the entire message here, with no sentence of ours around it, so the caller
    // must supply one that reads well alone.
    case OpenFailure::NotAPlace:
        return reason;
    case OpenFailure::None:
        break;
    }
    return withWords("хранилище не удается открыть", reason);
}

// The kind picks the opening words, and ownWords() picks how the detail is joined: "хранилище
// повреждено: DETAIL" for the store's own finding, "хранилище повреждено (DETAIL)" for the
// engine's.
std::string StoreErrorText(const history::SqlError& error)
{
    std::string text;
    switch (error.kind()) {
    case history::SqlError::Kind::ReadOnly:
    case history::SqlError::Kind::CannotOpen:
        text = "хранилище недоступно для записи";
        break;
    case history::SqlError::Kind::NotAStore:
        text = "это не хранилище истории";
        break;
    case history::SqlError::Kind::Damaged:
        text = "хранилище повреждено";
        break;
    case history::SqlError::Kind::Busy:
        text = "хранилище занято другой программой";
        break;
    case history::SqlError::Kind::DiskFull:
        text = "на диске хранилища нет места";
        break;
    case history::SqlError::Kind::ConnectionLost:
        text = "связь с сервером хранилища потеряна";
        break;
    case history::SqlError::Kind::NeedsPassword:
        text = "сервер хранилища требует пароль";
        break;
    case history::SqlError::Kind::Failed:
        text = "ошибка хранилища";
        break;
    }
    // The store's own findings are Russian and say what is wrong; the engine's words
    // stand in parentheses after it.
    if (error.ownWords())
        return text + ": " + error.what();
    return withWords(std::move(text), error.what());
}

std::string VerifyFindingText(const history::VerifyFinding& finding)
{
    using Kind = history::VerifyFinding::Kind;
    // An integrity finding is worded from Detail alone, so it returns before the prefix that names
    // a site, a readout and a file.
    if (finding.What == Kind::Integrity)
        return "Проверка SQLite: " + finding.Detail;
    std::string text = "Объект «" + ShownPath(finding.Site) + "», считывание " + std::to_string(finding.Readout) + " ("
        + ShownPath(finding.FileName) + "): ";
    switch (finding.What) {
    case Kind::BytesDiffer:
        return text + "байты не совпадают с SHA-256";
    case Kind::SizeDiffers:
        return text + "размер не совпадает с сохраненным";
    case Kind::PlaceDiffers:
        return text + "стоит не на своем месте в порядке считываний";
    case Kind::JoinDiffers:
        return text + "иначе продолжает историю, чем при повторном слиянии";
    case Kind::RecordsDiffer:
        return text + "его записи в истории не совпадают с повторным слиянием";
    // The one kind that uses Found and Expected: with 118 and 120 the line ends "в хранилище 118
    // его записей из 120".
    case Kind::CountDiffers:
        return text + "в хранилище " + std::to_string(finding.Found) + " его записей из "
            + std::to_string(finding.Expected);
    // Handled before the switch; the case stays so that the switch names this kind too.
    case Kind::Integrity:
        break;
    }
    return text;
}

// Builds the error and returns it; throwing is left to the caller.
history::SqlError DamagedStore(const std::string& finding)
{
    return history::SqlError::StoreFault(history::SqlError::Kind::Damaged, finding);
}

std::optional<history::SqlError> DamagedStore(const std::vector<history::VerifyFinding>& findings)
{
    if (findings.empty())
        return std::nullopt;
    // Only the first finding is worded and the others are counted: three findings give the first
    // one's text and "и еще расхождений: 2".
    std::string text = VerifyFindingText(findings.front());
    if (findings.size() > 1)
        text += " (и еще расхождений: " + std::to_string(findings.size() - 1) + "; подробнее — verify)";
    return DamagedStore(text);
}

// Starts with "хранилище повреждено" itself. StoreErrorText puts the same words before a Damaged
// error, so this text is meant to be shown directly; sent through DamagedStore it would say them
// twice.
std::string DamagedReadoutText(const std::string& site, const history::ReadoutSummary& readout)
{
    return "хранилище повреждено: считывание " + std::to_string(readout.Number) + " объекта «" + ShownPath(site)
        + "» (" + ShownPath(readout.FileName) + ") не совпадает со своими SHA-256 и размером";
}

}  // namespace ortin::history
