/*
 * Maps load outcomes to messages, and messages to fixed texts, through switches that name each
 * enumerator.
 */
#include "view_messages.h"

namespace ortin {

std::string_view MessageText(ViewMessage message)
{
    // The returned views point at string literals, so they stay valid for the whole run of the
    // program.
    switch (message) {
    case ViewMessage::None: return {};
    case ViewMessage::NoFileName: return "Не задано имя файла архива";
    case ViewMessage::CannotOpen: return "Архив не удается открыть";
    case ViewMessage::Empty: return "архив пуст";
    case ViewMessage::DateNotFound: return "Указанная дата не найдена";
    case ViewMessage::NoEvents: return "нет событий";
    }
    // Reached only by a value that is no enumerator.
    return {};
}

ViewMessage MessageFor(LoadOutcome outcome)
{
    switch (outcome) {
    case LoadOutcome::Loaded: return ViewMessage::None;
    case LoadOutcome::NoFileName: return ViewMessage::NoFileName;
    case LoadOutcome::CannotOpen: return ViewMessage::CannotOpen;
    case LoadOutcome::Empty: return ViewMessage::Empty;
    }
    return ViewMessage::None;
}

}  // namespace ortin
