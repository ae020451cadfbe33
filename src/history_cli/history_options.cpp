#include "history_options.h"

#include "calendar_day.h"
#include "entry_input.h"
#include "record_texts.h"
#include "ortin_version.h"

// lib
#include <CLI/CLI.hpp>

// Std
#include <algorithm>
#include <charconv>

namespace ortin::historycli {

namespace {

constexpr std::string_view kHelp =
    "ortin4history — история объектов ОРТИН-4: все считывания архива объекта в одном\n"
    "хранилище\n"
    "\n"
    "Прибор хранит только последние 992 события, каждое новое затирает самое старое.\n"
    "ortin4history собирает считывания архива объекта (файлы .dat) в одно хранилище,\n"
    "записи, повторяющиеся в соседних считываниях, хранит один раз и отмечает\n"
    "пропуски там, где кольцо архива прошло полный круг между считываниями.\n"
    "\n"
    "Использование:\n"
    "  ortin4history [--store ХРАНИЛИЩЕ] add --site ОБЪЕКТ АРХИВ.dat...\n"
    "  ortin4history [--store ХРАНИЛИЩЕ] sites [--format text|csv|json]\n"
    "  ortin4history [--store ХРАНИЛИЩЕ] readouts --site ОБЪЕКТ [--format text|csv|json]\n"
    "  ortin4history [--store ХРАНИЛИЩЕ] report --site ОБЪЕКТ [--from ДД.ММ.ГГ]\n"
    "                [--to ДД.ММ.ГГ] [--entry N] [--kind ВИД] [--format text|csv|json]\n"
    "                [--encoding utf-8|cp1251] [-o ФАЙЛ]\n"
    "  ortin4history [--store ХРАНИЛИЩЕ] export --site ОБЪЕКТ -o ПАПКА/\n"
    "  ortin4history [--store ХРАНИЛИЩЕ] verify\n"
    "  ortin4history [--store ХРАНИЛИЩЕ] init\n"
    "\n"
    "Хранилище:\n"
    "  --store ХРАНИЛИЩЕ\n"
    "      файл SQLite; без параметра — значение переменной окружения\n"
    "      ORTIN4HISTORY_STORE, а без нее — файл\n"
    "      $XDG_DATA_HOME/ortin4doc/history.sqlite (~/.local/share/ortin4doc/...),\n"
    "      который создается вместе с папкой при первой команде add.\n"
    "\n"
    "Команды:\n"
    "  add --site ОБЪЕКТ АРХИВ.dat...\n"
    "      добавить считывания объекта (объект создается при первом считывании);\n"
    "      «-» читает архив из стандартного ввода. Файлы только читаются. Каждое\n"
    "      считывание сохраняется целиком (байты файла, имя, SHA-256, размер, время\n"
    "      добавления) в отдельной транзакции: оно сохраняется целиком или не\n"
    "      сохраняется вовсе. О каждом файле выводится строка: первое считывание\n"
    "      объекта, число новых записей, «уже в хранилище» (тот же файл уже есть у\n"
    "      объекта), «нового нет» или пропуск: кольцо архива прошло круг после\n"
    "      предыдущего считывания, и события между двумя моментами могли быть\n"
    "      потеряны. Считывания можно добавлять в любом порядке: история получается\n"
    "      та же, что при добавлении в порядке их снятия.\n"
    "  sites\n"
    "      объекты: число считываний, записей и пропусков, первая и последняя\n"
    "      запись.\n"
    "  readouts --site ОБЪЕКТ\n"
    "      считывания объекта в порядке их снятия: номер, имя файла, SHA-256,\n"
    "      размер, время добавления, как считывание продолжает историю.\n"
    "  report --site ОБЪЕКТ\n"
    "      история объекта от новых записей к старым, с текстами окна программы:\n"
    "      строка заголовка, две пустые строки, строка с названиями столбцов и по\n"
    "      строке на запись; каждый пропуск — отдельная строка между записями,\n"
    "      которые он разделяет.\n"
    "  export --site ОБЪЕКТ -o ПАПКА/\n"
    "      записать каждое считывание объекта в папку файлом .dat, байт в байт как\n"
    "      оно было добавлено (имя — как у добавленного файла; при совпадении имен\n"
    "      добавляется -2, -3 и так далее).\n"
    "  verify\n"
    "      проверить хранилище: собственная проверка SQLite, байты каждого\n"
    "      считывания по SHA-256 и размеру, история каждого объекта по повторному\n"
    "      слиянию его считываний.\n"
    "  init\n"
    "      создать хранилище (схему) или обновить его до текущей версии.\n"
    "\n"
    "Отбор записей в report:\n"
    "  --from ДД.ММ.ГГ\n"
    "      записи с этой даты (включительно)\n"
    "  --to ДД.ММ.ГГ\n"
    "      записи по эту дату (включительно); при --from или --to записи без\n"
    "      допустимой даты не выводятся, а пропуск выводится, если его промежуток\n"
    "      задевает выбранные дни\n"
    "  --entry N\n"
    "      события входа N (от 1 до 255), как «Выбор по № входа» в окне\n"
    "  --kind ВИД\n"
    "      только записи, у которых в столбце «Номер входа» вход (вход), функциональный\n"
    "      блок (ФБ) или реле (реле)\n"
    "\n"
    "Вывод:\n"
    "  --format ФОРМАТ\n"
    "      text (по умолчанию), csv или json\n"
    "  --encoding КОД\n"
    "      utf-8 (по умолчанию) или cp1251 для text и csv; символ, которого нет в\n"
    "      cp1251, заменяется знаком «?» с предупреждением\n"
    "  -o, --output ПУТЬ\n"
    "      report: записать в файл вместо стандартного вывода («-» — стандартный\n"
    "      вывод); export: папка для файлов\n"
    "  -h, --help\n"
    "      эта справка\n"
    "  --version\n"
    "      версия программы\n"
    "\n"
    "csv отчета: по RFC 4180, строки оканчиваются CR LF. Заголовок\n"
    "«site,seq,readout,archive,offset,code,event,entry,time,date,entry_number,\n"
    "entry_kind,datetime». Поля записи — как у ortin4report, и еще:\n"
    "  site       имя объекта\n"
    "  seq        место записи в истории объекта, самая старая — 1 (номера\n"
    "             сдвигаются, когда добавляется более раннее считывание)\n"
    "  readout    номер считывания, которое первым принесло запись (как в readouts)\n"
    "  archive    имя файла этого считывания, как оно было задано при добавлении\n"
    "  offset     байтовое смещение записи в кольце этого считывания\n"
    "Пропуск — отдельная строка с пустыми seq, offset и code, словом «пропуск» в\n"
    "поле event, номером считывания после пропуска в readout и промежутком\n"
    "«ОТ/ДО» по ISO 8601 в поле datetime (неизвестный конец — «..»).\n"
    "json отчета: один объект {\"site\", \"caption\", \"records\": [...], \"gaps\":\n"
    "[{\"after_seq\", \"readout\", \"from\", \"to\"}]}, где after_seq — seq последней\n"
    "записи перед пропуском; у записей те же поля, что в csv, и \"bytes\".\n"
    "\n"
    "Коды завершения:\n"
    "  0  все сделано\n"
    "  1  хотя бы один файл не удалось добавить (сообщение в стандартном потоке\n"
    "     ошибок; остальные файлы добавляются)\n"
    "  2  ошибка в командной строке\n"
    "  3  verify нашла расхождения\n"
    "  4  объекта с таким именем в хранилище нет\n"
    "  5  вывод не удается записать (диск заполнен, нет папки, нет прав)\n"
    "  6  хранилище не удается открыть, оно повреждено, создано более новой\n"
    "     версией программы или недоступно для записи при add\n"
    "\n"
    "Примеры:\n"
    "  ortin4history add --site Котельная-1 schityvaniya/*.dat\n"
    "  ortin4history report --site Котельная-1 --from 01.03.24 --to 31.05.24\n"
    "  ortin4history report --site Котельная-1 --entry 7 --format csv -o vhod7.csv\n"
    "  ortin4history --store /srv/istoriya.sqlite sites\n"
    "  ortin4history export --site Котельная-1 -o proverka/\n";

constexpr std::string_view kShortHelp =
    "Использование: ortin4history [--store ХРАНИЛИЩЕ] КОМАНДА [параметры]\n"
    "Команды: add, sites, readouts, report, export, verify, init\n"
    "Подробнее: ortin4history --help\n";

ParsedHistoryLine usageError(std::string message)
{
    ParsedHistoryLine parsed;
    parsed.Outcome = ParsedHistoryLine::Kind::UsageError;
    parsed.Error = std::move(message);
    return parsed;
}

ParsedHistoryLine outcome(ParsedHistoryLine::Kind kind)
{
    ParsedHistoryLine parsed;
    parsed.Outcome = kind;
    return parsed;
}

std::optional<std::int32_t> digitsIn(std::string_view text, std::int32_t low, std::int32_t high)
{
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

// "DD.MM.YY" naming a day of the calendar, as YYYYMMDD.
std::optional<std::int64_t> calendarDay(std::string_view text)
{
    const auto date = ParseShortDate(text);
    if (!date)
        return std::nullopt;
    return (kFirstYear + date->Year) * 10000LL + date->Month * 100LL + date->Day;
}

std::string lowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool helpAsked(const std::vector<std::string>& args)
{
    for (const auto& arg : args) {
        if (arg == "--")
            return false;
        if (arg == "-h" || arg == "--help")
            return true;
    }
    return false;
}

// The Russian words for what CLI11 found wrong.
std::string messageOf(const CLI::ParseError& error)
{
    const std::string what = error.what();
    if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr) {
        if (what.find("subcommand") != std::string::npos)
            return "не указана команда (add, sites, readouts, report, export, verify, init)";
        return "не указан обязательный параметр";
    }
    if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
        const auto colon = what.find(": ");
        return "лишние или неизвестные параметры" + (colon != std::string::npos ? what.substr(colon) : std::string());
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
        const auto colon = what.find(':');
        if (what.rfind('-', 0) == 0 && colon != std::string::npos)
            return what.substr(0, colon) + ": нет значения";
    }
    return "неверная командная строка";
}

}  // namespace

