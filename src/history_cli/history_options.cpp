/*
 * Turns the arguments of the history command line into a ParsedHistoryLine: help, version, a usage
 * error with its Russian message, or options ready to run. Help, version and an unknown command
 * are looked for in the raw words first; then CLI11 reads the line through a LineReader that
 * defineOptions() sets up. Values that need converting are kept as text, and small checkers turn
 * them into HistoryOptions. Each checker returns an error text or nothing, and the first error in
 * their order is the one reported.
 */
#include "history_options.h"

#include "calendar_day.h"
#include "decimal_text.h"
#include "entry_input.h"
#include "history_messages.h"
#include "ortin_version.h"
#include "record_texts.h"
#include "store_location.h"

// lib
#include <CLI/CLI.hpp>

// Std
#include <algorithm>
#include <initializer_list>
#include <iterator>

namespace ortin::historycli {

namespace {

// The text is fixed, with nothing filled in from the code: the commands, the entry range 1 to 255
// and the default format and encoding are written out by hand. A change to defineOptions(),
// kCommandNames or the entry limits has to be repeated here, and new command names also in
// kShortHelp and the error messages below.
constexpr std::string_view kHelp =
    "Использование: ortin4history [--store ХРАНИЛИЩЕ] add --site ОБЪЕКТ АРХИВ.dat...\n"
    "  или:  ortin4history [--store ХРАНИЛИЩЕ] sites [--format ФОРМАТ]\n"
    "  или:  ortin4history [--store ХРАНИЛИЩЕ] readouts --site ОБЪЕКТ [--format ФОРМАТ]\n"
    "  или:  ortin4history [--store ХРАНИЛИЩЕ] report --site ОБЪЕКТ [ОТБОР] [ВЫВОД]\n"
    "  или:  ortin4history [--store ХРАНИЛИЩЕ] export --site ОБЪЕКТ -o ПАПКА/ [--force]\n"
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
    "Параметр, указанный несколько раз, берет последнее значение. «--» заканчивает\n"
    "параметры: дальше идут только файлы.\n"
    "\n"
    "Хранилище:\n"
    "  --store ХРАНИЛИЩЕ  файл SQLite или сервер PostgreSQL (см. ниже); без\n"
    "                     параметра — переменная окружения ORTIN4HISTORY_STORE,\n"
    "                     а без нее — файл $XDG_DATA_HOME/ortin4doc/history.sqlite\n"
    "                     (~/.local/share/ortin4doc/history.sqlite), который\n"
    "                     создается вместе с папкой при первой команде add;\n"
    "                     хранилище в памяти (:memory:), адреса file: и строки\n"
    "                     ключ=значение не принимаются\n"
    "\n"
    "Объект и отбор записей:\n"
    "  --site ОБЪЕКТ      объект (для add, readouts, report и export): имя\n"
    "                     в UTF-8, не из одних пробелов\n"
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
    "                     (файл появляется, только когда записан целиком)\n"
    "  --force            export: заменить файлы с теми же именами в папке\n"
    "  --to ХРАНИЛИЩЕ     copy-store: хранилище, в которое копировать\n"
    "\n"
    "Справка:\n"
    "  -h, --help         эта справка\n"
    "  --version          версия программы\n"
    "\n"
    "Команды:\n"
    "  add добавляет считывания объекта (объект создается при первом считывании);\n"
    "  «-» читает архив из стандартного ввода. Файлы только читаются.\n"
    "  Добавляется только целое считывание архива прибора: файл ровно 7940 байт\n"
    "  с допустимой позицией записи; считывание, с которым в истории был бы\n"
    "  пропуск, кончающийся раньше, чем он начинается (считывание другого\n"
    "  прибора), не добавляется. Каждое\n"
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
    "  совпадении имен добавляется -2, -3 и так далее). Файлы, которые уже есть\n"
    "  в папке, не заменяются без --force: они называются, и ничего не пишется.\n"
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
    "  2  ошибка в командной строке (или в ORTIN4HISTORY_STORE)\n"
    "  3  verify нашла расхождения; copy-store: хранилища после копирования\n"
    "     различаются\n"
    "  4  объекта с таким именем в хранилище нет\n"
    "  5  вывод не удается записать (диск заполнен, нет папки, нет прав)\n"
    "     или export заменил бы файл без --force\n"
    "  6  хранилище не удается открыть, оно повреждено (это замечает и любая\n"
    "     команда чтения), создано более новой\n"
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

// Names and kCommands match by position: defineOptions() finds a command's index in kCommands and
// takes the name at the same index here, so Command::Report at index 3 becomes "report". A new
// command goes into both at the same place.
constexpr std::string_view kCommandNames[] = {"add", "sites", "readouts", "report", "export", "verify", "init",
                                              "copy-store"};
constexpr Command kCommands[] = {Command::Add,    Command::Sites,  Command::Readouts, Command::Report,
                                 Command::Export, Command::Verify, Command::Init,     Command::CopyStore};
constexpr std::string_view kEndOfOptions = "--";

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

// Whether `flag` stands among the options, before any "--".
bool optionGiven(const std::vector<std::string>& args, std::initializer_list<std::string_view> flags)
{
    for (const auto& arg : args) {
        // After "--" the words are file names, so in "add --site A -- --help" the last word is a
        // file and help is not asked for.
        if (arg == kEndOfOptions)
            return false;
        if (std::find(flags.begin(), flags.end(), arg) != flags.end())
            return true;
    }
    return false;
}

// The first word before the command that is not an option of the whole line and not
// a command: an unknown command. --store's value is passed over.
std::optional<std::string> unknownCommand(const std::vector<std::string>& args)
{
    // In "--store a.sqlite sitez" the first word is skipped together with its value and "sitez" is
    // returned. In "sites extra" the walk ends at "sites", so words after a known command are left
    // for CLI11 to judge.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--store") {
            ++i;
            continue;
        }
        // An option written with its value, such as --store=a.sqlite, is a single word starting
        // with a dash and is passed over here. A lone "-" stands for standard input, so it counts
        // as a word and not as an option.
        if (arg.rfind('-', 0) == 0 && arg != "-")
            continue;
        if (std::find(std::begin(kCommandNames), std::end(kCommandNames), arg) != std::end(kCommandNames))
            return std::nullopt;
        return arg;
    }
    return std::nullopt;
}

