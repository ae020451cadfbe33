#include "cli_options.h"

#include "ortin_version.h"

// lib
#include <CLI/CLI.hpp>

// Std
#include <algorithm>
#include <charconv>
#include <chrono>

namespace ortin::cli {

namespace {

constexpr std::string_view kHelp =
    "ortin4report — документирование архивов ОРТИН-4 из командной строки\n"
    "\n"
    "Использование:\n"
    "  ortin4report [параметры] АРХИВ.dat...\n"
    "\n"
    "Вместо имени архива можно указать «-»: архив читается из стандартного ввода\n"
    "(один раз за запуск; в строке заголовка вместо пути стоит «-»). Архивы\n"
    "открываются только для чтения.\n"
    "\n"
    "По умолчанию для каждого файла выводится отчет по всему архиву, такой же,\n"
    "как в окне программы («Просмотр всего архива»): строка заголовка с полным\n"
    "путем файла, две пустые строки, строка с названиями столбцов и 992 записи\n"
    "от самой новой к самой старой; ячейки разделены двумя знаками табуляции.\n"
    "\n"
    "Выбор записей (не более одного из параметров):\n"
    "  --block N         блок N архива, как в окне: 1 — самый новый, 62 — самый старый\n"
    "  --entry N         все события входа с номером N (от 1 до 255)\n"
    "  --date ДД.ММ.ГГ   блок, который начинается с самой новой записи этой даты\n"
    "  --since ПРЕЖНИЙ.dat\n"
    "                    только записи, добавленные после прежнего считывания\n"
    "                    того же прибора (см. ниже)\n"
    "  --check           сводка о целостности файла (см. ниже), текстом или в json\n"
    "\n"
    "Вывод:\n"
    "  --format ФОРМАТ   text (отчет, по умолчанию), csv или json\n"
    "  --bom             для csv: начать файл с метки порядка байтов UTF-8\n"
    "  --encoding КОД    utf-8 (по умолчанию) или cp1251; символ, которого нет\n"
    "                    в cp1251 (например, в пути файла), заменяется знаком «?»\n"
    "                    с предупреждением; json всегда в utf-8\n"
    "  -o, --output ПУТЬ записать в файл вместо стандартного вывода («-» —\n"
    "                    стандартный вывод); если ПУТЬ — папка (существующая или\n"
    "                    с «/» на конце), для каждого архива в ней создается свой\n"
    "                    файл: имя архива без расширения и .txt, .csv, .json\n"
    "                    (.check.txt или .check.json для --check; stdin для «-»);\n"
    "                    при совпадении имен добавляется -2, -3 и так далее\n"
    "  -h, --help        эта справка\n"
    "  --version         версия программы\n"
    "\n"
    "Параметр, указанный несколько раз, берет последнее значение.\n"
    "\n"
    "csv: по RFC 4180, строки оканчиваются CR LF, поля с кавычками, запятыми или\n"
    "переводами строк заключаются в кавычки. Первая строка — заголовок\n"
    "«archive,offset,code,event,entry,time,date,entry_number,entry_kind,datetime»,\n"
    "он один на весь вывод, даже если архивов несколько. Поля каждой записи:\n"
    "  archive       полный путь архива, как в строке заголовка отчета\n"
    "  offset        байтовое смещение записи в кольце (от 0 до 7928)\n"
    "  code          код события; пусто для пустой записи\n"
    "  event, entry, time, date\n"
    "                тексты четырех столбцов таблицы, без изменений (пробелы\n"
    "                в конце сохраняются)\n"
    "  entry_number  номер входа, ФБ или реле числом, как в таблице; пусто, если нет\n"
    "  entry_kind    «вход», «ФБ» или «реле»; пусто, если нет\n"
    "  datetime      дата и время по ISO 8601 (ГГГГ-ММ-ДДTчч:мм:сс), если поля\n"
    "                записи образуют допустимые дату и время; иначе пусто\n"
    "json: один объект на архив, в одну строку: \"archive\", \"caption\" (строка\n"
    "заголовка) и \"records\": для каждой записи те же поля, что в csv (пусто —\n"
    "это null), и \"bytes\" (8 байтов записи).\n"
    "\n"
    "--since: кольца обоих считываний берутся от самой новой записи к самой\n"
    "старой. В новом кольце ищется самая длинная цепочка подряд идущих записей,\n"
    "совпадающая с началом прежнего кольца (его самой новой записью и следующими\n"
    "за ней). Цепочка из одних пустых записей не в счет; из равных по длине\n"
    "берется самая близкая к новым записям. Выводятся записи нового кольца,\n"
    "которые новее этой цепочки, самые новые первыми. Если цепочки нет, об этом\n"
    "сообщается и выводится весь архив; если новых записей нет, об этом\n"
    "сообщается и выводится отчет без записей. Если прежний архив пуст,\n"
    "выводится весь новый архив.\n"
    "\n"
    "--check: SHA-256 и размер файла; позиция записи и лежит ли она в допустимых\n"
    "пределах (кратна 8 от 0 до 7936 или равна 255 — архив пуст); прошла ли\n"
    "запись полный круг (ячейка, в которую прибор пишет следующей, уже занята);\n"
    "число пустых записей, некорректных (код события 255) и записей со временем\n"
    "или датой вне допустимых значений (часы 0–23, минуты и секунды 0–59,\n"
    "день 1–31, месяц 1–12, год 1–99; три байта 255 означают «нет значения»);\n"
    "число записей, время которых идет назад (запись старше по кольцу, но с более\n"
    "поздними датой и временем, чем ближайшая более новая запись с допустимыми\n"
    "датой и временем: сброс часов); время самой новой и самой старой записи.\n"
    "Повреждение — это размер файла, отличный от 7940 байтов, позиция записи вне\n"
    "допустимых пределов, а также хотя бы одна некорректная запись, запись со\n"
    "временем или датой вне допустимых значений или запись, время которой идет\n"
    "назад. Записи пустого архива не проверяются.\n"
    "--check --format json: те же сведения одним объектом json в строку: \"archive\",\n"
    "\"sha256\", \"file_bytes\", \"write_offset\", \"write_offset_in_range\", \"empty\",\n"
    "\"wrapped\", \"blank_records\", \"incorrect_records\", \"out_of_range_records\",\n"
    "\"backwards_records\", \"newest\", \"oldest\", \"damaged\" (для пустого архива\n"
    "счетчики, \"wrapped\", \"newest\" и \"oldest\" равны null).\n"
    "\n"
    "Файл короче 7940 байтов документируется, как в окне программы (недостающие\n"
    "байты считаются нулевыми), с предупреждением о его размере.\n"
    "\n"
    "Коды завершения:\n"
    "  0  все файлы обработаны\n"
    "  1  хотя бы один файл не удалось документировать (не открывается, архив\n"
    "     пуст; сообщение в стандартном потоке ошибок, работа продолжается со\n"
    "     следующим файлом)\n"
    "  2  ошибка в командной строке\n"
    "  3  --check нашел повреждения, а все файлы удалось прочитать\n"
    "  4  --entry или --date ничего не нашли хотя бы в одном архиве («нет событий»,\n"
    "     «Указанная дата не найдена»), а остальные файлы обработаны\n"
    "  5  вывод не удается записать (диск заполнен, канал закрыт, нет папки);\n"
    "     работа на этом останавливается\n"
    "\n"
    "Файлы архивов только читаются и никогда не изменяются.\n"
    "\n"
    "Примеры:\n"
    "  ortin4report arhiv1.dat arhiv2.dat > otchety.txt\n"
    "  ortin4report --entry 7 --format csv site/*.dat > vhod7.csv\n"
    "  ortin4report --since proshlyj.dat --format json novyj.dat\n"
    "  cat arhiv1.dat | ortin4report --check --format json -\n"
    "  ortin4report --encoding cp1251 -o otchety/ site/*.dat\n";

constexpr std::string_view kShortHelp =
    "Использование: ortin4report [--block N | --entry N | --date ДД.ММ.ГГ |\n"
    "                             --since ПРЕЖНИЙ.dat | --check]\n"
    "                            [--format text|csv|json] [--bom]\n"
    "                            [--encoding utf-8|cp1251] [-o ПУТЬ] АРХИВ.dat|-...\n"
    "Подробнее: ortin4report --help\n";

ParsedCommandLine usageError(std::string message)
{
    ParsedCommandLine parsed;
    parsed.Outcome = ParsedCommandLine::Kind::UsageError;
    parsed.Error = std::move(message);
    return parsed;
}

// A decimal number of digits only (no sign, no blanks) within [low, high].
std::optional<std::int32_t> numberIn(const std::string& text, std::int32_t low, std::int32_t high)
{
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

// "DD.MM.YY" naming a day of the calendar (the two-digit year taken as 20YY).
bool isSearchDate(const std::string& text)
{
    if (text.size() != 8 || text[2] != '.' || text[5] != '.')
        return false;
    const auto day = numberIn(text.substr(0, 2), 1, 31);
    const auto month = numberIn(text.substr(3, 2), 1, 12);
    const auto year = numberIn(text.substr(6, 2), 0, 99);
    if (!day || !month || !year)
        return false;
    const std::chrono::year_month_day date{std::chrono::year{2000 + *year},
                                           std::chrono::month{static_cast<unsigned>(*month)},
                                           std::chrono::day{static_cast<unsigned>(*day)}};
    return date.ok();
}

std::string lowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The option named at the start of CLI11's own message ("--block: ..."), if any.
std::string optionNamedIn(const std::string& message)
{
    const auto colon = message.find(':');
    if (colon == std::string::npos || message.rfind('-', 0) != 0)
        return {};
    return message.substr(0, colon);
}

}  // namespace

std::string_view HelpText() { return kHelp; }
std::string_view ShortHelpText() { return kShortHelp; }
std::string VersionText() { return "ortin4report " + std::string(kVersion); }

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    CLI::App app("ortin4report");
    app.set_help_flag();
    app.allow_extras();