std::string_view HistoryHelpText() { return kHelp; }
std::string_view HistoryShortHelpText() { return kShortHelp; }
std::string HistoryVersionText() { return "ortin4history " + std::string(kVersion); }

std::optional<EntryKind> EntryKindNamed(std::string_view word)
{
    for (const EntryKind kind : {EntryKind::Input, EntryKind::FunctionBlock, EntryKind::Relay}) {
        if (word == EntryKindText(kind))
            return kind;
    }
    return std::nullopt;
}

ParsedHistoryLine ParseHistoryCommandLine(const std::vector<std::string>& args)
{
    if (helpAsked(args))
        return outcome(ParsedHistoryLine::Kind::Help);
    if (std::find(args.begin(), args.end(), "--version") != args.end())
        return outcome(ParsedHistoryLine::Kind::Version);

    CLI::App app("ortin4history");
    app.set_help_flag();
    app.require_subcommand(1, 1);
    HistoryOptions options;
    std::string format = "text";
    std::string encoding = "utf-8";
    std::string from;
    std::string to;
    std::string entry;
    std::string kind;
    std::string output;
    app.add_option("--store", options.Store)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

    struct Subcommand {
        Command What;
        CLI::App* App;
    };
    std::vector<Subcommand> commands;
    const auto subcommand = [&](Command what, const char* name) {
        CLI::App* sub = app.add_subcommand(name);
        sub->fallthrough();
        commands.push_back({what, sub});
        return sub;
    };
    const auto site = [&](CLI::App* sub) {
        return sub->add_option("--site", options.Site)->required()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    };
    const auto formatOption = [&](CLI::App* sub) {
        sub->add_option("--format", format)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    };

    CLI::App* add = subcommand(Command::Add, "add");
    site(add);
    add->add_option("files", options.Files)->required();
    CLI::App* sites = subcommand(Command::Sites, "sites");
    formatOption(sites);
    CLI::App* readouts = subcommand(Command::Readouts, "readouts");
    site(readouts);
    formatOption(readouts);
    CLI::App* report = subcommand(Command::Report, "report");
    site(report);
    formatOption(report);
    report->add_option("--from", from)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    report->add_option("--to", to)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    report->add_option("--entry", entry)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    report->add_option("--kind", kind)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    report->add_option("--encoding", encoding)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    report->add_option("-o,--output", output)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    CLI::App* exportCommand = subcommand(Command::Export, "export");
    site(exportCommand);
    exportCommand->add_option("-o,--output", output)->required()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    subcommand(Command::Verify, "verify");
    subcommand(Command::Init, "init");

    try {
        // CLI11 takes the arguments last first.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app.parse(reversed);
    } catch (const CLI::ParseError& error) {
        return usageError(messageOf(error));
    }
    for (const auto& [what, sub] : commands) {
        if (sub->parsed())
            options.What = what;
    }
    if (options.What != Command::Add && options.What != Command::Sites && options.What != Command::Verify
        && options.What != Command::Init && options.Site.empty())
        return usageError("--site: не задано имя объекта");
    if (options.What == Command::Add && options.Site.empty())
        return usageError("--site: не задано имя объекта");
    if (std::count(options.Files.begin(), options.Files.end(), "-") > 1)
        return usageError("стандартный ввод («-») можно прочитать только один раз");

    const std::string formatName = lowerAscii(format);
    if (formatName == "text")
        options.OutputFormat = Format::Text;
    else if (formatName == "csv")
        options.OutputFormat = Format::Csv;
    else if (formatName == "json")
        options.OutputFormat = Format::Json;
    else
        return usageError("--format: допустимы text, csv и json, а не «" + format + "»");

    const std::string encodingName = lowerAscii(encoding);
    if (encodingName == "utf-8" || encodingName == "utf8")
        options.OutputEncoding = Encoding::Utf8;
    else if (encodingName == "cp1251" || encodingName == "windows-1251")
        options.OutputEncoding = Encoding::Cp1251;
    else
        return usageError("--encoding: допустимы utf-8 и cp1251, а не «" + encoding + "»");
    if (options.OutputFormat == Format::Json && options.OutputEncoding != Encoding::Utf8)
        return usageError("json всегда пишется в кодировке utf-8, --encoding cp1251 с ним не сочетается");

    if (!from.empty() || report->count("--from") > 0) {
        options.Filter.FromDay = calendarDay(from);
        if (!options.Filter.FromDay)
            return usageError("--from: нужна дата вида ДД.ММ.ГГ, например 01.03.24, а не «" + from + "»");
        options.FromText = from;
    }
    if (!to.empty() || report->count("--to") > 0) {
        options.Filter.ToDay = calendarDay(to);
        if (!options.Filter.ToDay)
            return usageError("--to: нужна дата вида ДД.ММ.ГГ, например 31.05.24, а не «" + to + "»");
        options.ToText = to;
    }
    if (options.Filter.FromDay && options.Filter.ToDay && *options.Filter.FromDay > *options.Filter.ToDay)
        return usageError("--from: дата " + from + " позже даты --to " + to);
    if (report->count("--entry") > 0) {
        const auto value = digitsIn(entry, kFirstEntryNumber, kLastEntryNumber);
        if (!value)
            return usageError("--entry: номер входа должен быть от 1 до 255, а не «" + entry + "»");
        options.Filter.Entry = *value;
    }
    if (report->count("--kind") > 0) {
        const auto named = EntryKindNamed(kind);
        if (!named)
            return usageError("--kind: допустимы вход, ФБ и реле, а не «" + kind + "»");
        options.Filter.Kind = *named;
    }
    if (report->count("-o") > 0 || exportCommand->count("-o") > 0) {
        if (output.empty())
            return usageError("-o: не задано имя файла или папки");
        options.Output = output;
    }

    ParsedHistoryLine parsed;
    parsed.Outcome = ParsedHistoryLine::Kind::Run;
    parsed.Options = std::move(options);
    return parsed;
}

}  // namespace ortin::historycli