// The Russian words for what CLI11 found wrong.
std::string messageOf(const CLI::ParseError& error)
{
    const std::string what = error.what();
    if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr) {
        // CLI11 throws RequiredError both for a missing command and for a missing option such as
        // --site, and only the English text tells them apart. If the library worded it
        // differently, the more general message below would be given.
        if (what.find("subcommand") != std::string::npos)
            return "не указана команда (add, sites, readouts, report, export, verify, init, copy-store)";
        return "не указан обязательный параметр";
    }
    if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
        // The English text from the colon on lists the words themselves and is kept, so an
        // unexpected --foo ends up as ": --foo" after the Russian words.
        const auto colon = what.find(": ");
        return "лишние или неизвестные параметры" + (colon != std::string::npos ? what.substr(colon) : std::string());
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
        const auto colon = what.find(':');
        // rfind at position 0 tests the beginning: only a message that starts with an option's
        // name is used, cut at the first colon, so that "--site: ..." becomes "--site: нет
        // значения". Otherwise the general answer at the end is given.
        if (what.rfind('-', 0) == 0 && colon != std::string::npos)
            return what.substr(0, colon) + ": нет значения";
    }
    return "неверная командная строка";
}

// The command line as CLI11 reads it: the options of every command, and the texts of
// the options that are checked once it is read.
struct LineReader {
    // CLI11 keeps references to the text fields below and to HistoryOptions and writes through
    // them in parse(), so both objects must stay where they are from defineOptions() until parsing
    // ends.
    CLI::App App{"ortin4history"};
    std::vector<std::pair<Command, CLI::App*>> Commands;
    CLI::App* Report = nullptr;
    CLI::App* Export = nullptr;
    // The defaults stay when the option is absent or the command has none, so readForm() can check
    // both texts for every command.
    std::string Format = "text";
    std::string Encoding = "utf-8";
    // An empty text here does not say whether the option was given; readFilter() asks count() for
    // that, so an empty value given on the line is still checked.
    std::string From;
    std::string To;
    std::string Entry;
    std::string Kind;
    // Report and export both write here; only one of them can be on a line, as exactly one command
    // is allowed.
    std::string Output;
};