    bool help = false;
    std::vector<std::string> archives;
    std::string block;
    std::string entry;
    std::string date;
    std::string since;
    bool check = false;
    std::string format = "text";
    bool bom = false;
    std::string encoding = "utf-8";
    std::string output;

    app.add_flag("-h,--help", help);
    app.set_version_flag("--version", VersionText());
    app.add_option("archives", archives);
    auto* blockOption = app.add_option("--block", block);
    auto* entryOption = app.add_option("--entry", entry);
    auto* dateOption = app.add_option("--date", date);
    auto* sinceOption = app.add_option("--since", since);
    auto* checkOption = app.add_flag("--check", check);
    auto* formatOption = app.add_option("--format", format);
    app.add_flag("--bom", bom);
    auto* encodingOption = app.add_option("--encoding", encoding);
    auto* outputOption = app.add_option("-o,--output", output);
    // A repeated option takes its last value, as GNU tools do.
    for (auto* option : {blockOption, entryOption, dateOption, sinceOption, formatOption, encodingOption, outputOption})
        option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    const bool helpAsked = std::find(args.begin(), args.end(), "--help") != args.end()
        || std::find(args.begin(), args.end(), "-h") != args.end();
    try {
        app.parse(reversed);
    } catch (const CLI::CallForVersion&) {
        ParsedCommandLine parsed;
        parsed.Outcome = helpAsked ? ParsedCommandLine::Kind::Help : ParsedCommandLine::Kind::Version;
        return parsed;
    } catch (const CLI::ParseError& error) {
        if (helpAsked) {
            ParsedCommandLine parsed;
            parsed.Outcome = ParsedCommandLine::Kind::Help;
            return parsed;
        }
        const std::string name = optionNamedIn(error.what());
        if (!name.empty())
            return usageError(name + ": нет значения");
        return usageError("неверная командная строка");
    }
    if (help) {
        ParsedCommandLine parsed;
        parsed.Outcome = ParsedCommandLine::Kind::Help;
        return parsed;
    }
    for (const auto& extra : app.remaining()) {
        if (extra != "--")
            return usageError("неизвестный параметр: " + extra);
    }
    if (archives.empty())
        return usageError("не указан ни один файл архива");

