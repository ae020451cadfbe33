#include "cli_options.h"

#include "decimal_text.h"

// lib
#include "archive_layout.h"
#include "calendar_day.h"
#include "entry_input.h"

// third party
#include <CLI/CLI.hpp>

// Std
#include <algorithm>
#include <array>
#include <charconv>

namespace ortin::cli {

namespace {

constexpr std::string_view kStandardStream = "-";
constexpr std::string_view kEndOfOptions = "--";

// The options as typed, before their values are checked: none for an option not given.
struct TypedOptions {
    std::vector<std::string> Archives;
    std::optional<std::string> Block;
    std::optional<std::string> Entry;
    std::optional<std::string> Date;
    std::optional<std::string> Since;
    bool Check = false;
    std::optional<std::string> Format;
    bool Bom = false;
    std::optional<std::string> Encoding;
    std::optional<std::string> Output;
    std::optional<std::string> FilesFrom;
    std::vector<std::string> Unknown;  // words CLI11 did not take, "--" apart
};

// A fault of the line, in Russian; none when the step found none.
using Fault = std::optional<std::string>;

ParsedCommandLine outcome(ParsedCommandLine::Kind kind)
{
    ParsedCommandLine parsed;
    parsed.Outcome = kind;
    return parsed;
}

ParsedCommandLine usageError(std::string message)
{
    ParsedCommandLine parsed = outcome(ParsedCommandLine::Kind::UsageError);
    parsed.Error = std::move(message);
    return parsed;
}

// Whether one of `names` is given before "--", the end of the options.
bool given(const std::vector<std::string>& args, std::initializer_list<std::string_view> names)
{
    const auto end = std::find(args.begin(), args.end(), kEndOfOptions);
    return std::any_of(args.begin(), end, [&](const std::string& arg) {
        return std::find(names.begin(), names.end(), arg) != names.end();
    });
}

// The option named at the start of CLI11's own message ("--block: ..."), if any.
std::string optionNamedIn(const std::string& message)
{
    const auto colon = message.find(':');
    if (colon == std::string::npos || message.rfind('-', 0) != 0)
        return {};
    return message.substr(0, colon);
}

// Binds each option to its field; the values come in only when it is given.
Fault readWords(const std::vector<std::string>& args, TypedOptions& typed)
{
    CLI::App app("ortin4report");
    app.set_help_flag();  // help and version are decided before (see ParseCommandLine)
    app.allow_extras();
    bool help = false;
    bool version = false;
    app.add_flag("-h,--help", help);
    app.add_flag("--version", version);
    app.add_option("archives", typed.Archives);
    app.add_flag("--check", typed.Check);
    app.add_flag("--bom", typed.Bom);
    // Each valued option's text, copied into its field when the option is given.
    const std::pair<CLI::Option*, std::optional<std::string>*> valued[] = {
        {app.add_option("--block"), &typed.Block},
        {app.add_option("--entry"), &typed.Entry},
        {app.add_option("--date"), &typed.Date},
        {app.add_option("--since"), &typed.Since},
        {app.add_option("--format"), &typed.Format},
        {app.add_option("--encoding"), &typed.Encoding},
        {app.add_option("-o,--output"), &typed.Output},
        {app.add_option("--files-from"), &typed.FilesFrom}};
    for (const auto& [option, field] : valued)
        option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);  // as GNU tools do

