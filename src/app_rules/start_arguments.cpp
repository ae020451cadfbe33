/*
 * Turns the words of the command line into a StartRequest, and the file it names into a
 * FileChoice. Reading goes in two passes: help and version are looked up first among the words
 * before "--", then one loop takes the remaining words from left to right and stops at the first
 * error. The file stays as typed in the request; DecideStartFile later makes it a full path and
 * puts it under the same extension rule as a name from the dialog. The fixed texts are constants,
 * so the views handed out stay valid for the whole run.
 */
#include "start_arguments.h"

#include "app_texts.h"
#include "full_path.h"
#include "utf8_path.h"

// Std
#include <algorithm>
#include <filesystem>

namespace ortin {

namespace {

constexpr std::string_view kHelp =
    "Использование: ortin4doc [ПАРАМЕТРЫ] [ФАЙЛ.dat]\n"
    "\n"
    "Открывает окно «Документирование архива ОРТИН-4». Если указан ФАЙЛ, он\n"
    "выбирается как файл архива так же, как через «Файл» → «Задать имя файла\n"
    "архива» (F3): имя без расширения дополняется «.dat», имя с другим\n"
    "расширением или папка отклоняются с предупреждением «Неверно задано имя\n"
    "файла», и программа начинает без выбранного файла. Файл читается только\n"
    "тогда, когда нажата кнопка просмотра архива.\n"
    "\n"
    "ortin4doc --history [--site ОБЪЕКТ] [ХРАНИЛИЩЕ] открывает окно «История\n"
    "объектов ОРТИН-4»: объекты хранилища истории, которое ведет ortin4history,\n"
    "история выбранного объекта с фильтрами и график событий по дням; в него\n"
    "можно добавлять считывания. ХРАНИЛИЩЕ задается так же, как параметр --store\n"
    "программы ortin4history: файл SQLite. Без него открывается хранилище,\n"
    "выбранное в окне в прошлый раз, а если его нет — хранилище ortin4history по\n"
    "умолчанию (переменная окружения ORTIN4HISTORY_STORE или\n"
    "~/.local/share/ortin4doc/history.sqlite).\n"
    "\n"
    "Параметры:\n"
    "  -h, --help        эта справка\n"
    "  --version         версия программы\n"
    "  --history         окно истории объектов вместо окна архива\n"
    "  --site ОБЪЕКТ     с --history: сразу показать историю этого объекта\n"
    "  --                дальше только имя файла (для имени, которое начинается\n"
    "                    со знака «-»)\n"
    "Принимаются и общие параметры окон Qt, например -platform offscreen.\n"
    "\n"
    "Коды завершения:\n"
    "  0  окно закрыто (или выведена справка либо версия)\n"
    "  2  ошибка в командной строке\n"
    "  3  окно не открылось: не найден дисплей (переменная DISPLAY не задана\n"
    "     или X-сервер не отвечает) либо оконная система не запустилась;\n"
    "     причина выводится в стандартный поток ошибок\n"
    "\n"
    "Файл архива только читается и никогда не изменяется.\n";

constexpr std::string_view kNoDisplay =
    "ortin4doc: не найден дисплей, окну негде показаться (проверьте переменную DISPLAY)\n";

constexpr std::string_view kUsage =
    "Использование: ortin4doc [ПАРАМЕТРЫ] [ФАЙЛ.dat]\n"
    "       ortin4doc --history [--site ОБЪЕКТ] [ХРАНИЛИЩЕ]\n"
    "Подробнее: ortin4doc --help\n";

StartRequest usageError(std::string message)
{
    StartRequest request;
    request.Outcome = StartRequest::Kind::UsageError;
    request.Error = std::move(message);
    return request;
}

}  // namespace

StartRequest DecideStartArguments(const std::vector<std::string>& args)
{
    // Without "--" this is the end of the list, so every word may be an option.
    const auto optionsEnd = std::find(args.begin(), args.end(), "--");
    // Searching ahead of the loop lets help win over errors too: "--bad --help" and "--site
    // --help" both give help.
    const auto given = [&](std::string_view option) { return std::find(args.begin(), optionsEnd, option) != optionsEnd; };
    StartRequest request;
    if (given("-h") || given("--help")) {
        request.Outcome = StartRequest::Kind::Help;
        return request;
    }
    if (given("--version")) {
        request.Outcome = StartRequest::Kind::Version;
        return request;
    }
    constexpr std::string_view kSiteOption = "--site";
    for (auto arg = args.begin(); arg != args.end(); ++arg) {
        // Comparing positions with optionsEnd makes the same word an option before "--" and a
        // plain name after it.
        if (arg < optionsEnd && *arg == "--history") {
            request.History = true;
            continue;
        }
        // The name must end here or go on with "=", so "--sites" falls through to the unknown
        // option error.
        if (arg < optionsEnd && arg->starts_with(kSiteOption)
            && (arg->size() == kSiteOption.size() || (*arg)[kSiteOption.size()] == '=')) {
            // Each --site needs a name of its own: a bare last one is no repeat of the one before.
            request.Site.reset();
            // In "--site=A1" the option takes 6 characters and "=" one more, so the name starts at
            // index 7. In the two-word form the next word is taken whatever it begins with, but
            // only if it stands before "--"; stepping the iterator keeps the loop from reading it
            // again as a file.
            if (arg->size() > kSiteOption.size())
                request.Site = arg->substr(kSiteOption.size() + 1);
            else if (arg + 1 < optionsEnd)
                request.Site = *++arg;
            // Catches both a bare "--site" with no word to take and "--site=" with nothing after
            // the sign.
            if (!request.Site || request.Site->empty())
                return usageError("--site: не задано имя объекта");
            continue;
        }
        // The emptiness test must come before front(), which is undefined on an empty string; an
        // empty word is therefore read as a file name.
        if (arg < optionsEnd && !arg->empty() && arg->front() == '-')
            return usageError("неизвестный параметр: " + *arg);
        // Passes over the first "--" only; a second one is a file name.
        if (arg == optionsEnd)
            continue;
        // Tests whether a name was given, not whether it has text, so an empty first name also
        // counts. Names on both sides of "--" add up: "a.dat -- b.dat" is refused.
        if (request.File)
            return usageError("можно указать только один файл архива или хранилище");
        request.File = *arg;
    }
    // Checked after the loop, since "--history" may come later than "--site".
    if (request.Site && !request.History)
        return usageError("--site задается только вместе с --history");
    return request;
}

FileChoice DecideStartFile(std::string_view path, std::string_view currentDirectory, bool isDirectory)
{
    // Built before the tests so that a refusal carries the full name as well.
    const std::string name = FullPath(path, currentDirectory);
    // No file name: an empty path, or one that ends in a separator (a backslash too on Windows).
    if (isDirectory || !PathFromUtf8(name).has_filename()) {
        // DecideFileChoice looks at text only, so it would accept a folder called "x.dat" and turn
        // "/a/b/" into "/a/b/.dat". Such names have to be refused before it is asked.
        FileChoice refused;
        refused.Outcome = FileChoice::Kind::WrongExtension;
        refused.FileName = name;
        return refused;
    }
    // A path is passed in every case, so the outcome here is Chosen or WrongExtension, not
    // Cancelled.
    return DecideFileChoice(name);
}

std::string_view StartHelpText() { return kHelp; }
std::string_view StartUsageText() { return kUsage; }
std::string_view NoDisplayText() { return kNoDisplay; }

std::string StartFailureText(std::string_view message)
{
    return "ortin4doc: " + ErrorBoxText(message) + '\n';
}

}  // namespace ortin