    CliOptions options;
    options.Archives = std::move(archives);

    const int modes = static_cast<int>(blockOption->count() > 0) + static_cast<int>(entryOption->count() > 0)
        + static_cast<int>(dateOption->count() > 0) + static_cast<int>(sinceOption->count() > 0)
        + static_cast<int>(checkOption->count() > 0);
    if (modes > 1)
        return usageError("параметры --block, --entry, --date, --since и --check не сочетаются друг с другом");

    if (blockOption->count() > 0) {
        const auto value = numberIn(block, 1, 62);
        if (!value)
            return usageError("--block: номер блока должен быть от 1 до 62, а не «" + block + "»");
        options.Mode = Selection::Block;
        options.Block = *value;
    } else if (entryOption->count() > 0) {
        const auto value = numberIn(entry, 1, 255);
        if (!value)
            return usageError("--entry: номер входа должен быть от 1 до 255, а не «" + entry + "»");
        options.Mode = Selection::Entry;
        options.Entry = *value;
    } else if (dateOption->count() > 0) {
        if (!isSearchDate(date))
            return usageError("--date: нужна дата вида ДД.ММ.ГГ, например 24.05.18, а не «" + date + "»");
        options.Mode = Selection::Date;
        options.Date = date;
    } else if (sinceOption->count() > 0) {
        if (since.empty())
            return usageError("--since: не задано имя прежнего файла архива");
        options.Mode = Selection::Since;
        options.PreviousArchive = since;
    } else if (check) {
        options.Mode = Selection::Check;
    }

