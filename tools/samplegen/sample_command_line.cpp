/*
 * Turns argument strings into settings, has the sample generators build the bytes and reports the
 * result as an exit status. RunSampleGen calls ParseSampleCommandLine, which touches no stream or
 * file and describes its result in a SampleCommandLine; the Outcome there picks the branch, and a
 * filled Series selects writeSeries instead of the single archive. Parsing settles only the form
 * of the arguments and which options may stand together, while a setting out of range surfaces
 * later as a SampleConfigError from generation. Generation finishes in memory before output
 * starts, so a rejected setting leaves no file or folder behind.
 */
#include "sample_command_line.h"

// lib
#include "archive_writer.h"
#include "decimal_text.h"
#include "ortin_version.h"
#include "utf8_path.h"

// third party
#include <CLI/CLI.hpp>

// Std
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>

namespace ortin::samplegen {

namespace {

constexpr std::string_view kProgram = "ortin4samplegen";
// Compared with the whole -o value, so "-" means the output stream while "./-" is an ordinary file
// name.
constexpr std::string_view kStandardOutput = "-";

// The limits and defaults in this text are typed in by hand and not built from the constants that
// enforce them. A changed limit has to be changed here too: 8760 hours, for example, is
// kMaxEveryHours (24 * 365) in sample_series.cpp, and the default pause of half the series is
// computed in ParseSampleCommandLine.
constexpr std::string_view kHelp =
    "ortin4samplegen — образец архива ОРТИН-4 для знакомства с программой\n"
    "\n"
    "Использование:\n"
    "  ortin4samplegen [параметры]\n"
    "\n"
    "Пишет выдуманный, но правдоподобный архив событий прибора ОРТИН-4 (файл .dat,\n"
    "7940 байтов): события входов, реле и самого прибора за несколько дней,\n"
    "несколько пустых ячеек и некорректных записей. Одни и те же параметры всегда\n"
    "дают одни и те же байты.\n"
    "\n"
    "Параметры:\n"
    "  -o, --output ФАЙЛ    куда записать архив (существующий файл заменяется);\n"
    "                       «-» — стандартный вывод; по умолчанию sample.dat\n"
    "  -s, --seed N         начальное число случайных событий, от 0 до 4294967295;\n"
    "                       другое число дает другой архив; по умолчанию 1\n"
    "  -n, --events N       сколько записей сделал прибор, от 0 до 1000000; больше\n"
    "                       992 — запись прошла кольцо по кругу, 0 — пустой архив;\n"
    "                       по умолчанию 1400\n"
    "  -d, --days N         за сколько дней распределены события, от 1 до 3650;\n"
    "                       по умолчанию 10\n"
    "  --start ГГГГ-ММ-ДД   дата первого события, не раньше 2001-01-01; события\n"
    "                       должны закончиться до 2100 года; по умолчанию 2024-03-11\n"
    "  --inputs N           события возникают на входах с номерами от 1 до N,\n"
    "                       N от 1 до 192; по умолчанию 24\n"
    "  --relays N           за тревогами следуют реле с номерами от 1 до N, N от 0\n"
    "                       до 255 (0 — без событий реле); по умолчанию 8\n"
    "  --blank N            сколько записанных ячеек оставить пустыми; по умолчанию\n"
    "                       4, а если других записей в кольце меньше, то все они\n"
    "  --incorrect N        сколько записей отметить некорректными (код события\n"
    "                       255); по умолчанию 1, если в кольце осталась запись\n"
    "                       не пустая и не самая новая, иначе 0\n"
    "\n"
    "Серия считываний одного прибора:\n"
    "  --series N           вместо одного архива записать N считываний (от 1 до\n"
    "                       10000) одного прибора, который все это время пишет\n"
    "                       события, в папку -o (по умолчанию series/); файлы\n"
    "                       readout-01.dat, readout-02.dat и так далее в порядке\n"
    "                       снятия. Первое считывание снимается, когда кольцо уже\n"
    "                       прошло круг; соседние считывания делят общие записи\n"
    "  --every ЧАСЫ         через сколько часов снимается следующее считывание, от 1\n"
    "                       до 8760; по умолчанию 24\n"
    "  --per-day N          сколько записей в сутки делает прибор, от 1 до 10000;\n"
    "                       по умолчанию 150. Вся серия — не больше 1000000\n"
    "                       записей: где их вышло бы больше, прибор пишет в сутки\n"
    "                       меньше, и программа об этом сообщает\n"
    "  --pause-after K      после K-го считывания техник не приходит так долго,\n"
    "                       что кольцо проходит полный круг: события между K-м и\n"
    "                       следующим считыванием теряются; 0 — без такого\n"
    "                       перерыва; по умолчанию половина серии\n"
    "  С --series действуют также --seed, --start, --inputs и --relays.\n"
    "\n"
    "  -h, --help           эта справка\n"
    "  --version            версия программы\n"
    "\n"
    "Самая новая запись всегда остается настоящим событием: пустых и некорректных\n"
    "записей вместе может быть не больше, чем других записей в кольце.\n"
    "\n"
    "Параметр, указанный несколько раз, берет последнее значение.\n"
    "\n"
    "Коды завершения:\n"
    "  0  архив записан\n"
    "  1  файл не удается записать\n"
    "  2  ошибка в командной строке или значение вне допустимых пределов\n"
    "\n"
    "Примеры:\n"
    "  ortin4samplegen -o sample.dat\n"
    "  ortin4samplegen --seed 7 --events 2000 -o wrapped.dat\n"
    "  ortin4samplegen -n 0 -o - > pustoj.dat\n"
    "  ortin4samplegen --series 12 --every 24 -o series/\n";

// Follows each message that ends in kSampleExitUsage. Write failures are reported without it,
// since the command line was not at fault there.
constexpr std::string_view kShortHelp =
    "Использование: ortin4samplegen [-o ФАЙЛ|-] [-s N] [-n N] [-d N] [--start ГГГГ-ММ-ДД]\n"
    "                               [--inputs N] [--relays N] [--blank N] [--incorrect N]\n"
    "       ortin4samplegen --series N [--every ЧАСЫ] [--per-day N] [--pause-after K] [-o ПАПКА/]\n"
    "Подробнее: ortin4samplegen --help\n";

// The message carries no program name, because RunSampleGen puts it in front when printing. The
// result is a fresh object, so settings read before the error never reach the caller.
SampleCommandLine usageError(std::string message)
{
    SampleCommandLine parsed;
    parsed.Outcome = SampleCommandLine::Kind::UsageError;
    parsed.Error = std::move(message);
    return parsed;
}

SampleCommandLine outcome(SampleCommandLine::Kind kind)
{
    SampleCommandLine parsed;
    parsed.Outcome = kind;
    return parsed;
}


// "YYYY-MM-DD" naming a day of the calendar.
std::optional<std::chrono::year_month_day> calendarDate(const std::string& text)
{
    // The length and both dashes are checked first, so the three substr calls below stay inside
    // the text and "2024-3-11" is refused for having nine characters.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const auto year = ParseDigits<int>(text.substr(0, 4));
    const auto month = ParseDigits<unsigned>(text.substr(5, 2));
    const auto day = ParseDigits<unsigned>(text.substr(8, 2));
    if (!year || !month || !day)
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year{*year}, std::chrono::month{*month},
                                           std::chrono::day{*day}};
    // The parts may be numbers and still name no day: "2024-02-30" splits into 2024, 2 and 30, and
    // ok() refuses it because February 2024 has 29 days. How early or late a date may be is not
    // decided here.
    if (!date.ok())
        return std::nullopt;
    return date;
}

// The option named at the start of CLI11's own message ("--seed: ..."), if any.
std::string optionNamedIn(const std::string& message)
{
    // "--seed: ..." gives "--seed". A message without a colon, or one that does not begin with a
    // dash, gives an empty string, and the caller then falls back to a general message.
    const auto colon = message.find(':');
    if (colon == std::string::npos || message.rfind('-', 0) != 0)
        return {};
    return message.substr(0, colon);
}

// The flush comes before the stream is tested, so that a failure to push out buffered bytes counts
// as a failed write too. Without it the stream could still look good while the archive sat in its
// buffer.
bool writeTo(std::ostream& out, const std::vector<std::uint8_t>& bytes)
{
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    return static_cast<bool>(out);
}

// The readouts of a series, each a file in `folder` (made when missing).
int writeSeries(const SeriesConfig& config, const std::string& folder, std::ostream& err)
{
    std::vector<SeriesReadout> readouts;
    int eventsPerDay = 0;
    try {
        // Asked for separately because the readouts do not tell at which rate they were made. With
        // --series 365 --per-day 10000, the other settings at their defaults and a ring of 992
        // records, the rate first drops to 1000000 / 365 = 2739; the slower ring stretches the
        // series to 366 days, so it drops again to 2732, and 366 * 2732 = 999912 fits.
        eventsPerDay = SeriesEventsPerDay(config);
        readouts = GenerateSampleSeries(config);
    } catch (const SampleConfigError& error) {
        err << kProgram << ": " << error.what() << '\n' << kShortHelp;
        return kSampleExitUsage;
    }
    // A lowered rate is a notice, not an error: it goes to the message stream and the series is
    // still written.
    if (eventsPerDay != config.EventsPerDay)
        err << kProgram << ": --per-day: в серии не больше 1000000 записей, поэтому прибор пишет в сутки "
            << eventsPerDay << " записей, а не " << config.EventsPerDay << '\n';
    const std::filesystem::path path = PathFromUtf8(folder);
    std::error_code error;
    std::filesystem::create_directories(path, error);
    // The folder itself is tested instead of the result of create_directories, which returns false
    // for a folder that already exists. A path that names a regular file fails here.
    if (!std::filesystem::is_directory(path, error)) {
        err << kProgram << ": не удается создать папку " << folder << '\n';
        return kSampleExitWriteFailed;
    }
    for (const auto& readout : readouts) {
        const std::string file = Utf8OfPath(path / readout.Name);
        // The first file that cannot be written ends the series. Readouts written before it stay
        // in the folder, as nothing here removes them.
        if (!WriteArchiveFile(file, readout.Bytes)) {
            err << kProgram << ": не удается записать файл " << file << '\n';
            return kSampleExitWriteFailed;
        }
    }
    return kSampleExitOk;
}

}  // namespace