void defineOptions(LineReader& line, HistoryOptions& options)
{
    CLI::App& app = line.App;
    // The call without arguments removes CLI11's own help option; ParseHistoryCommandLine()
    // answers help before parsing, with the text above.
    app.set_help_flag();
    app.require_subcommand(1, 1);
    // Without this policy CLI11 refuses a repeated option that takes one value; with it "--format
    // csv --format json" gives json, as the help promises.
    const auto takeLast = CLI::MultiOptionPolicy::TakeLast;
    app.add_option("--store", options.Store)->multi_option_policy(takeLast);
    const auto command = [&](Command what) {
        const auto index = static_cast<std::size_t>(std::find(std::begin(kCommands), std::end(kCommands), what)
                                                    - std::begin(kCommands));
        CLI::App* sub = app.add_subcommand(std::string(kCommandNames[index]));
        // Lets a command pass options it does not know on to the main line, so --store is accepted
        // after the command too, as in "sites --store a.sqlite".
        sub->fallthrough();
        line.Commands.emplace_back(what, sub);
        return sub;
    };
    const auto site = [&](CLI::App* sub) { sub->add_option("--site", options.Site)->required()->multi_option_policy(takeLast); };
    const auto format = [&](CLI::App* sub) { sub->add_option("--format", line.Format)->multi_option_policy(takeLast); };

    CLI::App* add = command(Command::Add);
    site(add);
    add->add_option("files", options.Files)->required();
    format(command(Command::Sites));
    CLI::App* readouts = command(Command::Readouts);
    site(readouts);
    format(readouts);
    line.Report = command(Command::Report);
    site(line.Report);
    format(line.Report);
    line.Report->add_option("--from", line.From)->multi_option_policy(takeLast);
    line.Report->add_option("--to", line.To)->multi_option_policy(takeLast);
    line.Report->add_option("--entry", line.Entry)->multi_option_policy(takeLast);
    line.Report->add_option("--kind", line.Kind)->multi_option_policy(takeLast);
    line.Report->add_option("--encoding", line.Encoding)->multi_option_policy(takeLast);
    line.Report->add_option("-o,--output", line.Output)->multi_option_policy(takeLast);
    line.Export = command(Command::Export);
    site(line.Export);
    line.Export->add_option("-o,--output", line.Output)->required()->multi_option_policy(takeLast);
    line.Export->add_flag("--force", options.Force);
    command(Command::Verify);
    command(Command::Init);
    command(Command::CopyStore)->add_option("--to", options.CopyTo)->required()->multi_option_policy(takeLast);
}

// The store named by --store and copy-store's --to, each a place a store can be.
std::optional<std::string> storeProblem(const LineReader& line, const HistoryOptions& options)
{
    // The store is checked only when it was given on the line; a place that comes from elsewhere,
    // such as the environment variable, does not pass through this check.
    if (line.App.count("--store") > 0) {
        if (const auto problem = history::StoreTextProblem(options.Store))
            return "--store: " + *problem;
    }
    // No count() is needed here: copy-store's --to is required, so it was given if parsing
    // succeeded. The report's --to is a date and is kept in line.To instead.
    if (options.What == Command::CopyStore) {
        if (const auto problem = history::StoreTextProblem(options.CopyTo))
            return "--to: " + *problem;
    }
    return std::nullopt;
}

std::optional<std::string> siteProblem(const HistoryOptions& options)
{
    const bool takesSite = options.What == Command::Add || options.What == Command::Readouts
        || options.What == Command::Report || options.What == Command::Export;
    if (!takesSite)
        return std::nullopt;
    if (const auto problem = history::SiteNameProblem(options.Site))
        return "--site: " + *problem;
    return std::nullopt;
}

std::optional<std::string> readForm(const LineReader& line, HistoryOptions& options)
{
    const auto format = OutputFormatNamed(line.Format);
    if (!format)
        return FormatError(line.Format);
    options.OutputFormat = *format;
    const auto encoding = OutputEncodingNamed(line.Encoding);
    if (!encoding)
        return EncodingError(line.Encoding);
    options.OutputEncoding = *encoding;
    // Both values must be known before they can be compared. Only report takes --encoding, so for
    // the other commands it stays utf-8: "sites --format json" passes, "report --format json
    // --encoding cp1251" is refused.
    if (options.OutputFormat == Format::Json && options.OutputEncoding != Encoding::Utf8)
        return "json всегда пишется в кодировке utf-8, --encoding cp1251 с ним не сочетается";
    return std::nullopt;
}