    try {
        app.parse(std::vector<std::string>(args.rbegin(), args.rend()));  // CLI11 takes them last first
    } catch (const CLI::ParseError& error) {
        const std::string name = optionNamedIn(error.what());
        return name.empty() ? "неверная командная строка" : name + ": нет значения";
    }
    for (const auto& [option, field] : valued) {
        if (option->count() > 0)
            *field = option->results().back();
    }
    for (auto& extra : app.remaining()) {
        if (extra != kEndOfOptions)
            typed.Unknown.push_back(std::move(extra));
    }
    return std::nullopt;
}


// --block, --entry, --date, --since, --check: at most one, with a sound value.
Fault readSelection(const TypedOptions& typed, CliOptions& options)
{
    const int selections = static_cast<int>(typed.Block.has_value()) + static_cast<int>(typed.Entry.has_value())
        + static_cast<int>(typed.Date.has_value()) + static_cast<int>(typed.Since.has_value())
        + static_cast<int>(typed.Check);
    if (selections > 1)
        return "параметры --block, --entry, --date, --since и --check не сочетаются друг с другом";
    if (typed.Block) {
        const auto value = ParseDigits<std::int32_t>(*typed.Block, 1, kBlockCount);
        if (!value)
            return "--block: номер блока должен быть от 1 до " + std::to_string(kBlockCount) + ", а не «"
                + *typed.Block + "»";
        options.Mode = Selection::Block;
        options.Block = *value;
    } else if (typed.Entry) {
        const auto value = ParseDigits<std::int32_t>(*typed.Entry, kFirstEntryNumber, kLastEntryNumber);
        if (!value)
            return "--entry: номер входа должен быть от " + std::to_string(kFirstEntryNumber) + " до "
                + std::to_string(kLastEntryNumber) + ", а не «" + *typed.Entry + "»";
        options.Mode = Selection::Entry;
        options.Entry = *value;
    } else if (typed.Date) {
        if (!ParseShortDate(*typed.Date))
            return "--date: нужна дата вида ДД.ММ.ГГ, например 24.05.18, а не «" + *typed.Date + "»";
        options.Mode = Selection::Date;
        options.Date = *typed.Date;
    } else if (typed.Since) {
        if (typed.Since->empty())
            return "--since: не задано имя прежнего файла архива";
        options.Mode = Selection::Since;
        options.PreviousArchive = *typed.Since;
    } else if (typed.Check) {
        options.Mode = Selection::Check;
    }
    return std::nullopt;
}

// --format, --encoding, --bom and whether they go with each other and the selection.
Fault readForm(const TypedOptions& typed, CliOptions& options)
{
    const std::string format = typed.Format.value_or("text");
    const auto formatNamed = OutputFormatNamed(format);
    if (!formatNamed)
        return FormatError(format);
    options.Format = *formatNamed;

    const std::string encoding = typed.Encoding.value_or("utf-8");
    const auto encodingNamed = OutputEncodingNamed(encoding);
    if (!encodingNamed)
        return EncodingError(encoding);
    options.Encoding = *encodingNamed;

    options.Bom = typed.Bom;
    if (options.Mode == Selection::Check && options.Format == OutputFormat::Csv)
        return "--check выдает сводку текстом или в json, --format csv с ним не сочетается";
    if (options.Bom && (options.Format != OutputFormat::Csv || options.Encoding != OutputEncoding::Utf8))
        return "--bom допустим только с --format csv в кодировке utf-8";
    if (options.Format == OutputFormat::Json && options.Encoding != OutputEncoding::Utf8)
        return "json всегда пишется в кодировке utf-8, --encoding cp1251 с ним не сочетается";
    return std::nullopt;
}

// -o and --files-from.
Fault readPaths(const TypedOptions& typed, CliOptions& options)
{
    if (typed.Output) {
        if (typed.Output->empty())
            return "-o: не задано имя файла или папки";
#ifdef _WIN32
        // Windows names hold no double quote: one here is what a backslash before the
        // closing quote leaves ("D:\out\" reads as D:\out").
        if (typed.Output->find('"') != std::string::npos)
            return "-o: в пути кавычка: «\\» перед закрывающей кавычкой читается как кавычка; пишите папку "
                   "с «/» на конце (\"D:\\Мои отчеты/\") или без кавычек";
#endif
        options.Output = typed.Output;
    }
    if (typed.FilesFrom) {
        if (typed.FilesFrom->empty())
            return "--files-from: не задано имя файла списка";
        options.FilesFrom = typed.FilesFrom;
    }
    return std::nullopt;
}

// The archives, and standard input read at most once.
Fault readInputs(TypedOptions& typed, CliOptions& options)
{
    if (typed.Archives.empty() && !options.FilesFrom)
        return "не указан ни один файл архива";
    options.Archives = std::move(typed.Archives);
    const auto standardInputs = std::count(options.Archives.begin(), options.Archives.end(), kStandardStream)
        + static_cast<std::ptrdiff_t>(options.Mode == Selection::Since && options.PreviousArchive == kStandardStream)
        + static_cast<std::ptrdiff_t>(options.FilesFrom == kStandardStream);
    if (standardInputs > 1)
        return "стандартный ввод («-») можно прочитать только один раз";
    return std::nullopt;
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    if (given(args, {"-h", "--help"}))
        return outcome(ParsedCommandLine::Kind::Help);
    if (given(args, {"--version"}))
        return outcome(ParsedCommandLine::Kind::Version);

    TypedOptions typed;
    if (const Fault fault = readWords(args, typed))
        return usageError(*fault);
    if (!typed.Unknown.empty())
        return usageError("неизвестный параметр: " + typed.Unknown.front());
    ParsedCommandLine parsed = outcome(ParsedCommandLine::Kind::Run);
    for (const auto& step : {readSelection, readForm, readPaths}) {
        if (const Fault fault = step(typed, parsed.Options))
            return usageError(*fault);
    }
    if (const Fault fault = readInputs(typed, parsed.Options))
        return usageError(*fault);
    return parsed;
}

}  // namespace ortin::cli