std::string_view SampleHelpText() { return kHelp; }

std::string SampleVersionText() { return std::string(kProgram) + " " + std::string(kVersion); }

SampleCommandLine ParseSampleCommandLine(const std::vector<std::string>& args)
{
    // The raw arguments are searched before CLI11 sees them, so help is given even beside an
    // unknown option or in the place of a value, as in "--seed --help".
    const bool helpAsked = std::find(args.begin(), args.end(), "--help") != args.end()
        || std::find(args.begin(), args.end(), "-h") != args.end();
    if (helpAsked)
        return outcome(SampleCommandLine::Kind::Help);
    if (std::find(args.begin(), args.end(), "--version") != args.end())
        return outcome(SampleCommandLine::Kind::Version);

    CLI::App app{std::string(kProgram)};
    // Called without a name, this removes CLI11's built-in help flag, leaving help to the search
    // above.
    app.set_help_flag();
    // Unknown arguments are then collected in remaining() instead of raising an exception, which
    // lets the loop after parsing word the message itself.
    app.allow_extras();
    // Every option is bound to a string, so CLI11 converts nothing. The number and date checks,
    // with their Russian messages quoting the text as typed, are done below.
    std::string output;
    std::string seed;
    std::string events;
    std::string days;
    std::string start;
    std::string inputs;
    std::string relays;
    std::string blank;
    std::string incorrect;
    std::string series;
    std::string every;
    std::string perDay;
    std::string pauseAfter;
    auto* outputOption = app.add_option("-o,--output", output);
    auto* seedOption = app.add_option("-s,--seed", seed);
    auto* eventsOption = app.add_option("-n,--events", events);
    auto* daysOption = app.add_option("-d,--days", days);
    auto* startOption = app.add_option("--start", start);
    auto* inputsOption = app.add_option("--inputs", inputs);
    auto* relaysOption = app.add_option("--relays", relays);
    auto* blankOption = app.add_option("--blank", blank);
    auto* incorrectOption = app.add_option("--incorrect", incorrect);
    auto* seriesOption = app.add_option("--series", series);
    auto* everyOption = app.add_option("--every", every);
    auto* perDayOption = app.add_option("--per-day", perDay);
    auto* pauseOption = app.add_option("--pause-after", pauseAfter);
    // A repeated option takes its last value, as GNU tools do.
    for (auto* option : {outputOption, seedOption, eventsOption, daysOption, startOption, inputsOption, relaysOption,
                         blankOption, incorrectOption, seriesOption, everyOption, perDayOption, pauseOption})
        option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& error) {
        // CLI11's own wording is not shown; only the option name is taken from it. With string
        // values, extras allowed and repeats accepted, what remains to go wrong is chiefly an
        // option at the end with no value, as in a lone "--seed".
        const std::string name = optionNamedIn(error.what());
        return usageError(name.empty() ? "неверная командная строка" : name + ": нет значения");
    }
    // Both paths in the body return, so only the first leftover argument is reported. A leading
    // dash decides whether it is called an unknown option or a surplus argument.
    for (const auto& extra : app.remaining()) {
        if (!extra.empty() && extra.front() == '-')
            return usageError("неизвестный параметр: " + extra);
        return usageError("лишний аргумент: " + extra);
    }

    SampleCommandLine parsed;
    parsed.Outcome = SampleCommandLine::Kind::Run;
    // A reference into the result, so the values read below land in parsed directly. Options not
    // given leave the defaults of SampleConfig in place.
    SampleConfig& config = parsed.Config;
    if (outputOption->count() > 0) {
        if (output.empty())
            return usageError("-o: не задано имя файла");
        parsed.Output = output;
    }
    // Each number option given: its value into its setting, or the usage error.
    std::string numberError;
    // Keeps the first error and skips every later call, so the option reported is the first in the
    // order of the calls below, not the order typed. It cannot return from the enclosing function,
    // hence numberError, which is tested once after both branches. Only the form is checked here,
    // not the range.
    const auto readNumber = [&](CLI::Option* option, const char* name, const std::string& text, auto& setting) {
        if (!numberError.empty() || option->count() == 0)
            return;
        if (const auto value = ParseDigits<int>(text))
            setting = *value;
        else
            numberError = std::string(name) + ": нужно целое неотрицательное число, а не «" + text + "»";
    };
    readNumber(eventsOption, "--events", events, config.Events);
    readNumber(daysOption, "--days", days, config.Days);
    readNumber(inputsOption, "--inputs", inputs, config.Inputs);
    readNumber(relaysOption, "--relays", relays, config.Relays);
    readNumber(blankOption, "--blank", blank, config.BlankSlots);
    readNumber(incorrectOption, "--incorrect", incorrect, config.IncorrectRecords);
    if (seriesOption->count() > 0) {
        for (const auto& [option, name] : {std::pair{eventsOption, "--events"}, std::pair{daysOption, "--days"},
                                           std::pair{blankOption, "--blank"}, std::pair{incorrectOption, "--incorrect"}}) {
            // Returns at once, ahead of the numberError test, so "--series 3 --events abc" is
            // reported as a forbidden combination and not as a bad number.
            if (option->count() > 0)
                return usageError(std::string(name) + " не сочетается с --series: серия сама решает, сколько записей");
        }
        if (parsed.Output == kStandardOutput)
            return usageError("-o: серия пишется в папку, а не в стандартный вывод");
        SeriesConfig seriesConfig;
        readNumber(seriesOption, "--series", series, seriesConfig.Readouts);
        readNumber(everyOption, "--every", every, seriesConfig.EveryHours);
        readNumber(perDayOption, "--per-day", perDay, seriesConfig.EventsPerDay);
        // Must stand after --series is read and before --pause-after, which overrides it. The
        // division rounds down: 5 readouts pause after the 2nd, and a single readout gives 0,
        // which means no pause.
        seriesConfig.PauseAfter = seriesConfig.Readouts / 2;
        readNumber(pauseOption, "--pause-after", pauseAfter, seriesConfig.PauseAfter);
        // Output starts as "sample.dat", a file name that does not suit a folder. Testing the
        // option's count instead of the text leaves an explicit "-o sample.dat" as the folder's
        // name.
        if (outputOption->count() == 0)
            parsed.Output = "series/";
        // Device still holds defaults at this point; it is filled at the end of the function.
        parsed.Series = seriesConfig;
    } else {
        for (const auto& [option, name] : {std::pair{everyOption, "--every"}, std::pair{perDayOption, "--per-day"},
                                           std::pair{pauseOption, "--pause-after"}}) {
            // Refused instead of ignored, since a single archive has no use for these settings.
            if (option->count() > 0)
                return usageError(std::string(name) + " задается только вместе с --series");
        }
    }
    if (!numberError.empty())
        return usageError(numberError);
    if (seedOption->count() > 0) {
        // Read apart from the other numbers because the upper half of its range, up to 4294967295,
        // does not fit into an int.
        const auto value = ParseDigits<std::uint32_t>(seed);
        if (!value)
            return usageError("--seed: нужно целое число от 0 до 4294967295, а не «" + seed + "»");
        config.Seed = *value;
    }
    if (startOption->count() > 0) {
        const auto date = calendarDate(start);
        if (!date)
            return usageError("--start: нужна дата вида ГГГГ-ММ-ДД, например 2024-03-11, а не «" + start + "»");
        config.Start = *date;
    }
    if (parsed.Series)
        parsed.Series->Device = config;
    return parsed;
}