// "DD.MM.YY" as YYYYMMDD into `day`; the error of `option` (with `example`) when the
// text is not of that form, or names no day of the calendar.
std::optional<std::string> readDay(std::string_view option, const std::string& text, std::string_view example,
                                   std::optional<std::int64_t>& day)
{
    if (const auto date = ParseShortDate(text)) {
        day = CalendarDay::fromDate(*date).number();
        return std::nullopt;
    }
    // ParseShortDate() has already refused the text; the form only chooses the message. "31.02.24"
    // has eight characters with dots at 2 and 5, so the calendar is blamed; "1.3.24" has six, so
    // the pattern is shown with the example. The length is tested first, which keeps the two index
    // reads within the text.
    const bool form = text.size() == 8 && text[2] == '.' && text[5] == '.'
        && std::all_of(text.begin(), text.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
    if (form)
        return std::string(option) + ": дня " + text + " нет в календаре";
    return std::string(option) + ": нужна дата вида ДД.ММ.ГГ, например " + std::string(example) + ", а не «" + text
        + "»";
}

std::optional<std::string> readFilter(const LineReader& line, HistoryOptions& options)
{
    history::HistoryFilter& filter = options.Filter;
    // Options are counted on the report command, so for any other command the counts are zero and
    // the filter is left as it was constructed. The date texts are kept beside the day numbers as
    // they were typed.
    if (line.Report->count("--from") > 0) {
        if (auto problem = readDay("--from", line.From, "01.03.24", filter.FromDay))
            return problem;
        options.FromText = line.From;
    }
    if (line.Report->count("--to") > 0) {
        if (auto problem = readDay("--to", line.To, "31.05.24", filter.ToDay))
            return problem;
        options.ToText = line.To;
    }
    // YYYYMMDD numbers order the same way as the days, so a plain comparison is enough. Equal days
    // pass and select a single day; with only one end given there is nothing to compare.
    if (filter.FromDay && filter.ToDay && *filter.FromDay > *filter.ToDay)
        return "--from: дата " + line.From + " позже даты --to " + line.To;
    if (line.Report->count("--entry") > 0) {
        // The limits go to ParseDigits(), so 0 and 256 are refused along with text that is no
        // number. The message has 1 and 255 written out and has to follow the constants.
        const auto value = ParseDigits<std::int32_t>(line.Entry, kFirstEntryNumber, kLastEntryNumber);
        if (!value)
            return "--entry: номер входа должен быть от 1 до 255, а не «" + line.Entry + "»";
        filter.Entry = *value;
    }
    if (line.Report->count("--kind") > 0) {
        const auto named = EntryKindNamed(line.Kind);
        if (!named)
            return "--kind: допустимы вход, ФБ и реле, а не «" + line.Kind + "»";
        filter.Kind = *named;
    }
    return std::nullopt;
}

std::optional<std::string> readOutput(const LineReader& line, HistoryOptions& options)
{
    // count() tells an empty value given to -o from no -o at all: the first is an error, the
    // second leaves options.Output untouched. A "-" passes through unchanged for the caller to
    // interpret.
    if (line.Report->count("-o") == 0 && line.Export->count("-o") == 0)
        return std::nullopt;
    if (line.Output.empty())
        return "-o: не задано имя файла или папки";
    options.Output = line.Output;
    return std::nullopt;
}

}  // namespace

std::string_view HistoryHelpText() { return kHelp; }
std::string_view HistoryShortHelpText() { return kShortHelp; }
std::string HistoryVersionText() { return "ortin4history " + std::string(kVersion); }

std::optional<EntryKind> EntryKindNamed(std::string_view word)
{
    // The accepted words come from EntryKindText(), so the filter takes exactly the words that
    // function gives for these three kinds, compared byte for byte with no folding of case.
    for (const EntryKind kind : {EntryKind::Input, EntryKind::FunctionBlock, EntryKind::Relay}) {
        if (word == EntryKindText(kind))
            return kind;
    }
    return std::nullopt;
}

// The order matters: help and version win over the other faults of the line, so "report --help"
// works without --site, and help wins over version. The command's name is checked next, then CLI11
// parses, then the values are checked.
ParsedHistoryLine ParseHistoryCommandLine(const std::vector<std::string>& args)
{
    if (optionGiven(args, {"-h", "--help"}))
        return outcome(ParsedHistoryLine::Kind::Help);
    if (optionGiven(args, {"--version"}))
        return outcome(ParsedHistoryLine::Kind::Version);
    // Done before CLI11 sees the line, so that a mistyped command is quoted by name; otherwise it
    // would get one of the more general answers of messageOf().
    if (const auto word = unknownCommand(args))
        return usageError("неизвестная команда «" + *word + "» (команды: add, sites, readouts, report, export, "
                          "verify, init, copy-store)");

    HistoryOptions options;
    LineReader line;
    defineOptions(line, options);
    try {
        // CLI11 takes the arguments last first.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        line.App.parse(reversed);
    } catch (const CLI::ParseError& error) {
        return usageError(messageOf(error));
    }
    // require_subcommand(1, 1) let exactly one command through, so What is set once. It must be
    // set before the checks below, since storeProblem() and siteProblem() depend on it.
    for (const auto& [what, sub] : line.Commands) {
        if (sub->parsed())
            options.What = what;
    }
    // Standard input is used up by the first "-", so a second one would have nothing left to read.
    if (std::count(options.Files.begin(), options.Files.end(), "-") > 1)
        return usageError("стандартный ввод («-») можно прочитать только один раз");
    // The braces run all five checks from left to right before the loop looks at any result, so a
    // check cannot count on the earlier ones having succeeded. With a bad --format and a bad
    // --from, only the format is reported. Options half filled by a failed check are dropped with
    // the error.
    for (const auto& problem : {storeProblem(line, options), siteProblem(options), readForm(line, options),
                                readFilter(line, options), readOutput(line, options)}) {
        if (problem)
            return usageError(*problem);
    }
    ParsedHistoryLine parsed;
    parsed.Outcome = ParsedHistoryLine::Kind::Run;
    // Moved only now: CLI11 wrote through references into options, and the checks above have
    // finished reading it.
    parsed.Options = std::move(options);
    return parsed;
}

}  // namespace ortin::historycli
