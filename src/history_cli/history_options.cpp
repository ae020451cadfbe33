#include "history_options.h"

#include "calendar_day.h"
#include "decimal_text.h"
#include "entry_input.h"
#include "record_texts.h"
#include "ortin_version.h"

// lib
#include <CLI/CLI.hpp>

// Std
#include <algorithm>

namespace ortin::historycli {

namespace {

constexpr std::string_view kHelp =
    "Использование: ortin4history [--store ХРАНИЛИЩЕ] add --site ОБЪЕКТ АРХИВ.dat...\n"
    "  или:  ortin4history [--store ХРАНИЛИЩЕ] sites [--format ФОРМАТ]\n"
    "  или:  ortin4history [--store ХРАНИЛИЩЕ] readouts --site ОБЪЕКТ [--format ФОРМАТ]\n"
    "  или:  ortin4history [--store ХРАНИЛИЩЕ] report --site ОБЪЕКТ [ОТБОР] [ВЫВОД]\n"
    "  или:  ortin4history [--store ХРАНИЛИЩЕ] export --site ОБЪЕКТ -o ПАПКА/\n"
    "  или:  ortin4history [--store ХРАНИЛИЩЕ] verify\n"
    "  или:  ortin4history [--store ХРАНИЛИЩЕ] init\n"
    "  или:  ortin4history [--store ХРАНИЛИЩЕ] copy-store --to ХРАНИЛИЩЕ\n"
    "\n"
    "История объектов ОРТИН-4. Прибор хранит только последние 992 события, каждое\n"
    "новое затирает самое старое. ortin4history собирает все считывания архива\n"
    "объекта (файлы .dat) в одно хранилище, записи, повторяющиеся в соседних\n"
    "считываниях, хранит один раз и отмечает пропуски там, где кольцо архива прошло\n"
    "полный круг между считываниями.\n"
    "\n"
    "Параметр, указанный несколько раз, берет последнее значение.\n"
    "\n"
    "Хранилище:\n"
    "  --store ХРАНИЛИЩЕ  файл SQLite или сервер PostgreSQL (см. ниже); без\n"
    "                     параметра — переменная окружения ORTIN4HISTORY_STORE,\n"
    "                     а без нее — файл $XDG_DATA_HOME/ortin4doc/history.sqlite\n"
    "                     (~/.local/share/ortin4doc/history.sqlite), который\n"
    "                     создается вместе с папкой при первой команде add\n"
    "\n"
    "Объект и отбор записей:\n"
    "  --site ОБЪЕКТ      объект (для add, readouts, report и export)\n"
    "  --from ДД.ММ.ГГ    report: записи с этой даты (включительно)\n"
    "  --to ДД.ММ.ГГ      report: записи по эту дату (включительно); при --from\n"
    "                     или --to записи без допустимой даты не выводятся,\n"
    "                     а пропуск выводится, если его промежуток задевает\n"
    "                     выбранные дни\n"
    "  --entry N          report: события входа N (от 1 до 255), как «Выбор по\n"
    "                     № входа» в окне\n"
    "  --kind ВИД         report: только записи, у которых в столбце «Номер входа»\n"
    "                     вход (вход), функциональный блок (ФБ) или реле (реле)\n"
    "\n"
    "Вывод:\n"
    "  --format ФОРМАТ    text (по умолчанию), csv или json\n"
    "  --encoding КОД     utf-8 (по умолчанию) или cp1251 для text и csv; знак,\n"
    "                     которого нет в cp1251, заменяется знаком «?»\n"
    "                     с предупреждением\n"
    "  -o, --output ПУТЬ  report: записать в файл вместо стандартного вывода\n"
    "                     («-» — стандартный вывод); export: папка для файлов\n"
    "  --to ХРАНИЛИЩЕ     copy-store: хранилище, в которое копировать\n"
    "\n"
    "Справка:\n"
    "  -h, --help         эта справка\n"
    "  --version          версия программы\n"
    "\n"
    "Команды:\n"
    "  add добавляет считывания объекта (объект создается при первом считывании);\n"
    "  «-» читает архив из стандартного ввода. Файлы только читаются. Каждое\n"
    "  считывание сохраняется целиком (байты файла, имя, SHA-256, размер, время\n"
    "  добавления) в отдельной транзакции: оно сохраняется целиком или не\n"
    "  сохраняется вовсе. О каждом файле выводится строка: первое считывание\n"
    "  объекта, число новых записей, «уже в хранилище» (тот же файл уже есть у\n"
    "  объекта), «нового нет» или пропуск: кольцо архива прошло круг после\n"
    "  предыдущего считывания, и события между двумя моментами могли быть\n"
    "  потеряны. Считывания можно добавлять в любом порядке: история получается\n"
    "  та же, что при добавлении в порядке их снятия.\n"
    "\n"
    "  sites выводит объекты: число считываний, записей и пропусков, первую и\n"
    "  последнюю запись.\n"
    "\n"
    "  readouts выводит считывания объекта в порядке их снятия: номер, имя файла,\n"
    "  SHA-256, размер, время добавления, как считывание продолжает историю.\n"
    "\n"
    "  report выводит историю объекта от новых записей к старым с текстами окна\n"
    "  программы: строка заголовка, две пустые строки, строка с названиями\n"
    "  столбцов и по строке на запись; каждый пропуск — отдельная строка между\n"
    "  записями, которые он разделяет.\n"
    "\n"
    "  export записывает каждое считывание объекта в папку файлом .dat, байт в\n"
    "  байт как оно было добавлено (имя — как у добавленного файла; при\n"
    "  совпадении имен добавляется -2, -3 и так далее).\n"
    "\n"
    "  verify проверяет хранилище: собственная проверка SQLite, байты каждого\n"
    "  считывания по SHA-256 и размеру, история каждого объекта по повторному\n"
    "  слиянию его считываний.\n"
    "\n"
    "  init создает хранилище (схему) или обновляет его до текущей версии.\n"
    "\n"
    "  copy-store копирует все хранилище в другое (например, из файла SQLite на\n"
    "  сервер PostgreSQL или обратно): каждое считывание с его байтами, именем и\n"
    "  временем добавления; считывания, которые уже есть в хранилище назначения,\n"
    "  не повторяются, так что прерванное копирование можно повторить. Затем\n"
    "  сравниваются списки объектов и считываний и отчеты каждого объекта в обоих\n"
    "  хранилищах.\n"
    "\n"
    "Сервер PostgreSQL:\n"
    "  Сервер задается адресом подключения libpq,\n"
    "  postgresql://ПОЛЬЗОВАТЕЛЬ@УЗЕЛ:ПОРТ/БАЗА?sslmode=verify-full (или\n"
    "  postgres://...); все параметры адреса, в том числе sslmode и sslrootcert\n"
    "  для TLS, передаются libpq. Пароль берется, как это делает libpq: из\n"
    "  PGPASSWORD, ~/.pgpass или файла PGPASSFILE, из адреса; лучше всего — из\n"
    "  ~/.pgpass или PGPASSFILE. В сообщениях пароль заменяется на «***», а в\n"
    "  командной строке процесса затирается при запуске. Схему в пустой базе\n"
    "  создает init или первая команда add; роли, которой разрешено только\n"
    "  чтение (SELECT), доступны sites, readouts, report, export и verify.\n"
    "\n"
    "csv и json отчета:\n"
    "  csv по RFC 4180, строки оканчиваются CR LF. Заголовок\n"
    "  site,seq,readout,archive,offset,code,event,entry,time,date,entry_number,\n"
    "  entry_kind,datetime. Поля записи — как у ortin4report, и еще: site — имя\n"
    "  объекта; seq — место записи в истории объекта, самая старая — 1 (номера\n"
    "  сдвигаются, когда добавляется более раннее считывание); readout — номер\n"
    "  считывания, которое первым принесло запись (как в readouts); archive — имя\n"
    "  файла этого считывания, как оно было задано при добавлении; offset —\n"
    "  байтовое смещение записи в кольце этого считывания. Пропуск — отдельная\n"
    "  строка с пустыми seq, offset и code, словом «пропуск» в поле event, номером\n"
    "  считывания после пропуска в readout и промежутком «ОТ/ДО» по ISO 8601 в\n"
    "  поле datetime (неизвестный конец — «..»).\n"
    "\n"
    "  json: один объект {\"site\", \"caption\", \"records\": [...], \"gaps\":\n"
    "  [{\"after_seq\", \"readout\", \"from\", \"to\"}]}, где after_seq — seq последней\n"
    "  записи перед пропуском; у записей те же поля, что в csv, и \"bytes\".\n"
    "\n"
    "Коды завершения:\n"
    "  0  все сделано\n"
    "  1  хотя бы один файл не удалось добавить (сообщение в стандартном потоке\n"
    "     ошибок; остальные файлы добавляются)\n"
    "  2  ошибка в командной строке\n"
    "  3  verify нашла расхождения; copy-store: хранилища после копирования\n"
    "     различаются\n"
    "  4  объекта с таким именем в хранилище нет\n"
    "  5  вывод не удается записать (диск заполнен, нет папки, нет прав)\n"
    "  6  хранилище не удается открыть, оно повреждено, создано более новой\n"
    "     версией программы, недоступно для записи при add или связь с\n"
    "     сервером хранилища потеряна\n"
    "\n"
    "Примеры:\n"
    "  ortin4history add --site Котельная-1 schityvaniya/*.dat\n"
    "  ortin4history report --site Котельная-1 --from 01.03.24 --to 31.05.24\n"
    "  ortin4history report --site Котельная-1 --entry 7 --format csv -o vhod7.csv\n"
    "  ortin4history --store /srv/istoriya.sqlite sites\n"
    "  ortin4history --store postgresql://dispetcher@db.local/ortin sites\n"
    "  ortin4history copy-store --to postgresql://dispetcher@db.local/ortin\n"
    "  ortin4history export --site Котельная-1 -o proverka/\n";

constexpr std::string_view kShortHelp =
    "Использование: ortin4history [--store ХРАНИЛИЩЕ] КОМАНДА [параметры]\n"
    "Команды: add, sites, readouts, report, export, verify, init, copy-store\n"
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


// "DD.MM.YY" naming a day of the calendar, as YYYYMMDD.
std::optional<std::int64_t> calendarDay(std::string_view text)
{
    const auto date = ParseShortDate(text);
    if (!date)
        return std::nullopt;
    return CalendarDay::fromDate(*date).number();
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
            return "не указана команда (add, sites, readouts, report, export, verify, init, copy-store)";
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
    CLI::App* copyStore = subcommand(Command::CopyStore, "copy-store");
    copyStore->add_option("--to", options.CopyTo)->required()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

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
        && options.What != Command::Init && options.What != Command::CopyStore && options.Site.empty())
        return usageError("--site: не задано имя объекта");
    if (options.What == Command::Add && options.Site.empty())
        return usageError("--site: не задано имя объекта");
    if (options.What == Command::CopyStore && options.CopyTo.empty())
        return usageError("--to: не задано хранилище, в которое копировать");
    if (std::count(options.Files.begin(), options.Files.end(), "-") > 1)
        return usageError("стандартный ввод («-») можно прочитать только один раз");

    const auto formatNamed = OutputFormatNamed(format);
    if (!formatNamed)
        return usageError(FormatError(format));
    options.OutputFormat = *formatNamed;
    const auto encodingNamed = OutputEncodingNamed(encoding);
    if (!encodingNamed)
        return usageError(EncodingError(encoding));
    options.OutputEncoding = *encodingNamed;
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
        const auto value = ParseDigits<std::int32_t>(entry, kFirstEntryNumber, kLastEntryNumber);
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