int RunSampleGen(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    const std::string program(kProgram);
    SampleCommandLine parsed = ParseSampleCommandLine(args);
    switch (parsed.Outcome) {
    case SampleCommandLine::Kind::Help:
        out << kHelp;
        out.flush();
        return kSampleExitOk;
    case SampleCommandLine::Kind::Version:
        out << SampleVersionText() << '\n';
        return kSampleExitOk;
    case SampleCommandLine::Kind::UsageError:
        err << program << ": " << parsed.Error << '\n' << kShortHelp;
        return kSampleExitUsage;
    case SampleCommandLine::Kind::Run:
        break;
    }

    // For a series Output names a folder. The notice about a lowered rate goes to err as well, so
    // out stays unused on this path.
    if (parsed.Series)
        return writeSeries(*parsed.Series, parsed.Output, err);

    std::vector<std::uint8_t> bytes;
    try {
        // The whole archive is built before the output is opened. A setting out of range therefore
        // ends here with the usage status, and an existing file of that name is left as it was.
        bytes = GenerateSampleArchive(parsed.Config);
    } catch (const SampleConfigError& error) {
        err << program << ": " << error.what() << '\n' << kShortHelp;
        return kSampleExitUsage;
    }
    if (parsed.Output == kStandardOutput) {
        // Only archive bytes go to out on this path; the failure message goes to err, so
        // redirected output is not mixed with text.
        if (!writeTo(out, bytes)) {
            err << program << ": не удается записать архив в стандартный вывод\n";
            return kSampleExitWriteFailed;
        }
    } else if (!WriteArchiveFile(parsed.Output, bytes)) {
        err << program << ": не удается записать файл " << parsed.Output << '\n';
        return kSampleExitWriteFailed;
    }
    return kSampleExitOk;
}

}  // namespace ortin::samplegen