    const std::string formatName = lowerAscii(format);
    if (formatName == "text")
        options.Format = OutputFormat::Text;
    else if (formatName == "csv")
        options.Format = OutputFormat::Csv;
    else if (formatName == "json")
        options.Format = OutputFormat::Json;
    else
        return usageError("--format: допустимы text, csv и json, а не «" + format + "»");

    const std::string encodingName = lowerAscii(encoding);
    if (encodingName == "utf-8" || encodingName == "utf8")
        options.Encoding = OutputEncoding::Utf8;
    else if (encodingName == "cp1251" || encodingName == "windows-1251")
        options.Encoding = OutputEncoding::Cp1251;
    else
        return usageError("--encoding: допустимы utf-8 и cp1251, а не «" + encoding + "»");

    options.Bom = bom;
    if (options.Mode == Selection::Check && options.Format == OutputFormat::Csv)
        return usageError("--check выдает сводку текстом или в json, --format csv с ним не сочетается");
    if (options.Bom && (options.Format != OutputFormat::Csv || options.Encoding != OutputEncoding::Utf8))
        return usageError("--bom допустим только с --format csv в кодировке utf-8");
    if (options.Format == OutputFormat::Json && options.Encoding != OutputEncoding::Utf8)
        return usageError("json всегда пишется в кодировке utf-8, --encoding cp1251 с ним не сочетается");

    if (outputOption->count() > 0) {
        if (output.empty())
            return usageError("-o: не задано имя файла или папки");
        options.Output = output;
    }

    const auto standardInputs = std::count(options.Archives.begin(), options.Archives.end(), "-")
        + static_cast<std::ptrdiff_t>(options.Mode == Selection::Since && options.PreviousArchive == "-");
    if (standardInputs > 1)
        return usageError("стандартный ввод («-») можно прочитать только один раз");

    ParsedCommandLine parsed;
    parsed.Outcome = ParsedCommandLine::Kind::Run;
    parsed.Options = std::move(options);
    return parsed;
}

}  // namespace ortin::cli
