#include "history_messages.h"

#include "history_outputs.h"

// lib
#include "archive_file.h"
#include "failure_texts.h"
#include "file_access.h"
#include "shown_path.h"

// Std
#include <span>

namespace ortin::history {

namespace {

constexpr std::string_view kStandardStream = "-";

}  // namespace

ReadoutInput ReadReadout(const std::string& typed, std::istream& in)
{
    ReadoutInput input;
    input.Bytes.resize(kMaxReadoutBytes + 1);
    std::size_t got = 0;
    FileFailure failure = FileFailure::None;
    if (typed == kStandardStream) {
        in.read(reinterpret_cast<char*>(input.Bytes.data()), static_cast<std::streamsize>(input.Bytes.size()));
        got = static_cast<std::size_t>(in.gcount());
        if (in.bad())
            failure = FileFailure::ReadError;
    } else {
        InputFile file = InputFile::open(typed, OpenMode::ReadOnly);
        while (file.isOpen() && got < input.Bytes.size()) {
            const std::size_t piece = file.read(std::span(input.Bytes).subspan(got));
            if (piece == 0)
                break;
            got += piece;
        }
        failure = file.failure();
    }
    input.Bytes.resize(got);
    if (failure != FileFailure::None)
        input.Refusal = std::string("Архив не удается открыть: ") + std::string(FailureReasonText(failure));
    else if (got == 0)
        input.Refusal = "файл пуст: в нем нет ни одного байта";
    else if (got > kMaxReadoutBytes)
        input.Refusal = "файл больше " + std::to_string(kMaxReadoutBytes) + " байт: это не считывание архива прибора";
    else if (LoadArchiveBytes(input.Bytes).Outcome != LoadOutcome::Loaded)
        input.Refusal = "архив пуст";
    else if (got < kFileBytes)
        input.Warning = "файл короче архива: " + std::to_string(got) + " байт из " + std::to_string(kFileBytes)
            + ", недостающие байты считаются нулевыми";
    if (input.Refusal)
        input.Bytes.clear();
    return input;
}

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
    }
    if (outcome.BeforeLater)
        text += " (снято раньше сохраненных считываний и поставлено перед ними)";
    return text;
}

std::string AlsoAtText(const std::string& otherSite)
{
    return "предупреждение: этот файл уже сохранен у объекта «" + ShownPath(otherSite) + "»";
}

std::string StoreFailureText(history::OpenFailure failure, const std::string& reason)
{
    using history::OpenFailure;
    const auto withReason = [&](std::string text) { return reason.empty() ? text : text + ": " + reason; };
    switch (failure) {
    case OpenFailure::Missing:
        return "хранилища нет (его создает первая команда add)";
    case OpenFailure::CannotOpen:
        return withReason("хранилище не удается открыть");
    case OpenFailure::NotAStore:
        return withReason("это не хранилище истории или оно повреждено");
    case OpenFailure::Newer:
        return "хранилище создано более новой версией программы; эта версия его не читает";
    case OpenFailure::Older:
        return "хранилище более старой версии, а обновить его нет прав";
    case OpenFailure::ReadOnly:
        return "хранилище доступно только для чтения, добавлять в него нельзя";
    case OpenFailure::NeedsPassword:
        return "сервер хранилища требует пароль: задайте его в файле ~/.pgpass (или в файле, который "
               "указывает PGPASSFILE) или в переменной окружения PGPASSWORD";
    case OpenFailure::None:
        break;
    }
    return withReason("хранилище не удается открыть");
}

std::string StoreErrorText(const history::SqlError& error)
{
    switch (error.kind()) {
    case history::SqlError::Kind::ReadOnly:
    case history::SqlError::Kind::CannotOpen:
        return std::string("хранилище недоступно для записи: ") + error.what();
    case history::SqlError::Kind::NotAStore:
        return std::string("хранилище повреждено: ") + error.what();
    case history::SqlError::Kind::Busy:
        return std::string("хранилище занято другой программой: ") + error.what();
    case history::SqlError::Kind::ConnectionLost:
        return std::string("связь с сервером хранилища потеряна: ") + error.what();
    case history::SqlError::Kind::NeedsPassword:
        return std::string("сервер хранилища требует пароль: ") + error.what();
    case history::SqlError::Kind::Failed:
        break;
    }
    return std::string("ошибка хранилища: ") + error.what();
}

}  // namespace ortin::history
