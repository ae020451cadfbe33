#pragma once
// The messages with which a view run can end, and their fixed texts.

#include "archive_file.h"

#include <string_view>

namespace ortin {

enum class ViewMessage {
    None,
    NoFileName,    // "Не задано имя файла архива"
    CannotOpen,    // "Архив не удается открыть"
    Empty,         // "архив пуст"
    DateNotFound,  // "Указанная дата не найдена"
    NoEvents,      // "нет событий"
};

// The text shown to the user; empty for None.
std::string_view MessageText(ViewMessage message);

// The message of a failed load; None for Loaded.
ViewMessage MessageFor(LoadOutcome outcome);

}  // namespace ortin
